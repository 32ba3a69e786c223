#include "controller/diagnostic_bridge.h"

#include <string>

#include "controller/velto_controller.h"

using namespace Steinberg;

namespace {

constexpr std::int32_t kAbiVersion = 2;

// The caller keeps the object alive; the reference the query adds is given
// back at once. Only this plug-in's own controller is driven: any other edit
// controller is refused rather than cast blindly.
velto::VeltoController* veltoControllerOf(FUnknown* object) {
    if (object == nullptr) return nullptr;
    Vst::IEditController* editController = nullptr;
    if (object->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&editController)) != kResultOk ||
        editController == nullptr) {
        return nullptr;
    }
    editController->release();
    auto* base = dynamic_cast<FObject*>(editController);
    if (base == nullptr || !base->isTypeOf(velto::VeltoController::getFClassID())) return nullptr;
    return static_cast<velto::VeltoController*>(base);
}

}  // namespace

extern "C" {

std::int32_t veltoDiagnosticBridgeAbiVersion() { return kAbiVersion; }

std::int32_t veltoInstallDiagnosticBridgeSink(FUnknown* object, VeltoDiagnosticBridgeCallback callback,
                                              void* userData) {
    velto::VeltoController* controller = veltoControllerOf(object);
    if (controller == nullptr) return 0;
    if (callback == nullptr) {
        controller->setBridgeSink({});
    } else {
        controller->setBridgeSink(
            [callback, userData](const std::string& text) { callback(userData, text.data(), text.size()); });
    }
    return 1;
}

std::int32_t veltoDeliverDiagnosticBridgeMessage(FUnknown* object, const char* bytes, std::size_t length) {
    velto::VeltoController* controller = veltoControllerOf(object);
    if (controller == nullptr || bytes == nullptr) return 0;
    controller->handleBridgeMessage(bytes, length);
    return 1;
}

std::int32_t veltoTickDiagnosticCadence(FUnknown* object) {
    velto::VeltoController* controller = veltoControllerOf(object);
    if (controller == nullptr) return 0;
    controller->tickCadence();
    return 1;
}

}  // extern "C"
