#include "formats/base64.h"

namespace velto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void base64Append(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    text.reserve(text.size() + (count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = count - i;
    if (rest == 0) return;
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
    if (text.size() % 4 != 0) return false;
    if (text.empty()) {
        out.clear();
        return true;
    }

    const std::size_t padding = (text[text.size() - 1] == '=' ? 1 : 0) + (text[text.size() - 2] == '=' ? 1 : 0);
    const std::size_t decodedSize = text.size() / 4 * 3 - padding;
    if (decodedSize > maxBytes) return false;
    out.clear();
    out.reserve(decodedSize);

    for (std::size_t g = 0; g < text.size(); g += 4) {
        const bool lastGroup = g + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[g + k];
            int digit = base64Digit(c);
            if (c == '=' && k >= 2 && lastGroup) digit = 0;  // padding stands for zero bits
            if (digit < 0) return false;
            group = (group << 6) | static_cast<std::uint32_t>(digit);
        }
        for (int shift = 16; shift >= 0 && out.size() < decodedSize; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>((group >> shift) & 0xFF));
        }
    }
    return out.size() == decodedSize;
}

}  // namespace velto
