/*
 * Writes one-line text records of setups, blocks and events to a trace file opened for appending,
 * and numbers blocks from one counter shared by every caller. Each writer asks traceFile first, so
 * when the variable is unset or empty, or the open fails, every writer does nothing. Setup records
 * are flushed at once; block and event records wait for flushTrace.
 */
#include "kernel_trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace velto {

namespace {

std::FILE* openTraceFile() {
    const char* path = std::getenv("VELTO_KERNEL_TRACE");
    if (path == nullptr || path[0] == '\0') return nullptr;
    return std::fopen(path, "a");
}

std::FILE* traceFile() {
    // A function-local static is initialised once even under concurrent first calls, so a failed
    // open stays null for the whole process.
    static std::FILE* const file = openTraceFile();
    return file;
}

// Engines on different audio threads may count blocks at the same time; an
// atomic counter keeps that free of data races without a lock.
std::atomic<unsigned long long> blockCounter{0};

}  // namespace

bool kernelTraceEnabled() { return traceFile() != nullptr; }

// fetch_add returns the old value, so the first block is numbered 1 and currentTraceBlock then
// reports the last number handed out.
unsigned long long nextTraceBlock() { return blockCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

unsigned long long currentTraceBlock() { return blockCounter.load(std::memory_order_relaxed); }

void traceSetup(const void* engine, double hostRate, double kernelRate, std::uint32_t handle) {
    if (std::FILE* file = traceFile()) {
        std::fprintf(file, "S this=%p rate=%.17g kernelRate=%.17g handle=%u\n", engine, hostRate, kernelRate, handle);
        std::fflush(file);
    }
}

void traceBlock(const void* engine, unsigned long long block, int offset, int chunk, int frames, int events) {
    if (std::FILE* file = traceFile()) {
        std::fprintf(file, "B this=%p blk=%llu off=%d chunk=%d frames=%d events=%d\n", engine, block, offset, chunk,
                     frames, events);
    }
}

void traceEvent(const void* engine, unsigned long long block, unsigned frame, int kind, unsigned a, double value,
                const char* source, double status) {
    if (std::FILE* file = traceFile()) {
        std::fprintf(file, "E this=%p blk=%llu frame=%u kind=%d a=%u value=%.17g src=%s status=%g\n", engine, block,
                     frame, kind, a, value, source, status);
    }
}

void flushTrace() {
    if (std::FILE* file = traceFile()) std::fflush(file);
}

}  // namespace velto
