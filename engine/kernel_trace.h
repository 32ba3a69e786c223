// The optional trace of setups, blocks and kernel events, written to the file
// named by VELTO_KERNEL_TRACE. The file and the block counter are shared by all
// engines of the process; the file is opened on first use and never closed.
// Tracing is a debugging aid: when it is off, nothing is written and no system
// call is made.
#pragma once

#include <cstdint>

namespace velto {

// Reads the variable and opens the file on the first call of the process.
bool kernelTraceEnabled();

// Advances the process-wide block counter and returns the new value.
unsigned long long nextTraceBlock();
// The current value of the block counter.
unsigned long long currentTraceBlock();

void traceSetup(const void* engine, double hostRate, double kernelRate, std::uint32_t handle);
void traceBlock(const void* engine, unsigned long long block, int offset, int chunk, int frames, int events);
void traceEvent(const void* engine, unsigned long long block, unsigned frame, int kind, unsigned a, double value,
                const char* source, double status);
void flushTrace();

}  // namespace velto
