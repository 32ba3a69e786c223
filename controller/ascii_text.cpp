#include "controller/ascii_text.h"

namespace velto {

using Steinberg::Vst::TChar;

void asciiToUtf16(std::string_view text, TChar* field, std::size_t capacity) {
    if (field == nullptr || capacity == 0) return;
    const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
    for (std::size_t i = 0; i < length; ++i) {
        field[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    }
    field[length] = 0;
}

void asciiToUtf16(const char* text, TChar* field, std::size_t capacity) {
    asciiToUtf16(text != nullptr ? std::string_view(text) : std::string_view(), field, capacity);
}

std::string utf16ToAscii(const TChar* text, std::size_t maxUnits) {
    std::string ascii;
    if (text == nullptr) return ascii;
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
        ascii.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    }
    return ascii;
}

}  // namespace velto
