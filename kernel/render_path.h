// The render paths of the frame loop. The scalar path advances one voice, mode
// and channel at a time and is the reference; the lane paths advance the same
// mode of several voices with one vector instruction and produce the same
// samples bit for bit. The best path this CPU supports is chosen once, on first
// use; tests and benchmarks may force another one.
#pragma once

namespace velto::kernel {

struct KernelState;

enum class RenderPath {
    Scalar,    // the reference loop
    Baseline,  // 4-lane vectors every x86-64 CPU has (SSE2)
    Avx2,      // 8-lane vectors
    Avx512,    // 16-lane vectors
};

inline constexpr RenderPath ALL_RENDER_PATHS[] = {RenderPath::Scalar, RenderPath::Baseline, RenderPath::Avx2,
                                                  RenderPath::Avx512};

const char* renderPathName(RenderPath path);

// Whether this build and this CPU can run the path.
bool renderPathSupported(RenderPath path);

// The path chosen for this CPU when nothing is forced.
RenderPath preferredRenderPath();

// The path every kernel instance renders with.
RenderPath activeRenderPath();

// Makes every kernel instance render with `path`; false (and no change) when
// the path is not supported here. Not for use while an instance renders.
bool selectRenderPath(RenderPath path);

// Renders frames [first, end) of both planes with the active render path.
void renderVoiceFrames(KernelState& state, float* left, float* right, int first, int end);

}  // namespace velto::kernel
