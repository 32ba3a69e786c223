#include "formats/state_names.h"

#include <iterator>

namespace velto {

namespace {

constexpr std::string_view kBankSourceNames[] = {"embedded", "module-relative", "user-folder", "hosted"};

// Indexed by program value.
constexpr const char* kZoneProgramNames[] = {
    "legacy-single-zone", "one-shot-drum",    "looped-pad-release", "velocity-round-robin",
    "key-zones-pitch",    "stereo-multi-mic", "choke-and-sustain",  "voice-limit-steal",
};

struct AssetFaultName {
    SamplerAssetDiagnostic fault;
    const char* name;
};

constexpr AssetFaultName kAssetFaultNames[] = {
    {kSamplerAssetMissingInMemory, "missing-in-memory-asset"},
    {kSamplerAssetCorruptInMemory, "corrupt-in-memory-asset"},
    {kSamplerAssetMovedInMemory, "moved-in-memory-asset"},
    {kSamplerAssetChangedInMemory, "changed-in-memory-asset"},
    {kSamplerAssetUnsupportedStereoSource, "unsupported-stereo-source"},
};

constexpr int kUnknownProgram = -1;

int zoneProgramIndex(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kZoneProgramNames); ++i) {
        if (name == kZoneProgramNames[i]) return static_cast<int>(i);
    }
    return kUnknownProgram;
}

}  // namespace

bool bankSourceNameKnown(const char* name) { return name != nullptr && bankSourceNameKnown(std::string_view(name)); }

bool bankSourceNameKnown(std::string_view name) {
    for (const std::string_view known : kBankSourceNames) {
        if (name == known) return true;
    }
    return false;
}

bool samplerZoneProgramNameKnown(const char* name) {
    return name != nullptr && samplerZoneProgramNameKnown(std::string_view(name));
}

bool samplerZoneProgramNameKnown(std::string_view name) { return zoneProgramIndex(name) != kUnknownProgram; }

SamplerZoneProgram samplerZoneProgramFromName(const char* name) {
    return name != nullptr ? samplerZoneProgramFromName(std::string_view(name)) : kZoneLegacySingleZone;
}

SamplerZoneProgram samplerZoneProgramFromName(std::string_view name) {
    const int index = zoneProgramIndex(name);
    return index == kUnknownProgram ? kZoneLegacySingleZone : static_cast<SamplerZoneProgram>(index);
}

const char* samplerZoneProgramName(SamplerZoneProgram program) {
    return program < std::size(kZoneProgramNames) ? kZoneProgramNames[program] : kZoneProgramNames[0];
}

const char* samplerAssetDiagnosticName(SamplerAssetDiagnostic fault) {
    for (const AssetFaultName& entry : kAssetFaultNames) {
        if (entry.fault == fault) return entry.name;
    }
    return "none";
}

bool samplerAssetDiagnosticFromName(std::string_view name, SamplerAssetDiagnostic& fault) {
    for (const AssetFaultName& entry : kAssetFaultNames) {
        if (name == entry.name) {
            fault = entry.fault;
            return true;
        }
    }
    return false;
}

}  // namespace velto
