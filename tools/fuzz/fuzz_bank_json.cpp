#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "banks/bank_json.h"
#include "tools/fuzz/fuzz_input.h"

namespace {

// A plain rewrite of a parsed value: strings with only the quote and the
// backslash escaped, numbers with every digit they need.
void write(std::string& out, const velto::JsonValue& value) {
    switch (value.type) {
        case velto::JsonType::kNull: out += "null"; break;
        case velto::JsonType::kBool: out += value.boolean ? "true" : "false"; break;
        case velto::JsonType::kNumber: {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", value.number);
            out += text;
            break;
        }
        case velto::JsonType::kString:
            out += '"';
            for (const char c : value.string) {
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += '"';
            break;
        case velto::JsonType::kArray:
            out += '[';
            for (std::size_t i = 0; i < value.array.size(); ++i) {
                if (i != 0) out += ',';
                write(out, value.array[i]);
            }
            out += ']';
            break;
        case velto::JsonType::kObject: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.object) {
                if (!first) out += ',';
                first = false;
                velto::JsonValue name;
                name.type = velto::JsonType::kString;
                name.string = key;
                write(out, name);
                out += ':';
                write(out, member);
            }
            out += '}';
            break;
        }
    }
}

bool same(const velto::JsonValue& a, const velto::JsonValue& b) {
    if (a.type != b.type || a.boolean != b.boolean || a.string != b.string) return false;
    if (a.type == velto::JsonType::kNumber && !(a.number == b.number || (std::isnan(a.number) && std::isnan(b.number))))
        return false;
    if (a.array.size() != b.array.size() || a.object.size() != b.object.size()) return false;
    for (std::size_t i = 0; i < a.array.size(); ++i)
        if (!same(a.array[i], b.array[i])) return false;
    for (auto i = a.object.begin(), j = b.object.begin(); i != a.object.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second)) return false;
    return true;
}

}  // namespace

// Whatever the bank reader accepts, rewritten plainly, reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::JsonValue value;
    if (!velto::parseJsonDocument(input.data(), input.size(), value)) return 0;
    std::string text;
    write(text, value);
    velto::JsonValue again;
    velto::fuzz::require(velto::parseJsonDocument(text.data(), text.size(), again));
    velto::fuzz::require(same(value, again));
    return 0;
}
