// Conversions between the plug-in's ASCII texts and the host's UTF-16 fields
// (titles, units, display texts, program names, the host's name).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pluginterfaces/vst/vsttypes.h"

namespace velto {

// Writes `text` into a UTF-16 field of `capacity` units, cut to capacity - 1
// units and always terminated. Each byte becomes one unit.
void asciiToUtf16(std::string_view text, Steinberg::Vst::TChar* field, std::size_t capacity);

// The same for a C text; null writes the empty text.
void asciiToUtf16(const char* text, Steinberg::Vst::TChar* field, std::size_t capacity);

template <std::size_t N>
void asciiToUtf16(std::string_view text, Steinberg::Vst::TChar (&field)[N]) {
    asciiToUtf16(text, field, N);
}

template <std::size_t N>
void asciiToUtf16(const char* text, Steinberg::Vst::TChar (&field)[N]) {
    asciiToUtf16(text, field, N);
}

// Reads a UTF-16 text up to its terminator or `maxUnits` units, whichever
// comes first; a unit outside ASCII reads as '?'. Null reads as "".
std::string utf16ToAscii(const Steinberg::Vst::TChar* text, std::size_t maxUnits);

}  // namespace velto
