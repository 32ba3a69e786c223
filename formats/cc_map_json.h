// The CC map as JSON: the map document, its readers, and the two
// editor-bound messages built from it ("velto.ccMapChanged", "velto.midiCc").
#pragma once

#include <cstddef>
#include <string>

#include "formats/cc_map.h"
#include "formats/json_read.h"

namespace velto {

// Appends {"version":1,"bindings":[...]}. Bindings whose parameter is outside
// the table are passed over; default members are left out.
void writeCcMapJson(std::string& text, const CcMap& map);

// Reads a whole text holding only a map document (an object or a bare binding
// array, surrounded by nothing but whitespace).
bool parseCcMapJson(const char* text, std::size_t length, CcMap& map);

// Reads one map value at the cursor into `map` (count restarts at 0).
// `sawBindings` tells whether a binding list was read, possibly empty: an
// object without one is a valid but empty map that callers do not adopt.
bool parseCcMapValue(Reader& reader, CcMap& map, bool& sawBindings);

// Reads one binding value and appends it when it names a controller and a
// known parameter and the map has room; anything else is dropped silently.
// Fails only on malformed JSON or a wrongly typed text member.
bool parseCcBinding(Reader& reader, CcMap& map);

// Appends {"type":"velto.ccMapChanged","map":<map document>}.
void writeCcMapChangedJson(std::string& text, const CcMap& map);

// Appends {"type":"velto.midiCc","cc":..,"channel":..,"value":..}.
void writeMidiCcJson(std::string& text, const CcActivityRecord& record);

}  // namespace velto
