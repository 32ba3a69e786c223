// Small walking helpers shared by the hand-written document readers: one loop
// for the members of an object, one for the elements of an array, and the
// "a number, or any other value skipped" rule that tolerant readers apply.
#pragma once

#include <string>
#include <string_view>

#include "formats/json_read.h"

namespace velto {

// Reads the object whose opening brace is the next non-blank byte and calls
// `member(key)` with the cursor before each member's value; `member` must
// consume that value and return false to fail the read.
template <typename MemberFn>
bool readObject(Reader& reader, MemberFn&& member) {
    if (!consumeByte(reader, '{')) return false;
    if (consumeByte(reader, '}')) return true;
    std::string key;
    for (;;) {
        if (!parseString(reader, &key) || !consumeByte(reader, ':')) return false;
        if (!member(std::string_view(key))) return false;
        if (consumeByte(reader, ',')) continue;
        return consumeByte(reader, '}');
    }
}

// Reads the array whose opening bracket is the next non-blank byte and calls
// `element()` with the cursor before each element. A trailing comma fails.
template <typename ElementFn>
bool readArray(Reader& reader, ElementFn&& element) {
    if (!consumeByte(reader, '[')) return false;
    if (consumeByte(reader, ']')) return true;
    for (;;) {
        if (!element()) return false;
        if (consumeByte(reader, ',')) continue;
        return consumeByte(reader, ']');
    }
}

// Reads a number at the cursor into `number` and sets `isNumber`, or skips a
// value of any other kind at `depth` and clears `isNumber`. False only on
// malformed input.
inline bool readNumberOrSkip(Reader& reader, int depth, double& number, bool& isNumber) {
    const char* start = reader.cursor;
    isNumber = parseNumber(reader, &number);
    if (isNumber) return true;
    reader.cursor = start;
    return skipValue(reader, depth);
}

}  // namespace velto
