// The MIDI CC map: up to 64 bindings of controller numbers to parameters, held
// by value in one fixed-size plain record so that owners can copy it whole
// (memcpy-safe) and the audio side can read it without allocation.
#pragma once

#include <cstdint>

namespace velto {

enum CcCurve : std::uint8_t {
    kCcCurveLinear = 0,
    kCcCurveExp = 1,
    kCcCurveLog = 2,
    kCcCurveSCurve = 3,
};

enum CcValueMode : std::uint8_t {
    kCcValueAbsolute = 0,
    kCcValueRelativeSignedBit = 1,
    kCcValueRelativeBinaryOffset = 2,
    kCcValueRelativeTwosComplement = 3,
    kCcValueToggle = 4,
};

enum CcTakeover : std::uint8_t {
    kCcTakeoverImmediate = 0,
    kCcTakeoverPickup = 1,
    kCcTakeoverScaled = 2,
};

struct CcBinding {
    std::uint32_t param = 0;                       // row of the parameter table, 0 to 9
    std::uint8_t cc = 0;                           // controller number, 0 to 127
    std::uint8_t channel = 0;                      // 0 any channel, 1 to 16 one MIDI channel
    std::uint8_t curve = kCcCurveLinear;           // a CcCurve
    std::uint8_t valueMode = kCcValueAbsolute;     // a CcValueMode
    std::uint8_t takeover = kCcTakeoverImmediate;  // a CcTakeover
    bool enabled = true;                           // a disabled binding is kept and written but never applied
    bool hasMin = false;                           // `min` replaces the parameter's minimum
    bool hasMax = false;                           // `max` replaces the parameter's maximum
    double min = 0.0;                              // plain units
    double max = 0.0;                              // plain units
};

inline constexpr std::uint32_t kCcMapCapacity = 64;

// Slots at and beyond `count` carry no meaning (a reader may leave stale ones).
struct CcMap {
    std::uint32_t count = 0;
    CcBinding bindings[kCcMapCapacity] = {};
};

// The latest value seen on one controller, as reported to the editor.
struct CcActivityRecord {
    std::uint8_t controller = 0;
    std::uint8_t channel = 0;
    std::uint8_t value = 0;
};

}  // namespace velto
