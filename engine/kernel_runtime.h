// One-time initialisation of the kernel runtime and the sink for its internal
// faults. Initialising the runtime rebuilds every module-wide table and voids
// every instance, so it runs once per kernel module for the life of the process,
// however many engines exist.
#pragma once

#include "kernel_api.h"

namespace velto {

// Installs the panic sink and initialises the runtime behind `kernel`, the first
// time this module is seen; later calls return at once. Main thread; concurrent
// first calls initialise once.
void ensureKernelRuntime(const KernelApi& kernel);

// Set by the panic sink when a kernel reported an internal fault; never cleared.
bool kernelRuntimeTrapped();

}  // namespace velto
