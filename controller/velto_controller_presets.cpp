// Factory presets: applying one through the host, and whether the current
// values still match the preset that was applied last.
#include "controller/velto_controller.h"
#include "formats/fixed_text.h"
#include "params/factory_presets.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

// An index outside the factory table, or a preset without values, changes nothing.
void VeltoController::applyFactoryPreset(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kFactoryPresetCount)) return;
    const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[index];
    if (preset.normalizedValues == nullptr) return;

    copyFixedTextCut(presets.currentPresetId, preset.id);
    copyFixedTextCut(presets.currentPresetName, preset.name);
    // The baseline is stored before the edits, so presetDirty measures later changes against the
    // preset's own values.
    for (std::size_t i = 0; i < kParamCount; ++i) presetBaseline[i] = preset.normalizedValues[i];
    baselineValid = true;

    lifecycle.record(DiagnosticLifecycleKind::kPresetLoaded)
        .addString("id", preset.id)
        .addString("name", preset.name)
        .addNumber("index", index)
        .addString("origin", "factory");
    publishLastLifecycle();

    // A factory preset names no bank preset; the empty id tells the processor so.
    sendPresetLoadedToProcessor({});

    for (std::size_t i = 0; i < kParamCount; ++i) {
        runHostEdit(static_cast<ParamID>(i), preset.normalizedValues[i]);
    }
}

// Values are compared exactly; until a preset is applied nothing counts as dirty, and parameters
// that are not found are skipped.
bool VeltoController::presetDirty() const {
    if (!baselineValid) return false;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const Parameter* parameter = parameters.getParameter(static_cast<ParamID>(i));
        if (parameter != nullptr && parameter->getNormalized() != presetBaseline[i]) return true;
    }
    return false;
}

void VeltoController::refreshPresetState() {
    presets.factoryPresetCount = static_cast<std::int32_t>(kFactoryPresetCount);
    presets.dirty = presetDirty();
    presets.userPresetsSupported = false;
}

// The value is set and shown to the page between begin and perform, so the page sees it even while
// the host calls go through callHost.
void VeltoController::runHostEdit(ParamID id, ParamValue normalized) {
    callHost({HostCall::kBeginEdit, id, 0.0});
    EditControllerEx1::setParamNormalized(id, normalized);
    sendParamChanged(id, normalized);
    callHost({HostCall::kPerformEdit, id, normalized});
    callHost({HostCall::kEndEdit, id, 0.0});
}

}  // namespace velto
