// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Appends the encoding of `count` bytes, without quotes. Nothing for no bytes.
void base64Append(std::string& text, const std::uint8_t* bytes, std::size_t count);

// Value 0..63 of one alphabet character, or -1 for anything else.
int base64Digit(char c);

// Decodes a whole base64 text into `out`. Fails when the length is not a
// multiple of four, when a character is outside the alphabet (whitespace
// included), when padding stands anywhere but the third or fourth place of the
// last group, or when the result would exceed `maxBytes` (checked before any
// decoding). An empty text decodes to no bytes. On failure `out` is unspecified.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out, std::size_t maxBytes);

}  // namespace velto
