#include "editor/page_delivery.h"

namespace velto {

std::string escapeControlBytesInStrings(std::string_view json) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    bool escaped = false;
    for (char c : json) {
        const auto byte = static_cast<unsigned char>(c);
        if (inString && byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            escaped = false;
            continue;
        }
        out += c;
        if (escaped) {
            escaped = false;
        } else if (inString && c == '\\') {
            escaped = true;
        } else if (c == '"') {
            inString = !inString;
        }
    }
    return out;
}

std::string pageDeliveryScript(std::string_view json) {
    return "window.veltoHost && window.veltoHost._deliver(" + std::string(json) + ");";
}

}  // namespace velto
