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

// Advances every resonator of the chunk's lanes by its frames. Instantiated in
// functions compiled for a given instruction set, into which it is inlined.
template <int WIDTH>
[[gnu::always_inline]] inline void advanceResonatorLanes(ModalStruckState& state, const LaneChunk& chunk) {
    using V = typename LaneVector<WIDTH>::type;
    const auto lanes = [](const float* row) -> const V& { return *reinterpret_cast<const V*>(row); };
    const auto lanesOut = [](float* row) -> V& { return *reinterpret_cast<V*>(row); };
    alignas(64) static const float zeros[RESONATOR_LANES] = {};
    const int vectors = (chunk.lanes + WIDTH - 1) / WIDTH;
    float* re = state.modeRe.data();
    float* im = state.modeIm.data();
    const float* cosine = state.modeCos.data();
    const float* sine = state.modeSin.data();
    const float* modeGain = state.modeGain.data();
    for (int t = 0; t < chunk.frames; ++t) {
        const float* strike = chunk.strike ? chunk.strike + t * RESONATOR_LANES : zeros;
        const float* gain = chunk.gain ? chunk.gain + t * RESONATOR_LANES : chunk.steadyGain;
        float* out = chunk.contribution + t * RESONATOR_LANES;
        for (int j = 0; j < vectors; ++j) {
            const int lane = j * WIDTH;
            const V w = lanes(strike + lane);
            V sum = {};
            for (int m = 0; m < chunk.modes; ++m) {
                const int i = m * RESONATOR_LANES + lane;
                const V x = w + lanes(re + i);
                const V c = lanes(cosine + i);
                const V s = lanes(sine + i);
                const V oldIm = lanes(im + i);
                const V newIm = oldIm * c + s * x;
                lanesOut(re + i) = c * x - s * oldIm;
                lanesOut(im + i) = newIm;
                sum = sum + newIm * lanes(modeGain + i);
            }
            lanesOut(out + lane) = sum * lanes(gain + lane);
        }
    }
}

}  // namespace velto::kernel
