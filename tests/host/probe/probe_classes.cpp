// The module's class create functions, answering the probe classes.
#include "shell/plugin_classes.h"

#include "probe_controller.h"
#include "probe_processor.h"

namespace velto {

Steinberg::FUnknown* createProcessorInstance(void* context) { return probe::ProbeProcessor::createInstance(context); }

Steinberg::FUnknown* createControllerInstance(void* context) { return probe::ProbeController::createInstance(context); }

}  // namespace velto
