// SHA-256 of bank assets, manifests and downloaded archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto {

// The digest as 64 lowercase hexadecimal characters.
std::string sha256Hex(const std::uint8_t* bytes, std::size_t length);

}  // namespace velto
