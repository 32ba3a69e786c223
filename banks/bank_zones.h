// The loader's last three passes over the chosen document's zones: decode each
// used asset once, lay the decoded assets out in the arena, and build one
// staged zone per zone object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "banks/bank_json.h"
#include "banks/runtime_bank.h"

namespace velto {

// Verified asset bytes by asset id.
using VerifiedAssets = std::map<std::string, std::vector<std::uint8_t>>;

// Fills `load.bank`'s arena, zones and sample rate from the "zones" array, or
// sets `load`'s outcome and message and returns false. `arenaFrameLimit` 0 is
// no limit.
bool stageZones(const JsonValue& zones, const VerifiedAssets& assets, std::size_t arenaFrameLimit,
                RuntimeBankLoad& load);

}  // namespace velto
