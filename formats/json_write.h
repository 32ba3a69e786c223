// Appending JSON writers. Every JSON text the plug-in produces is built by
// appending to one std::string with these, compactly and without whitespace.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// Appends the shortest decimal text that reads back to exactly `value`
// (fixed or exponent form, whichever is shorter), or "null" when the value is
// NaN or infinite. Independent of the C locale.
void jsonAppendNumber(std::string& text, double value);

// Appends `value` in plain decimal digits, never in exponent form: for
// members documented as decimal integers (counters, sequences, sizes).
void jsonAppendInteger(std::string& text, long long value);

// Appends `value` as a JSON string. Only the double quote and the backslash are
// escaped; every other byte, control characters included, is copied as it is.
void jsonAppendQuoted(std::string& text, const char* value);
void jsonAppendQuoted(std::string& text, std::string_view value);

}  // namespace velto
