// Typed reads of members of bank documents, each with the default that a
// missing or wrongly typed member gives.
#pragma once

#include <cstdint>
#include <string>

#include "banks/bank_json.h"

namespace velto {

std::string stringField(const JsonValue& object, const std::string& key, const std::string& fallback = {});
double numberField(const JsonValue& object, const std::string& key, double fallback);

// A MIDI key or velocity: above 127 gives 127, above 0 its value rounded half
// up, zero, negatives and NaN 0; missing or not a number gives `fallback`.
std::uint32_t keyField(const JsonValue& object, const std::string& key, std::uint32_t fallback);

// A number with negatives (and NaN) read as 0, saturated at `ceiling`.
std::uint64_t unsignedFromNumber(double value, std::uint64_t ceiling);

// The member's number, non-numbers as 0, through unsignedFromNumber; true only
// when the member is present and not null.
bool frameField(const JsonValue& object, const std::string& key, std::uint64_t ceiling, std::uint64_t& frame);

}  // namespace velto
