// The plug-in state as read from a state document: a plain record in which
// every member carries its own "present" flag, so that a reader applies only
// what the document contained. Also the inputs of the state writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/cc_map.h"
#include "formats/sampler_pad_overrides.h"
#include "params/param_table.h"

namespace velto {

enum SamplerAssetDiagnostic : std::uint32_t {
    kSamplerAssetNone = 0,
    kSamplerAssetMissingInMemory = 0x53410001,
    kSamplerAssetCorruptInMemory = 0x53410002,
    kSamplerAssetMovedInMemory = 0x53410003,
    kSamplerAssetChangedInMemory = 0x53410004,
    kSamplerAssetUnsupportedStereoSource = 0x53410005,
};

enum SamplerZoneProgram : std::uint32_t {
    kZoneLegacySingleZone = 0,
    kZoneOneShotDrum = 1,
    kZoneLoopedPadRelease = 2,
    kZoneVelocityRoundRobin = 3,
    kZoneKeyZonesPitch = 4,
    kZoneStereoMultiMic = 5,
    kZoneChokeAndSustain = 6,
    kZoneVoiceLimitSteal = 7,
};

inline constexpr std::size_t kAuthoredStateMaxBytes = 0x100000;

// A reference to the runtime bank a project used. Texts are NUL-terminated and
// stored only when they fit whole; a longer value is stored as "".
struct BankStateRef {
    char id[128] = {};
    char bankVersion[32] = {};
    char sha256[65] = {};
    char source[24] = {};  // one of the bank source names, or ""
    char presetId[64] = {};
    char instrument[64] = {};
    char locator[1024] = {};
    bool hasLocator = false;
    bool present = false;
    bool hasPresetId = false;
};

struct StateChunk {
    double params[kParamCount] = {};  // plain values in parameter table order
    bool paramPresent[kParamCount] = {};
    std::int32_t variation = -1;  // negative: absent
    CcMap ccMap;
    bool hasCcMap = false;
    SamplerAssetDiagnostic samplerAssetFault = kSamplerAssetNone;
    bool hasSamplerAssetFault = false;
    SamplerZoneProgram samplerZoneProgram = kZoneLegacySingleZone;
    bool hasSamplerZoneProgram = false;
    SamplerPadOverrides samplerPads;
    bool hasSamplerPads = false;
    std::vector<std::uint8_t> authoredBytes;
    std::uint32_t authoredVersion = 0;
    bool hasAuthoredState = false;
    BankStateRef bank;
};

// Writer input for the bank reference; every text may be null.
struct BankStateRefOut {
    const char* id = nullptr;
    const char* bankVersion = nullptr;
    const char* sha256 = nullptr;
    const char* source = nullptr;
    const char* presetId = nullptr;
    const char* instrument = nullptr;
    const char* locator = nullptr;
};

// Writer input for opaque authored bytes.
struct AuthoredStateOut {
    const std::uint8_t* bytes = nullptr;
    std::size_t count = 0;
    std::uint32_t version = 0;
};

}  // namespace velto
