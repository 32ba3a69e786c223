// Wire names of the state document's enumerations and of the bank sources.
// A null text is always unknown.
#pragma once

#include <string_view>

#include "formats/state_chunk.h"

namespace velto {

// "embedded", "module-relative", "user-folder" or "hosted", exactly.
bool bankSourceNameKnown(const char* name);
bool bankSourceNameKnown(std::string_view name);

bool samplerZoneProgramNameKnown(const char* name);
bool samplerZoneProgramNameKnown(std::string_view name);

// The program of a known name; any other text (and null) gives 0.
SamplerZoneProgram samplerZoneProgramFromName(const char* name);
SamplerZoneProgram samplerZoneProgramFromName(std::string_view name);

// The name of a program; values beyond the table are named as program 0.
const char* samplerZoneProgramName(SamplerZoneProgram program);

// The name of an asset fault; 0 and unknown values are named "none".
const char* samplerAssetDiagnosticName(SamplerAssetDiagnostic fault);

// Whether `name` is one of the five fault names; `fault` receives its value.
bool samplerAssetDiagnosticFromName(std::string_view name, SamplerAssetDiagnostic& fault);

}  // namespace velto
