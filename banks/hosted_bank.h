// Hosted sound banks: a zip archive at an HTTPS URL, pinned by the SHA-256 of
// the archive. A fetch serves the bank from the per-user cache keyed by the
// pin, or downloads, verifies, unpacks and caches it. Blocks the calling
// thread (never the audio thread) for the download and the unpacking.
#pragma once

#include <cstdint>
#include <string>

namespace velto {

// Bounds of one fetch. The defaults are the product's; tests shorten them.
struct HostedFetchLimits {
    long connectTimeoutSeconds = 30;
    long idleTimeoutSeconds = 30;  // a request that receives nothing this long fails
    long totalTimeoutSeconds = 300;
    std::uint64_t maxDownloadBytes = 2ull << 30;
    std::uint64_t maxUnpackedBytes = 4ull << 30;  // a zip bomb stops here
    std::uint64_t maxArchiveEntries = 100000;
};

// $XDG_DATA_HOME (or ~/.local/share) followed by "Velto/banks", created on
// every call; empty when it is unavailable or cannot be created.
std::string hostedBankCacheRoot();

// Turns a hosted bank reference into a local bank folder. Both outputs are
// cleared first; on false `error` holds the reason.
bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& localPath, std::string& error);
bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& localPath, std::string& error,
                     const HostedFetchLimits& limits);

}  // namespace velto
