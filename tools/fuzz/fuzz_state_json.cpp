#include <string>

#include "formats/state_document.h"
#include "tools/fuzz/fuzz_input.h"

namespace {

// Writes back everything the chunk carries, as a producer holding it would.
// The reader keeps pads with an empty id that the writer leaves out (and the
// engine refuses); a set of only such pads would write an empty map once and
// no sampler block the next time, so they are not handed to the writer.
std::string rewrite(const velto::StateChunk& chunk) {
    velto::SamplerPadOverrides pads;
    for (const velto::SamplerPadOverride& pad : chunk.samplerPads) {
        if (!pad.id.empty()) pads.push_back(pad);
    }
    double params[velto::kParamCount];
    for (std::size_t i = 0; i < velto::kParamCount; ++i) {
        params[i] = chunk.paramPresent[i] ? chunk.params[i] : __builtin_nan("");
    }
    const velto::BankStateRef& ref = chunk.bank;
    velto::BankStateRefOut bank{ref.id,       ref.bankVersion, ref.sha256, ref.source,
                                ref.presetId, ref.instrument,  ref.locator};
    velto::AuthoredStateOut authored{chunk.authoredBytes.data(), chunk.authoredBytes.size(), chunk.authoredVersion};
    return velto::writeStateJson(params, chunk.variation, chunk.hasCcMap ? &chunk.ccMap : nullptr,
                                 chunk.hasSamplerAssetFault ? chunk.samplerAssetFault : velto::kSamplerAssetNone,
                                 chunk.hasSamplerZoneProgram ? chunk.samplerZoneProgram : velto::kZoneLegacySingleZone,
                                 ref.present ? &bank : nullptr, chunk.hasSamplerPads ? &pads : nullptr,
                                 chunk.hasAuthoredState ? &authored : nullptr);
}

}  // namespace

// What one read accepts, written and read again, must write the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::StateChunk chunk;
    if (!velto::parseStateJson(input.data(), input.size(), chunk)) return 0;
    velto::fuzz::require(chunk.ccMap.count <= velto::kCcMapCapacity);
    velto::fuzz::require(chunk.samplerPads.size() <= velto::kMaxSamplerPadOverrides);
    velto::fuzz::require(chunk.authoredBytes.size() <= velto::kAuthoredStateMaxBytes);

    const std::string first = rewrite(chunk);
    velto::StateChunk again;
    velto::fuzz::require(velto::parseStateJson(first.data(), first.size(), again));
    velto::fuzz::require(rewrite(again) == first);
    return 0;
}
