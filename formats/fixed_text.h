// Helpers for the NUL-terminated fixed-size text fields of plain records.
// Records may arrive as raw bytes from another component, so reading never
// trusts the terminator to be there.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace velto {

// The text of a field, ending at its first NUL or at its capacity.
template <std::size_t N>
std::string_view fixedText(const char (&field)[N]) {
    const void* nul = std::memchr(field, '\0', N);
    return {field, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N};
}

// Stores `value` cut to the field's capacity minus one; null stores "".
template <std::size_t N>
void copyFixedTextCut(char (&field)[N], const char* value) {
    const std::size_t length = value != nullptr ? strnlen(value, N - 1) : 0;
    std::memcpy(field, value != nullptr ? value : "", length);
    std::memset(field + length, 0, N - length);
}

// Stores `value` only when it fits whole; a longer value (or null) stores "".
// Returns whether the value was kept.
template <std::size_t N>
bool copyFixedTextWhole(char (&field)[N], std::string_view value) {
    const bool fits = value.size() < N;
    const std::size_t length = fits ? value.size() : 0;
    std::memcpy(field, value.data(), length);
    std::memset(field + length, 0, N - length);
    return fits;
}

}  // namespace velto
