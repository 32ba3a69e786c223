// The processor's component state: the plug-in state document, saved from the
// engine's parameter values and what the controller sent, and restored whole
// or not at all.
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "controller/state_stream.h"
#include "engine/runtime_bank_handoff.h"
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
    BankStateRefOut bank;
    std::string instrumentHolder;
    const bool engineBank = fillBankStateRef(engine, bankSource, bankLocator, bankPresetId, bank, instrumentHolder);
    if (!engineBank && bankReference.present) bank = bankReferenceOut(bankReference, bankPresetId);
    const bool hasBank = engineBank || bankReference.present;
    const SamplerPadOverrides* pads = engine.currentPadOverrides().get();
    return writeStateJson(values, engine.variation(), hasCcMap ? &ccMap : nullptr, kSamplerAssetNone,
                          kZoneLegacySingleZone, hasBank ? &bank : nullptr, pads, nullptr);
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

// Everything that can fail for want of memory comes before the first change,
// or fails alone (the bank recall); a document is applied whole once read.
void VeltoProcessor::applyState(const StateChunk& chunk) {
    std::string presetId = chunk.bank.present && chunk.bank.hasPresetId ? chunk.bank.presetId : "";
    // A document without a sampler block clears the overrides.
    publishPadOverrides(chunk.hasSamplerPads ? chunk.samplerPads : SamplerPadOverrides{});
    engine.setParamValues(chunk.params, chunk.paramPresent);
    if (chunk.variation >= 0) engine.setVariation(chunk.variation);
    if (chunk.hasCcMap) {
        ccMap = chunk.ccMap;
        hasCcMap = true;
    }
    bankPresetId = std::move(presetId);
    recallBank(chunk);
}

void VeltoProcessor::recallBank(const StateChunk& chunk) {
    const bool heldLocator = !bankLocator.empty();
    bool recalled = false;
    try {
        std::string sha256;
        std::string instrument;
        recalled = recallRuntimeBankFromChunk(engine, chunk, bankSource, bankLocator, sha256, instrument);
    } catch (const std::exception&) {
        // No memory to load the bank: it stays unloaded, as any failed recall.
        bankSource.clear();
        bankLocator.clear();
    }
    bankReference = recalled || !chunk.bank.present ? BankStateRef{} : chunk.bank;
    if (recalled) return;
    if (bankReferenceNamesRuntimeBank(chunk.bank)) sendRuntimeDiagnostics(false);
    if (heldLocator || chunk.bank.locator[0] != '\0') engine.unloadSampleBankContent();
    engine.recallSampleBank(chunk);
}

// The document reader keeps a pad without a name (its writer leaves it out),
// and the engine refuses a whole set holding one, which would leave the
// previous project's overrides in place.
void VeltoProcessor::publishPadOverrides(SamplerPadOverrides overrides) {
    std::erase_if(overrides, [](const SamplerPadOverride& pad) { return pad.id.empty(); });
    engine.publishSamplerPadOverrides(overrides);
}

}  // namespace velto
