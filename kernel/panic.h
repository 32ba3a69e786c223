// Internal faults (memory exhaustion, an index out of range) cannot be recovered
// from: the kernel hands a one-line message to the registered sink and never
// returns to its caller.
#pragma once

#include <cstdint>

#include "kernel_module.h"

namespace velto::kernel {

inline constexpr const char* OUT_OF_MEMORY_MESSAGE = "kernc: out of memory\n";
inline constexpr const char* INDEX_OUT_OF_RANGE_MESSAGE = "kernc: index out of range\n";

// Opaque fault locations passed to the sink, one per kind of fault.
enum class FaultLocation : uint64_t { OutOfMemory = 1, IndexOutOfRange = 2 };

void setPanicSink(velto_kernel_panic_sink sink, void* context);

[[noreturn]] void kernelPanic(const char* message, FaultLocation location);

inline void checkIndex(int index, int count) {
    if (index < 0 || index >= count) kernelPanic(INDEX_OUT_OF_RANGE_MESSAGE, FaultLocation::IndexOutOfRange);
}

}  // namespace velto::kernel
