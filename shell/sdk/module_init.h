// Module initialisation hooks: functions a module registers (from its static
// initialisers) to run when the host first enters the module and when it leaves it
// for the last time. Initialisers run in ascending order, terminators likewise.
#pragma once

#include "pluginterfaces/base/ftypes.h"

namespace Steinberg {

using ModuleFunction = void (*)();

constexpr uint32 kDefaultModuleOrder = 50;

struct ModuleInitializer {
    explicit ModuleInitializer(ModuleFunction function, uint32 order = kDefaultModuleOrder);
};

struct ModuleTerminator {
    explicit ModuleTerminator(ModuleFunction function, uint32 order = kDefaultModuleOrder);
};

// Run by the module entry on the first entry and the last exit; both answer true.
bool InitModule();
bool DeinitModule();

}  // namespace Steinberg
