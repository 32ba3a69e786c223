// Forward-only JSON reading primitives for the document parsers of this
// folder. Nothing builds a tree: a parser walks one Reader over the text and
// dispatches on keys as it goes.
//
// Every function returns false on malformed input; the cursor is then
// unspecified and the caller abandons the whole document. No function reads a
// byte outside [cursor, end), whatever the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

struct Reader {
    const char* cursor;  // next unread byte
    const char* end;     // one past the last byte of the text

    Reader(const char* text, std::size_t length) : cursor(text), end(text + length) {}
    explicit Reader(std::string_view text) : Reader(text.data(), text.size()) {}

    bool atEnd() const { return cursor >= end; }
};

// Containers may enclose a value this many levels deep (the outermost object
// of a document is depth 0); anything deeper fails the document.
inline constexpr int kJsonMaxDepth = 32;

// Skips space, tab, line feed and carriage return (and nothing else).
void skipWhitespace(Reader& reader);

// Skips whitespace and reports whether the next byte is `c`, without consuming it.
bool peekByte(Reader& reader, char c);

// Skips whitespace and consumes the byte `c`; false when another byte or the end follows.
bool consumeByte(Reader& reader, char c);

// Skips whitespace and consumes `literal` ("true", "false", "null") when the
// text continues with exactly those bytes. What follows is not examined.
bool parseLiteral(Reader& reader, std::string_view literal);

// Reads one JSON string into `out` (when not null; it is replaced) or only
// skips it. \uXXXX escapes read as a single '?' and are not checked.
bool parseString(Reader& reader, std::string* out);

// Reads one number with the C library's strtod rules in the "C" locale, so a
// leading '+', hexadecimal forms, inf and nan are accepted as well.
bool parseNumber(Reader& reader, double* out);

// Reads and discards one value of any kind found `depth` containers deep.
bool skipValue(Reader& reader, int depth);

// Reads and discards one object whose opening brace is the next non-blank
// byte; `depth` is the depth of the object itself, its members are one deeper.
bool skipObject(Reader& reader, int depth);

}  // namespace velto
