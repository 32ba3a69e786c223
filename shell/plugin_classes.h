// The create functions the factory registers for its two classes. Each answers a
// new instance holding one reference, or null when no instance can be made.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace velto {

Steinberg::FUnknown* createProcessorInstance(void* context);
Steinberg::FUnknown* createControllerInstance(void* context);

}  // namespace velto
