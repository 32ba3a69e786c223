#include "formats/json_write.h"

#include <charconv>
#include <cmath>

namespace velto {

void jsonAppendNumber(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    // The shortest round-trip form of the standard library never needs more
    // than 24 characters for a double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

void jsonAppendInteger(std::string& text, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

void jsonAppendQuoted(std::string& text, const char* value) { jsonAppendQuoted(text, std::string_view(value)); }

void jsonAppendQuoted(std::string& text, std::string_view value) {
    text += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
}

}  // namespace velto
