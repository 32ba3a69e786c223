// SHA-256 of bank assets, manifests and downloaded archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto {

// The digest as 64 lowercase hexadecimal characters.
std::string sha256Hex(const std::uint8_t* bytes, std::size_t length);

// The first 16 characters of a digest and an ellipsis, as messages show it.
inline std::string abbreviatedHash(const std::string& hex) { return hex.substr(0, 16) + "\xE2\x80\xA6"; }

}  // namespace velto
