// Component and controller state, the CC map and the host's MIDI controller
// assignment.
#include <exception>
#include <memory>
#include <string>

#include "controller/state_stream.h"
#include "controller/velto_controller.h"
#include "formats/cc_map_json.h"
#include "formats/sampler_pad_overrides_json.h"
#include "formats/state_document.h"
#include "params/param_convert.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The stream's whole text; false when the stream is too long to be a state.
bool readStateText(IBStream& stream, std::string& text) {
    return readStateStream(stream, text) == StateStreamRead::complete;
}

}  // namespace

tresult PLUGIN_API VeltoController::setComponentState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    try {
        std::string text;
        auto chunk = std::make_unique<StateChunk>();
        if (!readStateText(*state, text) || !parseStateJson(text.data(), text.size(), *chunk)) return kResultFalse;
        const std::size_t bytes = text.size();
        presets.lastStateBytes = static_cast<std::int64_t>(bytes);
        showRestoredParameters(*chunk);
        supersedeProgramEdits(*chunk);
        if (chunk->hasCcMap) adoptCcMap(chunk->ccMap, true);
        restoreBankSide(*chunk);
        presets.dirty = presetDirty();
        lifecycle.record(DiagnosticLifecycleKind::kStateRestored)
            .addNumber("stateBytes", static_cast<double>(bytes))
            .addString("source", "component");
        publishLastLifecycle();
        return kResultOk;
    } catch (const std::exception&) {
        return kOutOfMemory;
    }
}

// The values take their place without edit calls: the host restored them itself.
void VeltoController::showRestoredParameters(const StateChunk& chunk) {
    for (ParamID id = 0; id < kParamCount; ++id) {
        if (!chunk.paramPresent[id]) continue;
        const double normalized = velto_param_normalize(&VELTO_PARAMS[id], chunk.params[id]);
        if (EditControllerEx1::setParamNormalized(id, normalized) != kResultOk) continue;
        if (static_cast<std::int32_t>(id) == echoParamId && normalized == echoValue) {
            echoParamId = -1;
        } else {
            sendParamChanged(id, normalized);
        }
    }
}

// Some hosts select the saved program again before they restore the state
// (Ardour 7 does); the program's values must not outlive the state. Edits
// still waiting for the run loop are dropped, and values the host already
// took are replaced by the restored ones.
void VeltoController::supersedeProgramEdits(const StateChunk& chunk) {
    if (!hostHoldsPresetValues) return;
    hostHoldsPresetValues = false;
    if (!deferredHostCalls.empty()) {
        deferredHostCalls.clear();
        return;
    }
    for (ParamID id = 0; id < kParamCount; ++id) {
        if (!chunk.paramPresent[id]) continue;
        const ParamValue normalized = getParamNormalized(id);
        callHost({HostCall::kBeginEdit, id, 0.0});
        callHost({HostCall::kPerformEdit, id, normalized});
        callHost({HostCall::kEndEdit, id, 0.0});
    }
}

tresult PLUGIN_API VeltoController::setState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    try {
        std::string text;
        if (!readStateText(*state, text)) return kResultFalse;
        // A host that never saved a controller state hands over an empty one.
        if (text.empty()) return kResultOk;
        auto chunk = std::make_unique<StateChunk>();
        if (!parseStateJson(text.data(), text.size(), *chunk)) return kResultFalse;
        if (chunk->hasCcMap) adoptCcMap(chunk->ccMap, true);
        restoreBankSide(*chunk);
        return kResultOk;
    } catch (const std::exception&) {
        return kOutOfMemory;
    }
}

tresult PLUGIN_API VeltoController::getState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    try {
        const std::string text = writeControllerStateJson(ccMapPresent ? &ccMap : nullptr, &bankControl.pads());
        return writeStateStream(*state, text);
    } catch (const std::exception&) {
        return kOutOfMemory;
    }
}

tresult PLUGIN_API VeltoController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                                CtrlNumber midiControllerNumber, ParamID& id) {
    if (busIndex != 0 || midiControllerNumber < 0 || midiControllerNumber > 127 || !ccMapPresent) return kResultFalse;
    for (std::uint32_t i = 0; i < ccMap.count && i < kCcMapCapacity; ++i) {
        const CcBinding& binding = ccMap.bindings[i];
        if (!binding.enabled || binding.cc != midiControllerNumber || binding.param >= kParamCount) continue;
        if (binding.channel != 0 && binding.channel != channel + 1) continue;
        id = binding.param;
        return kResultOk;
    }
    return kResultFalse;
}

void VeltoController::adoptCcMap(const CcMap& map, bool notifyUi) {
    ccMap = map;
    ccMapPresent = true;
    restartComponent(kMidiCCAssignmentChanged);
    sendCcMapToProcessor();
    lifecycle.record(DiagnosticLifecycleKind::kCcMapChanged).addNumber("bindings", static_cast<double>(map.count));
    publishLastLifecycle();
    if (notifyUi && bridgeSink) {
        std::string text;
        writeCcMapChangedJson(text, ccMap);
        sendToUi(text);
    }
}

void VeltoController::sendCcMapToProcessor() {
    std::string text;
    writeCcMapJson(text, ccMap);
    sendJsonToProcessor("velto.ccMap", text);
}

}  // namespace velto
