/*
 * Reads typed members of a parsed bank JSON object, each falling back to a default when the member
 * is absent, of another type, or the object is not an object at all, since find then returns null.
 * Numbers are clamped to the ranges bank data needs: MIDI keys to 0..127, frames to 0..ceiling.
 */
#include "banks/bank_fields.h"

#include <cmath>

namespace velto {

std::string stringField(const JsonValue& object, const std::string& key, const std::string& fallback) {
    const JsonValue* member = object.find(key);
    return member != nullptr && member->isString() ? member->string : fallback;
}

double numberField(const JsonValue& object, const std::string& key, double fallback) {
    const JsonValue* member = object.find(key);
    return member != nullptr && member->isNumber() ? member->number : fallback;
}

std::uint32_t keyField(const JsonValue& object, const std::string& key, std::uint32_t fallback) {
    const JsonValue* member = object.find(key);
    if (member == nullptr || !member->isNumber()) return fallback;
    const double value = member->number;
    if (value > 127.0) return 127;
    // Rounds half up: 60.5 gives 61, 0.4 gives 0, and 127.2 was already cut to 127; NaN fails both
    // tests and gives 0.
    if (value > 0.0) return static_cast<std::uint32_t>(std::floor(value + 0.5));
    return 0;
}

std::uint64_t unsignedFromNumber(double value, std::uint64_t ceiling) {
    if (!(value > 0.0)) return 0;
    // Values at or above ceiling saturate before the cast, so the cast only sees values below it;
    // 3.9 truncates to 3.
    if (value >= static_cast<double>(ceiling)) return ceiling;
    return static_cast<std::uint64_t>(value);
}

bool frameField(const JsonValue& object, const std::string& key, std::uint64_t ceiling, std::uint64_t& frame) {
    const JsonValue* member = object.find(key);
    if (member == nullptr || member->isNull()) return false;
    frame = unsignedFromNumber(member->isNumber() ? member->number : 0.0, ceiling);
    return true;
}

}  // namespace velto
