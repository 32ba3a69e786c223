// The processor's component state: the plug-in state document, saved from the
// engine's parameter values and what the controller sent, and restored whole
// or not at all.
#include <exception>
#include <memory>
#include <utility>

#include "controller/state_stream.h"
#include "formats/state_document.h"
#include "shell/velto_processor.h"

namespace velto {

using namespace Steinberg;

namespace {

// The writer's view of a kept reference; empty texts are left out by the writer.
BankStateRefOut bankReferenceOut(const BankStateRef& reference, const std::string& presetId) {
    BankStateRefOut out;
    out.id = reference.id;
    out.bankVersion = reference.bankVersion;
    out.sha256 = reference.sha256;
    out.source = reference.source;
    out.presetId = presetId.c_str();
    out.instrument = reference.instrument;
    out.locator = reference.locator;
    return out;
}

}  // namespace

tresult PLUGIN_API VeltoProcessor::getState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    // What the audio thread reported since the last look goes to the
    // controller before the state is taken.
    if (engine.hasUndrainedRuntimeDiagnostics()) sendRuntimeDiagnostics(false);
    try {
        return writeStateStream(*state, writeState());
    } catch (const std::exception&) {
        return kOutOfMemory;
    }
}

std::string VeltoProcessor::writeState() const {
    double values[kParamCount];
    engine.parameterSnapshot(values);
    const BankStateRefOut bank = bankReferenceOut(bankReference, bankPresetId);
    return writeStateJson(values, engine.variation(), hasCcMap ? &ccMap : nullptr, kSamplerAssetNone,
                          kZoneLegacySingleZone, bankReference.present ? &bank : nullptr, &padOverrides, nullptr);
}

tresult PLUGIN_API VeltoProcessor::setState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    try {
        std::string text;
        if (readStateStream(*state, text) != StateStreamRead::complete) return kResultFalse;
        // Large (a CC map and a bank reference inline), so not on the stack.
        auto chunk = std::make_unique<StateChunk>();
        if (!parseStateJson(text.data(), text.size(), *chunk)) return kResultFalse;
        applyState(*chunk);
        return kResultOk;
    } catch (const std::exception&) {
        // Nothing is applied before the document is read whole, so a failure
        // here leaves the previous state untouched.
        return kOutOfMemory;
    }
}

// Only the first line may allocate; after it nothing can fail, so a document
// is applied whole once it has been read.
void VeltoProcessor::applyState(StateChunk& chunk) {
    std::string presetId = chunk.bank.present && chunk.bank.hasPresetId ? chunk.bank.presetId : "";
    engine.setParamValues(chunk.params, chunk.paramPresent);
    if (chunk.variation >= 0) engine.setVariation(chunk.variation);
    if (chunk.hasCcMap) {
        ccMap = chunk.ccMap;
        hasCcMap = true;
    }
    // A document without a sampler block clears the overrides.
    publishPadOverrides(chunk.hasSamplerPads ? std::move(chunk.samplerPads) : SamplerPadOverrides{});
    bankPresetId = std::move(presetId);
    recallBank(chunk);
}

void VeltoProcessor::recallBank(const StateChunk& chunk) {
    bankReference = chunk.bank.present ? chunk.bank : BankStateRef{};
    engine.recallSampleBank(chunk);
}

void VeltoProcessor::publishPadOverrides(SamplerPadOverrides overrides) { padOverrides = std::move(overrides); }

}  // namespace velto
