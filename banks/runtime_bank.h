// A runtime sound bank as staged by the loader: the manifest facts, the
// instrument or kit chosen from it, its presets, and the zones of that
// instrument addressing one contiguous mono float arena. The loader fills it on
// a non-real-time thread; the engine receives it as a shared constant object.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velto {

enum RuntimeBankOutcome : std::uint8_t {
    kRuntimeBankOk = 0,
    kRuntimeBankMissing = 1,
    kRuntimeBankHashMismatch = 2,
    kRuntimeBankMalformed = 3,
    kRuntimeBankUnsupportedCodec = 4,
    kRuntimeBankTooLarge = 5,
    kRuntimeBankInstrumentUnknown = 6,
};

// "ok", "bank-missing", ... ; any value above 6 is named "bank-missing".
const char* runtimeBankOutcomeName(RuntimeBankOutcome outcome);

// One instrument or kit entry of the manifest.
struct StagedPositioning {
    std::string id;
    std::string name;
    std::string kind;  // "instruments" or "kits"
};

struct StagedPreset {
    std::string id;
    std::string name;
    std::string instrument;
    std::vector<std::pair<std::string, double>> params;  // parameter key, value
};

struct StagedZone {
    std::string id;
    std::uint32_t assetOffset = 0;  // arena frame where the zone's asset begins
    std::uint32_t assetFrames = 0;  // frames of the whole asset
    std::int32_t loopStartFrame = -1;
    std::int32_t loopEndFrame = -1;
    std::int32_t loopCrossfadeFrames = -1;
    std::uint32_t playStart = 0;   // arena frame where playback starts
    std::uint32_t playFrames = 0;  // frames from playStart to the end of playback
    double sampleRate = 0.0;
    std::uint32_t lowKey = 0;
    std::uint32_t highKey = 127;
    std::uint32_t rootKey = 60;
    std::uint32_t keyTracking = 1;
    std::uint32_t lowVelocity = 0;
    std::uint32_t highVelocity = 127;
    double gain = 1.0;
    double pan = 0.0;
    double fineTuneCents = 0.0;
    std::uint32_t roundRobinGroup = 0;
    std::uint32_t chokeGroup = 0;
    std::uint32_t trigger = 0;  // 0 attack, 1 release, 2 legato
    std::uint32_t loopEnabled = 0;
    std::uint32_t loopStart = 0;  // relative to playStart
    std::uint32_t loopEnd = 0;    // relative to playStart
    std::uint32_t loopCrossfade = 0;
    double attackSeconds = 0.001;
    double releaseSeconds = 0.05;
    bool reverse = false;
    double filterCutoffHz = 0.0;
    double filterResonance = 0.0;
};

struct StagedBank {
    std::string id;
    std::string version;
    std::string instrumentId;
    std::string instrumentName;
    std::string instrumentKind;  // "instruments" or "kits"
    std::vector<StagedPositioning> positionings;
    std::vector<StagedPreset> presets;
    std::string sha256;  // of the manifest file's bytes
    std::string name;
    std::vector<float> samples;  // the arena
    std::vector<StagedZone> zones;
    double sampleRate = 48000.0;
};

struct RuntimeBankLoad {
    RuntimeBankOutcome outcome = kRuntimeBankMissing;
    StagedBank bank;
    std::string message;  // empty on success
};

// Sets the outcome and message of a failed load; false, for `return failBankLoad(...)`.
inline bool failBankLoad(RuntimeBankLoad& load, RuntimeBankOutcome outcome, std::string message) {
    load.outcome = outcome;
    load.message = std::move(message);
    return false;
}

// Loads the bank folder `folder`. `arenaFrameLimit` 0 means no limit; an empty
// `instrument` asks for the first usable instrument or kit. Reads files
// synchronously: never call it on the audio thread.
RuntimeBankLoad loadRuntimeBank(const std::string& folder, std::size_t arenaFrameLimit, const std::string& instrument);

// "release" 1, "legato" 2, anything else 0.
std::uint32_t triggerCode(const std::string& text);

}  // namespace velto
