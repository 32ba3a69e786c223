// The scalar reference loop and the lane loop of the processor.
#include "voice_lanes.h"

#include <algorithm>
#include <cstdint>

namespace velto::kernel {
namespace {

// Frames handled together by the lane loop: small enough that the strike,
// envelope and contribution rows stay in the first-level cache.
constexpr int LANE_CHUNK = 32;

using LaneRow = float[RESONATOR_LANES];

struct alignas(64) ChunkRows {
    LaneRow strike[LANE_CHUNK];
    LaneRow gain[LANE_CHUNK];
    LaneRow steadyGain;
    LaneRow contribution[LANE_CHUNK];
};

int voiceCount(const ModalStruckState& m) { return std::min(MODAL_STRUCK_MAX_VOICES, m.voiceLimit); }

bool sounding(const ModalStruckState& m, int v) { return m.voiceActive[v] == 1; }

void setVoiceLanes(LaneRow row, int v, float value) {
    row[resonatorLane(v, 0)] = value;
    row[resonatorLane(v, 1)] = value;
}

// A held voice keeps its full gain for the whole chunk when its lifetime
// cannot end inside it; only its age moves.
bool steadyThroughChunk(const ModalStruckState& m, int v, int frames) {
    if (m.releaseRemaining[v] != 0) return false;
    if (m.voiceAge[v] > INT32_MAX - frames) return false;
    return !voiceOutlived(m, static_cast<double>(m.voiceAge[v]) + frames, true);
}

struct ChunkPlan {
    int voicesUsed = 0;
    int modes = 0;
    bool struck = false;   // some voice's strike goes on: strike rows per frame
    bool varying = false;  // some voice's envelope changes: envelope rows per frame
    bool strikes[MODAL_STRUCK_MAX_VOICES] = {};
    bool walksEnvelope[MODAL_STRUCK_MAX_VOICES] = {};
};

// Settles the steady envelopes at once and lists the strikes and envelopes to
// walk frame by frame.
ChunkPlan planChunk(ModalStruckState& m, int frames, ChunkRows& rows) {
    ChunkPlan plan;
    std::fill(std::begin(rows.steadyGain), std::end(rows.steadyGain), 0.0f);
    for (int v = 0; v < voiceCount(m); ++v) {
        if (!sounding(m, v)) continue;
        plan.voicesUsed = v + 1;
        plan.modes = std::max(plan.modes, m.voiceModeCount[v]);
        plan.strikes[v] = m.exciteRemaining[v] >= 1;
        plan.struck = plan.struck || plan.strikes[v];
        if (steadyThroughChunk(m, v, frames)) {
            setVoiceLanes(rows.steadyGain, v, m.voiceGain[v]);
            m.voiceAge[v] += frames;
        } else {
            plan.walksEnvelope[v] = true;
            plan.varying = true;
        }
    }
    return plan;
}

// The strike window of the last voice asked for, reused by the next voice
// when both strikes have come equally far (voices struck together).
class SharedStrikeWindow {
public:
    double of(const ModalStruckState& m, int v) {
        if (m.exciteRemaining[v] != remaining_ || m.exciteLength[v] != length_) {
            remaining_ = m.exciteRemaining[v];
            length_ = m.exciteLength[v];
            window_ = strikeWindow(m, v);
        }
        return window_;
    }

private:
    int32_t remaining_ = 0;  // no strike has 0 frames to go
    int32_t length_ = 0;
    double window_ = 0;
};

// Fills the envelope rows of the voices whose envelope changes inside the
// chunk and notes the frame in which a voice's life ended (its later envelopes
// stay 0; it is freed after the resonators ran).
void walkEnvelopes(ModalStruckState& m, int frames, const ChunkPlan& plan, ChunkRows& rows,
                   int (&lastFrame)[MODAL_STRUCK_MAX_VOICES]) {
    for (int t = 0; t < frames; ++t) {
        std::copy(std::begin(rows.steadyGain), std::end(rows.steadyGain), rows.gain[t]);
    }
    for (int t = 0; t < frames; ++t) {
        for (int v = 0; v < plan.voicesUsed; ++v) {
            if (!plan.walksEnvelope[v] || lastFrame[v] < t) continue;
            const VoiceFrameEnd end = finishVoiceFrame(m, v);
            setVoiceLanes(rows.gain[t], v, end.gain);
            if (end.lifeEnded) lastFrame[v] = t;
        }
    }
}

// Fills the strike rows frame by frame and voice by voice, so that the
// strikes of voices struck together run side by side. A strike depends on
// nothing the envelope changes, so the two are walked apart; a voice's strike
// stops with its life.
void walkStrikes(ModalStruckState& m, int frames, const ChunkPlan& plan, ChunkRows& rows,
                 const int (&lastFrame)[MODAL_STRUCK_MAX_VOICES]) {
    double noiseCoefficient[MODAL_STRUCK_MAX_VOICES] = {};
    for (int v = 0; v < plan.voicesUsed; ++v) {
        if (plan.strikes[v]) noiseCoefficient[v] = noiseFilterCoefficient(m, v);
    }
    for (int t = 0; t < frames; ++t) {
        std::fill(std::begin(rows.strike[t]), std::end(rows.strike[t]), 0.0f);
        SharedStrikeWindow window;
        for (int v = 0; v < plan.voicesUsed; ++v) {
            if (plan.strikes[v] && m.exciteRemaining[v] >= 1 && t <= lastFrame[v]) {
                setVoiceLanes(rows.strike[t], v, nextStrikeSample(m, v, noiseCoefficient[v], window.of(m, v)));
            }
        }
    }
}

// A voice's left and right lane, added as one pair.
typedef float ChannelPair __attribute__((vector_size(2 * sizeof(float)), may_alias));

// Adds the voices in voice order, as the scalar loop does. A voice that is not
// sounding contributes a zero, which leaves the sum as it is: a sum that starts
// at +0 can never become -0.
void mixChunk(KernelState& state, const ChunkRows& rows, int voicesUsed, int frames, float* left, float* right) {
    const double master = state.modal.params[MODAL_STRUCK_PARAM_MASTER];
    ChannelPair mix = {0, 0};
    for (int t = 0; t < frames; ++t) {
        const auto* pairs = reinterpret_cast<const ChannelPair*>(rows.contribution[t]);
        mix = ChannelPair{0, 0};
        for (int v = 0; v < voicesUsed; ++v) mix = mix + pairs[v];
        left[t] = static_cast<float>(master * mix[0]);
        right[t] = static_cast<float>(master * mix[1]);
    }
    // The frame sum stays readable as the scalar loop leaves it: the last frame's.
    state.mix[0] = mix[0];
    state.mix[1] = mix[1];
}

void renderChunk(KernelState& state, float* left, float* right, int frames, ResonatorKernel advance, ChunkRows& rows) {
    ModalStruckState& m = state.modal;
    const ChunkPlan plan = planChunk(m, frames, rows);
    int lastFrame[MODAL_STRUCK_MAX_VOICES];
    std::fill(std::begin(lastFrame), std::end(lastFrame), frames);
    if (plan.varying) walkEnvelopes(m, frames, plan, rows, lastFrame);
    if (plan.struck) walkStrikes(m, frames, plan, rows, lastFrame);

    const LaneChunk chunk{frames,
                          2 * plan.voicesUsed,
                          plan.modes,
                          plan.struck ? &rows.strike[0][0] : nullptr,
                          plan.varying ? &rows.gain[0][0] : nullptr,
                          rows.steadyGain,
                          &rows.contribution[0][0]};
    advance(m, chunk);
    for (int v = 0; v < plan.voicesUsed; ++v) {
        if (lastFrame[v] < frames) resetModalStruckVoice(m, v);
    }
    mixChunk(state, rows, plan.voicesUsed, frames, left, right);
}

}  // namespace

void renderStretchScalar(KernelState& state, float* left, float* right, int first, int end) {
    ModalStruckState& m = state.modal;
    for (int f = first; f < end; ++f) {
        state.mix[0] = 0;
        state.mix[1] = 0;
        const int limit = m.voiceLimit;
        for (int v = 0; v < MODAL_STRUCK_MAX_VOICES && v < limit; ++v) {
            if (!sounding(m, v)) continue;
            const StereoSample s = advanceModalStruckVoice(m, v);
            state.mix[0] = state.mix[0] + s.left;
            state.mix[1] = state.mix[1] + s.right;
        }
        const double master = m.params[MODAL_STRUCK_PARAM_MASTER];
        left[f] = static_cast<float>(master * state.mix[0]);
        right[f] = static_cast<float>(master * state.mix[1]);
    }
}

bool lanesCanRender(const ModalStruckState& m) {
    for (int v = std::max(0, voiceCount(m)); v < MODAL_STRUCK_MAX_VOICES; ++v) {
        if (sounding(m, v)) return false;
    }
    return true;
}

void renderStretchInLanes(KernelState& state, float* left, float* right, int first, int end, ResonatorKernel advance) {
    ChunkRows rows;
    for (int f = first; f < end; f += LANE_CHUNK) {
        const int frames = std::min(LANE_CHUNK, end - f);
        renderChunk(state, left + f, right + f, frames, advance, rows);
    }
}

}  // namespace velto::kernel
