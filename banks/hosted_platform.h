// The platform services behind hosted banks, each in its own file: the
// per-user data folder, random staging names, the HTTPS download and the zip
// extraction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banks/hosted_bank.h"

namespace velto {

// The user's data folder ($XDG_DATA_HOME, else $HOME/.local/share); empty
// when neither is known.
std::string userDataDirectory();

// A uniformly random number below `bound`.
std::uint32_t randomBelow(std::uint32_t bound);

// Downloads `url` over HTTPS into `data`. On failure `data` is empty and
// `error` says why ("HTTP 404" for a status other than 200).
bool downloadHttps(const std::string& url, const HostedFetchLimits& limits, std::vector<std::uint8_t>& data,
                   std::string& error);

// The URL's scheme, lowercased; false when the text is not a URL.
bool urlScheme(const std::string& url, std::string& scheme);

// Unpacks a zip archive held in memory into the existing folder `destination`.
// Refuses (false) absolute paths, ".." components, links of any kind, entries
// other than files and folders, and archives that unpack to more than the
// limits allow; nothing is ever written outside `destination`.
bool unpackZipArchive(const std::vector<std::uint8_t>& archive, const std::string& destination,
                      const HostedFetchLimits& limits);

}  // namespace velto
