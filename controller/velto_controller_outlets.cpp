// What leaves the controller: messages to the processor over the connection
// point, and texts to the editor page through the bridge sink.
#include <string>

#include "controller/param_fields.h"
#include "controller/velto_controller.h"
#include "diagnostics/lifecycle_json.h"
#include "formats/json_write.h"
#include "params/param_convert.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

IPtr<IMessage> VeltoController::newProcessorMessage(const char* id) const {
    // Without a peer there is no one to tell; don't allocate for nothing.
    if (getPeer() == nullptr) return nullptr;
    IPtr<IMessage> message = owned(allocateMessage());
    if (message) message->setMessageID(id);
    return message;
}

void VeltoController::sendPresetLoadedToProcessor(std::string_view presetId) {
    sendJsonToProcessor("velto.diag.presetLoaded", presetId);
}

bool VeltoController::sendJsonToProcessor(const char* id, std::string_view json) {
    IPtr<IMessage> message = newProcessorMessage(id);
    if (!message) return false;
    IAttributeList* attributes = message->getAttributes();
    if (attributes == nullptr) return false;
    // An empty text still travels as an attribute of zero bytes; some attribute
    // lists copy from the pointer even then, so it must not be null.
    attributes->setBinary("json", json.empty() ? "" : json.data(), static_cast<uint32>(json.size()));
    return sendMessage(message) == kResultOk;
}

void VeltoController::setBridgeSink(BridgeSink sink) { bridgeSink = std::move(sink); }

void VeltoController::sendToUi(const std::string& text) {
    if (!bridgeSink) return;
    // The page may detach itself from inside the call; the copy keeps the
    // function alive until it returns.
    const BridgeSink sink = bridgeSink;
    sink(text);
}

void VeltoController::sendParamChanged(ParamID id, ParamValue normalized) {
    if (id >= kParamCount || !bridgeSink) return;
    const velto_param_desc& row = VELTO_PARAMS[id];
    std::string text = "{\"type\":\"velto.paramChanged\",";
    appendParamFields(text, row, normalized);
    text += '}';
    sendToUi(text);
}

void VeltoController::publishLastLifecycle() {
    if (!bridgeSink || (subscribedFeeds & kFeedLifecycle) == 0 || lifecycle.count() == 0) return;
    std::string text;
    if (writeDiagnosticLifecycleJson(text, &lifecycle.at(lifecycle.count() - 1), 1, 0)) sendToUi(text);
}

}  // namespace velto
