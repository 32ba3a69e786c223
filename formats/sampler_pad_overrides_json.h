// The pad override set as JSON: one object mapping pad ids to objects of
// optional numeric members. The same map travels in the state document, the
// editor's requests and the bank state message.
#pragma once

#include <cstddef>
#include <string>

#include "formats/json_read.h"
#include "formats/sampler_pad_overrides.h"

namespace velto {

// Appends the map; entries with an empty id or no values are left out.
void writeSamplerPadOverridesJson(std::string& text, const SamplerPadOverrides& overrides);

// Reads a whole text holding only a map. On success the result replaces
// `overrides`; on failure `overrides` is unchanged.
bool parseSamplerPadOverridesJson(const char* text, std::size_t length, SamplerPadOverrides& overrides);

// Reads one map value at the cursor, adding to and updating `overrides`.
// Values out of range, fractional where whole numbers are due, or under
// unknown keys are dropped silently; a map of more than 256 members yields an
// empty set. Fails only on malformed JSON.
bool parsePadOverrideMap(Reader& reader, SamplerPadOverrides& overrides);

}  // namespace velto
