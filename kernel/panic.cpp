#include "panic.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velto::kernel {
namespace {

// Atomics because a fault may be raised on an audio thread while the main thread
// registers the sink; the pair need not be consistent, any registered sink will do.
std::atomic<velto_kernel_panic_sink> panicSink{nullptr};
std::atomic<void*> panicContext{nullptr};

}  // namespace

void setPanicSink(velto_kernel_panic_sink sink, void* context) {
    panicContext.store(context, std::memory_order_relaxed);
    panicSink.store(sink, std::memory_order_release);
}

void kernelPanic(const char* message, FaultLocation location) {
    if (velto_kernel_panic_sink sink = panicSink.load(std::memory_order_acquire)) {
        sink(panicContext.load(std::memory_order_relaxed), reinterpret_cast<const uint8_t*>(message),
             std::strlen(message), static_cast<uint64_t>(location));
    }
    // The sink's result is ignored and the caller must never see the kernel again.
    std::abort();
}

}  // namespace velto::kernel
