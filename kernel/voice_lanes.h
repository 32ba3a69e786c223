// The frame loops of the processor: the scalar reference, and the lane loop
// that gathers every voice's strike and envelope for a chunk of frames, hands
// the resonators to a vector kernel and mixes the voices in voice order.
#pragma once

#include "kalimba_processor.h"
#include "resonator_lanes.h"

namespace velto::kernel {

// Renders frames [first, end) of both planes with the scalar reference loop.
void renderStretchScalar(KernelState& state, float* left, float* right, int first, int end);

// Whether the lane loop reproduces the scalar loop for this state: it does
// unless a voice beyond the voice limit is still marked as sounding (the scalar
// loop leaves such a voice untouched).
bool lanesCanRender(const ModalStruckState& state);

// Renders frames [first, end) with the lane loop and the given resonator step.
void renderStretchInLanes(KernelState& state, float* left, float* right, int first, int end, ResonatorKernel advance);

}  // namespace velto::kernel
