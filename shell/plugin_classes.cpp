#include "shell/plugin_classes.h"

namespace velto {

// The processor and controller classes are not part of the module yet. Until they
// are, the factory still lists both classes and creating either one answers that
// no instance is available.
Steinberg::FUnknown* createProcessorInstance (void* /*context*/)
{
	return nullptr;
}

Steinberg::FUnknown* createControllerInstance (void* /*context*/)
{
	return nullptr;
}

} // namespace velto
