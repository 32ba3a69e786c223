// Per-pad adjustments of the loaded sample bank, addressed by zone id. Each
// override carries only the values the user gave; `flags` tells which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto {

enum SamplerPadOverrideBit : std::uint32_t {
    kPadTranspose = 0x1,
    kPadFineTune = 0x2,
    kPadGain = 0x4,
    kPadPan = 0x8,
    kPadStart = 0x10,
    kPadEnd = 0x20,
    kPadAttack = 0x40,
    kPadRelease = 0x80,
    kPadFilterHz = 0x100,
    kPadResonance = 0x200,
    kPadReverse = 0x400,
    kPadMuted = 0x800,
    kPadChokeGroup = 0x1000,
    kPadRoundRobinGroup = 0x2000,
    kPadVelocitySensitivity = 0x4000,
};

// A value whose bit is clear holds its default.
struct SamplerPadOverride {
    std::string id;                    // pad (zone) id, 1 to 160 bytes
    std::uint32_t flags = 0;           // SamplerPadOverrideBit values of the members given
    double transpose = 0.0;            // semitones, whole, -24 to 24
    double fineTune = 0.0;             // cents, -100 to 100
    double gain = 1.0;                 // 0 to 4
    double pan = 0.0;                  // -1 to 1
    double start = 0.0;                // sample window start, 0 to 1
    double end = 1.0;                  // sample window end, 0 to 1
    double attack = 0.0;               // seconds, 0 to 2
    double release = 0.025;            // seconds, 0.001 to 4
    double filterHz = 20000.0;         // 20 to 20000
    double resonance = 0.7;            // 0.1 to 18
    double reverse = 0.0;              // 0 or 1
    double muted = 0.0;                // 0 or 1
    double chokeGroup = 0.0;           // whole, 0 to 8
    double roundRobinGroup = 0.0;      // whole, 0 to 8
    double velocitySensitivity = 1.0;  // 0 to 1
};

// At most kMaxSamplerPadOverrides entries, ids unique, in order of first appearance.
using SamplerPadOverrides = std::vector<SamplerPadOverride>;

inline constexpr std::size_t kMaxSamplerPadOverrides = 256;
inline constexpr std::size_t kMaxSamplerPadIdBytes = 160;

}  // namespace velto
