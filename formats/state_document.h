// The plug-in state document: one compact JSON object holding the plain
// parameter values and, when present, the variation, the CC map, the sampler
// block, the bank reference and opaque authored bytes. It is the entire
// content of the host's state stream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/json_read.h"
#include "formats/state_chunk.h"

namespace velto {

// Writes the document. `params` points at the ten plain values in parameter
// table order (null writes them all as null, which reads back as absent).
// Optional blocks are written only when their input is given and not empty.
std::string writeStateJson(const double* params, int variation, const CcMap* ccMap, SamplerAssetDiagnostic assetFault,
                           SamplerZoneProgram zoneProgram, const BankStateRefOut* bank, const SamplerPadOverrides* pads,
                           const AuthoredStateOut* authored);

// The controller's own state: the same document with only the CC map and the
// pad overrides, each written when given (and the pads when not empty); "{}"
// with neither.
std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* pads);

// Reads a whole document into `chunk`, which should be freshly constructed:
// true when the text is one well-formed state object followed by nothing but
// whitespace. On false the record is partly filled and must be discarded.
bool parseStateJson(const char* text, std::size_t length, StateChunk& chunk);

// The object reader behind parseStateJson, for readers that embed a state
// object. With a null `chunk` the object is only skipped; `inParams` reads the
// members as parameter values. `depth` is the depth of the object itself.
bool parseObject(Reader& reader, StateChunk* chunk, int depth, bool inParams);

// Stores `value` under the parameter whose path is `key`; other keys are ignored.
void recordParam(StateChunk& chunk, std::string_view key, double value);

// 2 (the "bank not restored" recall outcome) when the chunk refers to a
// runtime bank by a non-empty id, else 0. `detail` is left untouched.
unsigned resolveBankStateRef(const StateChunk& chunk, unsigned& detail);

}  // namespace velto
