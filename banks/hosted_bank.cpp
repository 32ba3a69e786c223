// The hosted bank fetch: cache look-up, download, pin check, unpacking into a
// staging folder beside the cache entry, and the move into the cache. An entry
// appears only after a download that matched its pin and unpacked whole.
#include "banks/hosted_bank.h"

#include <filesystem>
#include <system_error>

#include "banks/hosted_platform.h"
#include "banks/sha256.h"

namespace velto {

namespace fs = std::filesystem;

namespace {

bool fail(std::string& error, const char* message) {
    error = message;
    return false;
}

// The pin names a folder in the cache, so it must be hexadecimal: any other
// character (a "/" or a "..") could reach outside the cache, where a fetch
// removes and replaces folders. Case is left to the hash comparison.
bool pinIsHexadecimal(const std::string& pin) {
    if (pin.size() != 64) return false;
    for (const char c : pin)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// The staging folder itself when it holds the manifest, else its one visible
// folder, else the staging folder (the loader then reports the missing
// manifest).
std::string unpackedBankRoot(const std::string& staging) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(staging + "/bank.json", ec))) return staging;
    std::string only;
    int folders = 0;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        ++folders;
        only = it->path().string();
    }
    return folders == 1 ? only : staging;
}

bool download(const std::string& url, const HostedFetchLimits& limits, std::vector<std::uint8_t>& data,
              std::string& error) {
    std::string scheme;
    if (!urlScheme(url, scheme)) return fail(error, "hosted bank url is not a valid URL");
    if (scheme != "https") return fail(error, "hosted banks must be served over https");
    std::string downloadError;
    if (!downloadHttps(url, limits, data, downloadError) || data.empty()) {
        data.clear();
        error = downloadError.empty() ? "download failed" : downloadError;
        return false;
    }
    return true;
}

bool unpackIntoCache(const std::vector<std::uint8_t>& data, const std::string& cached, const HostedFetchLimits& limits,
                     std::string& error) {
    const std::string staging = cached + ".staging-" + std::to_string(randomBelow(1000000));
    removeTree(staging);
    std::error_code ec;
    if (!fs::create_directories(staging, ec) || ec) return fail(error, "cannot create the staging directory");
    if (!unpackZipArchive(data, staging, limits)) {
        removeTree(staging);
        return fail(error, "the downloaded archive is not a readable zip");
    }
    const std::string root = unpackedBankRoot(staging);
    removeTree(cached);
    fs::rename(root, cached, ec);
    removeTree(staging);
    if (ec) return fail(error, "cannot move the unpacked bank into the cache");
    return true;
}

}  // namespace

bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& localPath, std::string& error) {
    return fetchHostedBank(url, sha256, localPath, error, HostedFetchLimits{});
}

bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& localPath, std::string& error,
                     const HostedFetchLimits& limits) {
    localPath.clear();
    error.clear();
    if (!pinIsHexadecimal(sha256)) return fail(error, "a hosted bank must pin a 64-hex sha256");
    const std::string root = hostedBankCacheRoot();
    if (root.empty()) return fail(error, "cannot create the bank cache directory");
    const std::string cached = root + "/" + sha256;
    if (isDirectory(cached)) {
        localPath = cached;
        return true;
    }
    std::vector<std::uint8_t> data;
    if (!download(url, limits, data, error)) return false;
    const std::string actual = sha256Hex(data.data(), data.size());
    if (actual != sha256) {
        error = "downloaded bytes hash to " + abbreviatedHash(actual) + " which does not match the pinned sha256";
        return false;
    }
    if (!unpackIntoCache(data, cached, limits, error)) return false;
    localPath = cached;
    return true;
}

}  // namespace velto
