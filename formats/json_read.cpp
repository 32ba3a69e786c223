#include "formats/json_read.h"

#include "params/c_number.h"

#include <cstdlib>
#include <cstring>

namespace velto {

namespace {

bool isJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// strtod also skips vertical tab and form feed before a number.
bool isStrtodSpace(char c) { return isJsonWhitespace(c) || c == '\v' || c == '\f'; }

// Every byte strtod can consume after its leading blanks: signs, digits, the
// decimal point, hexadecimal and exponent letters, and the "nan(...)" form.
bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.' || c == '_' || c == '(' || c == ')';
}

// strtod over [begin, end) only: the candidate bytes are copied into a
// terminated buffer so the conversion can never run past the text.
std::size_t scanNumber(const char* begin, const char* end, double& value) {
    const char* stop = begin;
    while (stop < end && isStrtodSpace(*stop)) ++stop;
    while (stop < end && isNumberByte(*stop)) ++stop;
    const std::size_t length = static_cast<std::size_t>(stop - begin);

    char small[64];
    std::string large;
    char* buffer = small;
    if (length >= sizeof small) {
        large.assign(begin, length);
        buffer = large.data();
    } else {
        std::memcpy(small, begin, length);
        small[length] = '\0';
    }
    char* parsedEnd = buffer;
    value = strtodC(buffer, &parsedEnd);
    return static_cast<std::size_t>(parsedEnd - buffer);
}

char unescape(char c) {
    switch (c) {
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return c;
    }
}

bool skipArray(Reader& reader, int depth) {
    ++reader.cursor;  // '['
    if (consumeByte(reader, ']')) return true;
    for (;;) {
        if (!skipValue(reader, depth + 1)) return false;
        if (consumeByte(reader, ',')) continue;
        return consumeByte(reader, ']');
    }
}

}  // namespace

void skipWhitespace(Reader& reader) {
    while (reader.cursor < reader.end && isJsonWhitespace(*reader.cursor)) ++reader.cursor;
}

bool peekByte(Reader& reader, char c) {
    skipWhitespace(reader);
    return reader.cursor < reader.end && *reader.cursor == c;
}

bool consumeByte(Reader& reader, char c) {
    if (!peekByte(reader, c)) return false;
    ++reader.cursor;
    return true;
}

bool parseLiteral(Reader& reader, std::string_view literal) {
    skipWhitespace(reader);
    if (static_cast<std::size_t>(reader.end - reader.cursor) < literal.size()) return false;
    if (std::string_view(reader.cursor, literal.size()) != literal) return false;
    reader.cursor += literal.size();
    return true;
}

bool parseString(Reader& reader, std::string* out) {
    if (!consumeByte(reader, '"')) return false;
    if (out != nullptr) out->clear();
    while (reader.cursor < reader.end) {
        char c = *reader.cursor++;
        if (c == '"') return true;
        if (c == '\\') {
            if (reader.cursor >= reader.end) return false;
            c = *reader.cursor++;
            if (c == 'u') {
                for (int i = 0; i < 4 && reader.cursor < reader.end; ++i) ++reader.cursor;
                c = '?';
            } else {
                c = unescape(c);
            }
        }
        if (out != nullptr) *out += c;
    }
    return false;
}

bool parseNumber(Reader& reader, double* out) {
    skipWhitespace(reader);
    double value = 0.0;
    const std::size_t consumed = scanNumber(reader.cursor, reader.end, value);
    if (consumed == 0) return false;
    reader.cursor += consumed;
    if (out != nullptr) *out = value;
    return true;
}

bool skipObject(Reader& reader, int depth) {
    if (!consumeByte(reader, '{')) return false;
    if (consumeByte(reader, '}')) return true;
    for (;;) {
        if (!parseString(reader, nullptr)) return false;
        if (!consumeByte(reader, ':')) return false;
        if (!skipValue(reader, depth + 1)) return false;
        if (consumeByte(reader, ',')) continue;
        return consumeByte(reader, '}');
    }
}

bool skipValue(Reader& reader, int depth) {
    skipWhitespace(reader);
    if (depth > kJsonMaxDepth || reader.atEnd()) return false;
    switch (*reader.cursor) {
        case '"': return parseString(reader, nullptr);
        case '[': return skipArray(reader, depth);
        case '{': return skipObject(reader, depth);
        default: break;
    }
    if (parseLiteral(reader, "true") || parseLiteral(reader, "false") || parseLiteral(reader, "null")) return true;
    return parseNumber(reader, nullptr);
}

}  // namespace velto
