#include "shell/plugin_classes.h"

#include "controller/velto_controller.h"
#include "shell/velto_processor.h"

namespace velto {

Steinberg::FUnknown* createProcessorInstance(void* context) { return VeltoProcessor::createInstance(context); }

Steinberg::FUnknown* createControllerInstance(void* context) { return VeltoController::createInstance(context); }

}  // namespace velto
