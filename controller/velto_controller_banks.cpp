// The controller's side of sound banks: the bridge through which bank control
// edits parameters, asks the processor to load banks and publish pad
// overrides, notes bank presets and reaches the page; and the bank side of a
// restored state.
#include "banks/bank_folder_picker.h"
#include "controller/velto_controller.h"
#include "formats/fixed_text.h"
#include "formats/sampler_pad_overrides_json.h"
#include "formats/state_chunk.h"
#include "params/param_convert.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

bool VeltoController::handleBankMessage(const BridgeMessage& message) { return bankControl.handleMessage(message); }

void VeltoController::restoreBankSide(const StateChunk& chunk) {
    bankControl.adoptRestoredPadOverrides(chunk.hasSamplerPads ? chunk.samplerPads : SamplerPadOverrides{});
    const BankStateRef& bank = chunk.bank;
    if (bank.present)
        bankControl.adoptRestoredRef(bank.source, bank.locator, bank.sha256, bank.instrument, bank.presetId);
    bankControl.sendBankState("restore");
}

void VeltoController::BankBridge::sendBankJson(const std::string& json) { controller->sendToUi(json); }

void VeltoController::BankBridge::editParam(unsigned index, double plain) {
    if (index >= kParamCount) return;
    controller->runHostEdit(static_cast<ParamID>(index), velto_param_normalize(&VELTO_PARAMS[index], plain));
}

double VeltoController::BankBridge::readParam(unsigned index) {
    if (index >= kParamCount) return 0.0;
    return paramToPlain(VELTO_PARAMS[index], controller->getParamNormalized(static_cast<ParamID>(index)));
}

// Without a processor to ask, the request is answered here as the processor
// would answer a folder it cannot find.
void VeltoController::BankBridge::requestRuntimeBank(const std::string& source, const std::string& path,
                                                     const std::string& sha256, const std::string& instrument) {
    const std::string request = source + '\n' + path + '\n' + sha256 + '\n' + instrument;
    if (!controller->sendJsonToProcessor("velto.loadRuntimeBank", request))
        controller->bankControl.adoptRuntimeBankReply("missing\n" + path);
}

bool VeltoController::BankBridge::applyPadOverrides(const SamplerPadOverrides& pads) {
    std::string json;
    writeSamplerPadOverridesJson(json, pads);
    return controller->sendJsonToProcessor("velto.padOverrides", json);
}

bool VeltoController::BankBridge::pickFolder(std::string& path, std::string& error) {
    return pickBankFolder(path, error);
}

void VeltoController::BankBridge::notePresetSelected(const std::string& id, const std::string& name) {
    copyFixedTextCut(controller->presets.currentPresetId, id.c_str());
    copyFixedTextCut(controller->presets.currentPresetName, name.c_str());
    controller->lifecycle.record(DiagnosticLifecycleKind::kPresetLoaded)
        .addString("id", id.c_str())
        .addString("name", name.c_str())
        .addString("origin", "bank");
    controller->publishLastLifecycle();
    controller->sendPresetLoadedToProcessor(id);
}

}  // namespace velto
