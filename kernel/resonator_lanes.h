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

// One resonator step on every lane: add the excitation to the real part, then
// rotate and shrink by rho*e^(i*theta), both parts from the old values.
template <typename V>
[[gnu::always_inline]] inline void resonatorStep(const V& w, V& re, V& im, const V& c, const V& s) {
    const V x = w + re;
    const V newIm = im * c + s * x;
    re = c * x - s * im;
    im = newIm;
}

template <int WIDTH>
[[gnu::always_inline]] inline const typename LaneVector<WIDTH>::type& lanesAt(const float* row) {
    return *reinterpret_cast<const typename LaneVector<WIDTH>::type*>(row);
}

template <int WIDTH>
[[gnu::always_inline]] inline typename LaneVector<WIDTH>::type& lanesAt(float* row) {
    return *reinterpret_cast<typename LaneVector<WIDTH>::type*>(row);
}

struct ChunkRow {
    const float* strike;
    const float* gain;
    float* contribution;
};

// The rows of frame t; a chunk without strikes reads a row of zeros.
inline ChunkRow chunkRow(const LaneChunk& chunk, int t) {
    alignas(64) static const float zeros[RESONATOR_LANES] = {};
    return {chunk.strike ? chunk.strike + t * RESONATOR_LANES : zeros,
            chunk.gain ? chunk.gain + t * RESONATOR_LANES : chunk.steadyGain, chunk.contribution + t * RESONATOR_LANES};
}

// For a mode count known at compile time: each vector of lanes runs through all
// frames of the chunk with its resonators held in registers, so a resonator's
// state goes from one frame to the next without a trip through memory.
template <int WIDTH, int MODES>
[[gnu::always_inline]] inline void advanceChunkHeld(ModalStruckState& state, const LaneChunk& chunk) {
    using V = typename LaneVector<WIDTH>::type;
    const int vectors = (chunk.lanes + WIDTH - 1) / WIDTH;
    for (int lane = 0; lane < vectors * WIDTH; lane += WIDTH) {
        V re[MODES], im[MODES], c[MODES], s[MODES], g[MODES];
        for (int m = 0; m < MODES; ++m) {
            const int i = m * RESONATOR_LANES + lane;
            re[m] = lanesAt<WIDTH>(state.modeRe.data() + i);
            im[m] = lanesAt<WIDTH>(state.modeIm.data() + i);
            c[m] = lanesAt<WIDTH>(state.modeCos.data() + i);
            s[m] = lanesAt<WIDTH>(state.modeSin.data() + i);
            g[m] = lanesAt<WIDTH>(state.modeGain.data() + i);
        }
        for (int t = 0; t < chunk.frames; ++t) {
            const ChunkRow row = chunkRow(chunk, t);
            const V w = lanesAt<WIDTH>(row.strike + lane);
            V sum = {};
            for (int m = 0; m < MODES; ++m) {
                resonatorStep(w, re[m], im[m], c[m], s[m]);
                sum = sum + im[m] * g[m];
            }
            lanesAt<WIDTH>(row.contribution + lane) = sum * lanesAt<WIDTH>(row.gain + lane);
        }
        for (int m = 0; m < MODES; ++m) {
            lanesAt<WIDTH>(state.modeRe.data() + m * RESONATOR_LANES + lane) = re[m];
            lanesAt<WIDTH>(state.modeIm.data() + m * RESONATOR_LANES + lane) = im[m];
        }
    }
}

// Any other mode count: frame by frame, every resonator read from and written
// back to the state.
template <int WIDTH>
[[gnu::always_inline]] inline void advanceChunkInMemory(ModalStruckState& state, const LaneChunk& chunk) {
    using V = typename LaneVector<WIDTH>::type;
    const int vectors = (chunk.lanes + WIDTH - 1) / WIDTH;
    for (int t = 0; t < chunk.frames; ++t) {
        const ChunkRow row = chunkRow(chunk, t);
        for (int lane = 0; lane < vectors * WIDTH; lane += WIDTH) {
            const V w = lanesAt<WIDTH>(row.strike + lane);
            V sum = {};
            for (int m = 0; m < chunk.modes; ++m) {
                const int i = m * RESONATOR_LANES + lane;
                V& im = lanesAt<WIDTH>(state.modeIm.data() + i);
                resonatorStep(w, lanesAt<WIDTH>(state.modeRe.data() + i), im, lanesAt<WIDTH>(state.modeCos.data() + i),
                              lanesAt<WIDTH>(state.modeSin.data() + i));
                sum = sum + im * lanesAt<WIDTH>(state.modeGain.data() + i);
            }
            lanesAt<WIDTH>(row.contribution + lane) = sum * lanesAt<WIDTH>(row.gain + lane);
        }
    }
}

// Advances every resonator of the chunk's lanes by its frames. Instantiated in
// functions compiled for a given instruction set, into which it is inlined.
// The two recipes have 4 and 8 modes; those counts keep their state in
// registers.
template <int WIDTH>
[[gnu::always_inline]] inline void advanceResonatorLanes(ModalStruckState& state, const LaneChunk& chunk) {
    switch (chunk.modes) {
        case 4: advanceChunkHeld<WIDTH, 4>(state, chunk); break;
        case 8: advanceChunkHeld<WIDTH, 8>(state, chunk); break;
        default: advanceChunkInMemory<WIDTH>(state, chunk); break;
    }
}

}  // namespace velto::kernel
