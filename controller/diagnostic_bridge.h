// Drives the controller's page bridge without a web view: a probe or a test
// installs its own sink, delivers page messages and runs cadence ticks. Every
// function must be called on the host's main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pluginterfaces/base/funknown.h"

extern "C" {

typedef void (*VeltoDiagnosticBridgeCallback)(void* userData, const char* bytes, std::size_t length);

#define VELTO_BRIDGE_EXPORT __attribute__((visibility("default")))

// 2; changes whenever one of these functions does.
VELTO_BRIDGE_EXPORT std::int32_t veltoDiagnosticBridgeAbiVersion();
// 1 when the sink was replaced (a null callback clears it), 0 when the object
// is no edit controller. Sends no hello: deliver "velto.ready" for that.
VELTO_BRIDGE_EXPORT std::int32_t veltoInstallDiagnosticBridgeSink(Steinberg::FUnknown* controller,
                                                                  VeltoDiagnosticBridgeCallback callback,
                                                                  void* userData);
// 1 when delivered, whatever the bytes held; 0 for null bytes or no controller.
VELTO_BRIDGE_EXPORT std::int32_t veltoDeliverDiagnosticBridgeMessage(Steinberg::FUnknown* controller, const char* bytes,
                                                                     std::size_t length);
// 1 after one cadence tick; 0 when the object is no edit controller.
VELTO_BRIDGE_EXPORT std::int32_t veltoTickDiagnosticCadence(Steinberg::FUnknown* controller);

}  // extern "C"
