// The resonator step of the lane paths, written once for any vector width.
// Every lane holds one voice's channel and runs the scalar step's exact
// operations in the same order (add, then multiplies and a subtraction or
// addition, all in single precision, never fused), so each lane's channel sum
// equals the scalar path's bit for bit.
#pragma once

#include "modal_struck.h"

namespace velto::kernel {

// One stretch of frames prepared for the resonators, each row RESONATOR_LANES
// values wide.
struct LaneChunk {
    int frames;
    int lanes;                // lanes in use: both channels of every voice up to the highest sounding one
    int modes;                // the highest mode count among the sounding voices
    const float* strike;      // a row of excitation samples per frame, or null when no voice is struck
    const float* gain;        // a row of envelopes per frame, or null when every lane keeps `steadyGain`
    const float* steadyGain;  // one row
    float* contribution;      // out: a row of channel sums times envelope per frame
};

using ResonatorKernel = void (*)(ModalStruckState& state, const LaneChunk& chunk);

// WIDTH single-precision lanes; arithmetic on them works lane by lane. Rows
// start on a cache line and vectors at multiples of their width, so accesses
// through this type are aligned; it may alias the float rows.
template <int WIDTH>
struct LaneVector {
    typedef float type __attribute__((vector_size(WIDTH * sizeof(float)), may_alias));
};

// Advances the resonators of lanes [lane, lane + WIDTH) through one frame and
// writes their channel sums times the envelope. MODES is the chunk's mode count
// when it is known at compile time (the loop is then unrolled), else 0.
template <int WIDTH, int MODES>
[[gnu::always_inline]] inline void advanceFrame(ModalStruckState& state, int modes, int lane, const float* strike,
                                                const float* gain, float* out) {
    using V = typename LaneVector<WIDTH>::type;
    const auto lanes = [](const float* row) -> const V& { return *reinterpret_cast<const V*>(row); };
    const auto lanesOut = [](float* row) -> V& { return *reinterpret_cast<V*>(row); };
    const V w = lanes(strike + lane);
    V sum = {};
    const int count = MODES > 0 ? MODES : modes;
#pragma GCC unroll 16
    for (int m = 0; m < count; ++m) {
        const int i = m * RESONATOR_LANES + lane;
        const V x = w + lanes(state.modeRe.data() + i);
        const V c = lanes(state.modeCos.data() + i);
        const V s = lanes(state.modeSin.data() + i);
        const V oldIm = lanes(state.modeIm.data() + i);
        const V newIm = oldIm * c + s * x;
        lanesOut(state.modeRe.data() + i) = c * x - s * oldIm;
        lanesOut(state.modeIm.data() + i) = newIm;
        sum = sum + newIm * lanes(state.modeGain.data() + i);
    }
    lanesOut(out + lane) = sum * lanes(gain + lane);
}

template <int WIDTH, int MODES>
[[gnu::always_inline]] inline void advanceChunk(ModalStruckState& state, const LaneChunk& chunk) {
    alignas(64) static const float zeros[RESONATOR_LANES] = {};
    const int vectors = (chunk.lanes + WIDTH - 1) / WIDTH;
    for (int t = 0; t < chunk.frames; ++t) {
        const float* strike = chunk.strike ? chunk.strike + t * RESONATOR_LANES : zeros;
        const float* gain = chunk.gain ? chunk.gain + t * RESONATOR_LANES : chunk.steadyGain;
        float* out = chunk.contribution + t * RESONATOR_LANES;
        for (int j = 0; j < vectors; ++j) advanceFrame<WIDTH, MODES>(state, chunk.modes, j * WIDTH, strike, gain, out);
    }
}

// Advances every resonator of the chunk's lanes by its frames. Instantiated in
// functions compiled for a given instruction set, into which it is inlined.
// The two recipes have 4 and 8 modes; those counts get unrolled loops.
template <int WIDTH>
[[gnu::always_inline]] inline void advanceResonatorLanes(ModalStruckState& state, const LaneChunk& chunk) {
    switch (chunk.modes) {
        case 4: advanceChunk<WIDTH, 4>(state, chunk); break;
        case 8: advanceChunk<WIDTH, 8>(state, chunk); break;
        default: advanceChunk<WIDTH, 0>(state, chunk); break;
    }
}

}  // namespace velto::kernel
