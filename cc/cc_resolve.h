// Turns one incoming MIDI control change into normalized parameter values
// through the CC map: each binding's range, curve, value mode (absolute, three
// relative encodings, toggle) and takeover rule (immediate, pickup, scaled).
//
// Nothing here locks, allocates or calls anything but the caller's value
// reader, so resolution may run on the audio thread against a map handed over
// by CcMapStore.
#pragma once

#include <cstdint>

#include "formats/cc_map.h"
#include "params/param_table.h"

namespace velto {

// One result: a parameter row and the normalized value the binding assigns it.
struct CcResolution {
    std::uint32_t param = 0;
    double value = 0.0;
};

// Memory kept per binding across messages, indexed by the binding's slot.
// One state serves one map and one thread; it resets itself when handed a
// different map, so a freshly published map starts with nothing remembered.
struct CcRouterState {
    const CcMap* map = nullptr;                 // identity only, never dereferenced
    std::uint8_t lastRaw[kCcMapCapacity] = {};  // last clamped 7-bit value seen
    bool hasLastRaw[kCcMapCapacity] = {};
    bool pickedUp[kCcMapCapacity] = {};     // the pickup takeover has engaged
    double lastValue[kCcMapCapacity] = {};  // last normalized value produced
    bool hasLastValue[kCcMapCapacity] = {};

    // Forgets everything and belongs to `owner` from now on. A caller that
    // rewrites its map in place must call this itself.
    void reset(const CcMap* owner);
};

// Returns the parameter's current normalized value; called once per binding
// that takes part in a message.
using CcValueReader = double (*)(void* user, std::uint32_t param);

// The normalized value a binding assigns to controller position `value`
// (clamped to 0..127), shaped by its curve and mapped over its range.
double ccApplyNormalized(const CcBinding& binding, const velto_param_desc& desc, int value);

// Resolves controller `controller` on MIDI channel `channel` (1..16) with data
// byte `value` against `map`. Writes at most `capacity` results in slot order
// and returns how many. `state` and `reader` may be null; without them the
// takeover rules and relative modes work from what little is known.
std::uint32_t ccResolve(const CcMap& map, int controller, int channel, int value, CcRouterState* state,
                        CcValueReader reader, void* user, CcResolution* results, std::uint32_t capacity);

}  // namespace velto
