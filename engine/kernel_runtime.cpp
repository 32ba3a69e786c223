#include "kernel_runtime.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>

namespace velto {

namespace {

std::atomic<bool> trapped{false};

int32_t enginePanicSink(void*, const uint8_t* message, size_t length, uint64_t) {
    trapped.store(true, std::memory_order_relaxed);
    const int shown = length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
    std::fprintf(stderr, "velto-plugin-shell: kernc trap: %.*s\n", shown, reinterpret_cast<const char*>(message));
    return 0;
}

// A kernel module is known by its runtime_init entry point: the linked kernel and
// a table that only replaces other entries share one runtime, while a separately
// loaded library has a runtime of its own. The product has exactly one module; a
// few more slots serve test and benchmark tables.
using RuntimeInit = decltype(KernelApi::runtimeInit);
constexpr int kTrackedModules = 16;
RuntimeInit initialisedModules[kTrackedModules] = {};
int initialisedCount = 0;
std::mutex initialisationMutex;

bool alreadyInitialised(RuntimeInit runtimeInit) {
    for (int i = 0; i < initialisedCount; ++i) {
        if (initialisedModules[i] == runtimeInit) return true;
    }
    return false;
}

}  // namespace

void ensureKernelRuntime(const KernelApi& kernel) {
    const std::lock_guard<std::mutex> lock(initialisationMutex);
    if (alreadyInitialised(kernel.runtimeInit)) return;
    kernel.setPanicSink(&enginePanicSink, nullptr);
    kernel.runtimeInit();
    if (initialisedCount < kTrackedModules) initialisedModules[initialisedCount++] = kernel.runtimeInit;
}

bool kernelRuntimeTrapped() { return trapped.load(std::memory_order_relaxed); }

}  // namespace velto
