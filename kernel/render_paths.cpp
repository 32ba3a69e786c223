// The resonator step compiled once per instruction set, and the choice among
// them. Each instruction set gets its own function with a target attribute, so
// the binary still runs on any x86-64 CPU: the wider code is only reached after
// the CPU has been asked whether it has those instructions.
#include <atomic>

#include "render_path.h"
#include "resonator_lanes.h"
#include "voice_lanes.h"

namespace velto::kernel {
namespace {

void advanceBaseline(ModalStruckState& state, const LaneChunk& chunk) { advanceResonatorLanes<4>(state, chunk); }

#if defined(__x86_64__)
#define VELTO_KERNEL_X86_PATHS 1

__attribute__((target("avx2"))) void advanceAvx2(ModalStruckState& state, const LaneChunk& chunk) {
    advanceResonatorLanes<8>(state, chunk);
}

__attribute__((target("avx512f"))) void advanceAvx512(ModalStruckState& state, const LaneChunk& chunk) {
    advanceResonatorLanes<16>(state, chunk);
}

bool cpuHas(RenderPath path) {
    __builtin_cpu_init();
    switch (path) {
        case RenderPath::Avx2: return __builtin_cpu_supports("avx2");
        case RenderPath::Avx512: return __builtin_cpu_supports("avx512f");
        default: return true;
    }
}

bool cpuHasModernAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi2");
}
#else
bool cpuHas(RenderPath path) { return path == RenderPath::Scalar || path == RenderPath::Baseline; }
bool cpuHasModernAvx512() { return false; }
#endif

ResonatorKernel resonatorKernelFor(RenderPath path) {
    switch (path) {
#if defined(VELTO_KERNEL_X86_PATHS)
        case RenderPath::Avx2: return advanceAvx2;
        case RenderPath::Avx512: return advanceAvx512;
#endif
        default: return advanceBaseline;
    }
}

// Chosen when the module loads, so no render call ever pays for the CPU query
// or a first-use guard.
std::atomic<RenderPath> activePath{preferredRenderPath()};

}  // namespace

const char* renderPathName(RenderPath path) {
    switch (path) {
        case RenderPath::Scalar: return "scalar";
        case RenderPath::Baseline: return "baseline";
        case RenderPath::Avx2: return "avx2";
        case RenderPath::Avx512: return "avx512";
    }
    return "unknown";
}

bool renderPathSupported(RenderPath path) { return cpuHas(path); }

// 12 voices fill 24 lanes: three 8-lane vectors or two 16-lane ones. Measured
// on a Sapphire Rapids machine, 16 lanes render the music box (8 modes) about a
// fifth faster and the kalimba (4 modes) as fast as 8 lanes. CPUs from before
// Ice Lake lower their clock for 512-bit work, which eats that gain, so
// AVX-512 is preferred only with the later extensions that mark those newer
// cores (VBMI2, also on AMD's Zen 4).
RenderPath preferredRenderPath() {
    if (cpuHas(RenderPath::Avx512) && cpuHasModernAvx512()) return RenderPath::Avx512;
    return cpuHas(RenderPath::Avx2) ? RenderPath::Avx2 : RenderPath::Baseline;
}

RenderPath activeRenderPath() { return activePath.load(std::memory_order_relaxed); }

bool selectRenderPath(RenderPath path) {
    if (!renderPathSupported(path)) return false;
    activePath.store(path, std::memory_order_relaxed);
    return true;
}

void renderVoiceFrames(KernelState& state, float* left, float* right, int first, int end) {
    const RenderPath path = activeRenderPath();
    if (path == RenderPath::Scalar || !lanesCanRender(state.modal)) {
        renderStretchScalar(state, left, right, first, end);
    } else {
        renderStretchInLanes(state, left, right, first, end, resonatorKernelFor(path));
    }
}

}  // namespace velto::kernel
