/*
 * Parses a whole JSON text into a JsonValue tree with a recursive-descent reader that moves a
 * cursor over a bounded character range, so the text needs no terminating zero. readValue picks
 * the string, array, object, literal or number reader from the first non-whitespace character;
 * each advances the cursor past what it read and returns false on malformed input.
 * parseJsonDocument resets the output, runs the reader and succeeds only when nothing but
 * whitespace follows the value. The nesting depth is passed down and checked on entry to every
 * value.
 */
#include "banks/bank_json.h"

#include <cstring>

#include "formats/json_read.h"

namespace velto {

namespace {

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes chosen by code point range; a lone surrogate gets three bytes like any
// value below 0x10000. Example: 0xE9 gives C3 A9.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

class JsonReader {
public:
    JsonReader(const char* text, std::size_t length) : cursor_(text), end_(text + length) {}

    bool readDocument(JsonValue& value) {
        if (!readValue(value, 0)) return false;
        skipWhitespace();
        return cursor_ == end_;
    }

private:
    void skipWhitespace() {
        while (cursor_ < end_ && isWhitespace(*cursor_)) ++cursor_;
    }

    bool startsWith(const char* literal) const {
        const std::size_t length = std::strlen(literal);
        return static_cast<std::size_t>(end_ - cursor_) >= length && std::memcmp(cursor_, literal, length) == 0;
    }

    bool readValue(JsonValue& value, int depth) {
        // The top value is at depth 0 and each container adds one: a value inside 32 arrays is
        // read at depth 32 and accepted, one more level reaches 33 and the whole parse fails.
        if (depth > kBankJsonMaxDepth) return false;
        skipWhitespace();
        if (cursor_ == end_) return false;
        switch (*cursor_) {
            case '"': value.type = JsonType::kString; return readString(value.string);
            case '[': value.type = JsonType::kArray; return readArray(value, depth);
            case '{': value.type = JsonType::kObject; return readObject(value, depth);
            default: break;
        }
        // A literal only needs its letters at the cursor: "truex" reads true here, and the
        // trailing "x" then fails at the enclosing separator check or the end-of-document check.
        if (readLiteral("true")) {
            value.type = JsonType::kBool;
            value.boolean = true;
            return true;
        }
        if (readLiteral("false")) {
            value.type = JsonType::kBool;
            // boolean keeps its default false, as every value reaching here is freshly
            // default-constructed; null likewise keeps the default type.
            return true;
        }
        if (readLiteral("null")) return true;
        return readNumber(value);
    }

    bool readLiteral(const char* literal) {
        if (!startsWith(literal)) return false;
        cursor_ += std::strlen(literal);
        return true;
    }

    // strtod's rules, as the shared number primitive applies them within the text.
    bool readNumber(JsonValue& value) {
        // The shared parser runs on a Reader over the rest of the text; on success its cursor
        // shows how far the number ran and this cursor jumps there.
        Reader reader(cursor_, static_cast<std::size_t>(end_ - cursor_));
        if (!parseNumber(reader, &value.number)) return false;
        value.type = JsonType::kNumber;
        cursor_ = reader.cursor;
        return true;
    }

    // Exactly four hex digits of either case; the cursor moves only on success. Example: "00e9"
    // gives 0xE9.
    bool readHex4(std::uint32_t& unit) {
        if (end_ - cursor_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(cursor_[i]);
            if (digit < 0) return false;
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        cursor_ += 4;
        return true;
    }

    // After "\u" with a high surrogate: a directly following "\u" low surrogate
    // joins it into one code point; otherwise it stands alone.
    bool readUnicodeEscape(std::string& out) {
        std::uint32_t unit;
        if (!readHex4(unit)) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF && startsWith("\\u")) {
            const char* rewind = cursor_;
            cursor_ += 2;
            std::uint32_t low;
            if (readHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return true;
            }
            // Not a valid low surrogate: the cursor goes back so the following escape is read
            // again on its own.
            cursor_ = rewind;
        }
        appendUtf8(out, unit);
        return true;
    }

    // Only the eight JSON escapes are accepted; any other letter, such as "\x", fails the parse.
    bool readEscape(std::string& out) {
        if (cursor_ == end_) return false;
        const char c = *cursor_++;
        switch (c) {
            case '"':
            case '\\':
            case '/': out += c; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': return readUnicodeEscape(out);
            default: return false;
        }
    }

    // Callers have already seen the opening quote. Every other character, control characters and
    // raw bytes included, is copied as is; text ending before the closing quote fails.
    bool readString(std::string& out) {
        ++cursor_;  // opening quote
        out.clear();
        while (cursor_ < end_) {
            const char c = *cursor_++;
            if (c == '"') return true;
            if (c == '\\') {
                if (!readEscape(out)) return false;
            } else {
                out += c;
            }
        }
        return false;
    }

    // Each element is emplaced before it is read, so a failure leaves a partial array in the
    // unspecified result.
    bool readArray(JsonValue& value, int depth) {
        ++cursor_;
        skipWhitespace();
        if (cursor_ < end_ && *cursor_ == ']') {
            ++cursor_;
            return true;
        }
        for (;;) {
            value.array.emplace_back();
            if (!readValue(value.array.back(), depth + 1)) return false;
            skipWhitespace();
            if (cursor_ == end_) return false;
            const char c = *cursor_++;
            if (c == ']') return true;
            if (c != ',') return false;
        }
    }

    bool readObject(JsonValue& value, int depth) {
        ++cursor_;
        skipWhitespace();
        if (cursor_ < end_ && *cursor_ == '}') {
            ++cursor_;
            return true;
        }
        for (;;) {
            skipWhitespace();
            std::string key;
            if (cursor_ == end_ || *cursor_ != '"' || !readString(key)) return false;
            skipWhitespace();
            if (cursor_ == end_ || *cursor_++ != ':') return false;
            JsonValue member;
            if (!readValue(member, depth + 1)) return false;
            // operator[] replaces an earlier member with the same key, so {"a":1,"a":2} keeps 2.
            value.object[key] = std::move(member);
            skipWhitespace();
            if (cursor_ == end_) return false;
            const char c = *cursor_++;
            if (c == '}') return true;
            if (c != ',') return false;
        }
    }

    const char* cursor_;
    const char* end_;
};

}  // namespace

const JsonValue* JsonValue::find(const std::string& key) const {
    if (type != JsonType::kObject) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

bool parseJsonDocument(const char* text, std::size_t length, JsonValue& value) {
    // Reset first, so nothing of an earlier document stays in a reused value.
    value = JsonValue{};
    return JsonReader(text, length).readDocument(value);
}

bool parseJsonDocument(const std::vector<std::uint8_t>& bytes, JsonValue& value) {
    return parseJsonDocument(reinterpret_cast<const char*>(bytes.data()), bytes.size(), value);
}

}  // namespace velto
