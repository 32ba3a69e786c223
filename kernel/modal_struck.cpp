#include "modal_struck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "kernel_math.h"
#include "panic.h"

namespace velto::kernel {
namespace {

static_assert(std::is_trivially_copyable_v<ModalStruckState>, "the engine state is cleared with memset");

constexpr std::array<double, MODAL_STRUCK_PARAM_COUNT> INIT_PARAMS = {
    0.15, 0.6, 0.1, 1, 1, 1, 0.5, 0.5, 0.8, 2, 0, 600, 9600, 2654435769.0, 3, 14, 0.03, 8};

constexpr uint32_t NOISE_NOTE_MULTIPLIER = 2654435761u;

// Stored range of every quantised parameter; the lower bound of 12 and 15 is the
// current value of their partner, filled in by storedRange.
struct Range {
    double lo;
    double hi;
};

Range storedRange(const ModalStruckState& state, int index) {
    switch (index) {
        case 3:
        case 4: return {0.001, 60};
        case 5: return {0.001, 32};
        case 7: return {0, 60};
        case 9:
        case 16: return {0, 4};
        case 10: return {-1, 1};
        case 11: return {1, 24000};
        case 12: return {state.params[11], 24000};
        case 14: return {0.1, 100};
        case 15: return {state.params[14], 100};
        case 17: return {0.01, 60};
        default: return {0, 1};  // 0, 1, 2, 6, 8
    }
}

// Strike hardness with the velocity coupling, for the given velocity.
double strikeHardness(const ModalStruckState& state, double velocity) {
    const auto& p = state.params;
    return clampTo(p[1] + (velocity - 0.7) * p[10], 0, 1);
}

// Single-precision resonator step: add the excitation to the real part, rotate
// and shrink by rho*e^(i*theta), and return the heard imaginary part times gain.
inline float resonate(ModalStruckState& state, int i, float w) {
    const float x = w + state.modeRe[i];
    const float c = state.modeCos[i];
    const float s = state.modeSin[i];
    const float im = state.modeIm[i];
    const float re2 = c * x - s * im;
    const float im2 = im * c + s * x;
    state.modeRe[i] = re2;
    state.modeIm[i] = im2;
    return im2 * state.modeGain[i];
}

void startMode(ModalStruckState& state, int v, int entry, int recipe, int mode, int modeCount, double sizeFactor) {
    const auto& p = state.params;
    const double sr = state.sampleRate;
    const int recipeMode = recipe * MODAL_STRUCK_MAX_MODES + mode;
    const double rho = std::exp(sizeFactor * p[4] * (-p[3] * state.recipeModeDecay[recipeMode]) / sr);
    const double spread = p[6] * 0.0015 * (mode + 1) / modeCount;
    for (int k = 0; k < 2; ++k) {
        const int i = resonatorIndex(v, mode, k);
        const double d = (k == 0) ? -spread : spread;
        const double theta = (1 + d) * state.noteFrequency[entry] * state.recipeModeRatio[recipeMode] / sr * PI2;
        state.modeCos[i] = static_cast<float>(rho * std::cos(theta));
        state.modeSin[i] = static_cast<float>(rho * std::sin(theta));
        state.modeGain[i] =
            static_cast<float>(static_cast<double>(state.noteModeGain[entry * MODAL_STRUCK_MAX_MODES + mode]) *
                               state.recipeModeAmp[recipeMode]);
    }
}

// A mode beyond the recipe's count is silent and, with zero coefficients, its
// resonator stays at rest however it is driven.
void silenceMode(ModalStruckState& state, int v, int mode) {
    for (int k = 0; k < 2; ++k) {
        const int i = resonatorIndex(v, mode, k);
        state.modeGain[i] = 0;
        state.modeCos[i] = 0;
        state.modeSin[i] = 0;
    }
}

// The release is a straight line from full gain down to 1 / releaseLength of
// it. The ratio is taken in double and rounded once, so the first frame of the
// release carries the full voice gain exactly.
float releaseGain(const ModalStruckState& state, int v) {
    return static_cast<float>(static_cast<double>(state.voiceGain[v]) * state.releaseRemaining[v] /
                              state.releaseLength[v]);
}

}  // namespace

void initModalStruckState(ModalStruckState& state, double sampleRate) {
    std::memset(&state, 0, sizeof state);
    state.sampleRate = (sampleRate > 0) ? static_cast<double>(static_cast<float>(sampleRate)) : 48000.0;
    state.params = INIT_PARAMS;
    state.voiceLimit = 10;
    state.noteCounter = 1;
    state.voiceNote.fill(-1);
    state.noiseState.fill(1);
    state.noteMidi.fill(-1);
    state.strikePulseScale = 48000.0 / state.sampleRate;
    state.strikeNoiseScale = std::sqrt(state.strikePulseScale);
}

void setModalStruckV2Param(ModalStruckState& state, int index, double value) {
    if (index < 0 || index >= MODAL_STRUCK_PARAM_COUNT) return;
    if (index == MODAL_STRUCK_PARAM_NOISE_SEED) {
        const uint32_t seed = wrapToUint32(value);
        state.params[index] = (seed == 0) ? 1.0 : static_cast<double>(seed);
        return;
    }
    const Range range = storedRange(state, index);
    state.params[index] = clampTo(quantise(value), range.lo, range.hi);
    if (index == 0 || index == MODAL_STRUCK_PARAM_SIZE) state.tablesDirty = 1;
}

void resetModalStruckVoice(ModalStruckState& state, int voice) {
    checkIndex(voice, MODAL_STRUCK_MAX_VOICES);
    state.voiceNote[voice] = -1;
    state.voiceActive[voice] = 0;
    state.releaseRemaining[voice] = 0;
    for (int m = 0; m < MODAL_STRUCK_MAX_MODES; ++m) {
        for (int k = 0; k < 2; ++k) {
            state.modeRe[resonatorIndex(voice, m, k)] = 0;
            state.modeIm[resonatorIndex(voice, m, k)] = 0;
        }
    }
}

void startModalStruckVoice(ModalStruckState& state, int v, int entry, double value, uint32_t stamp) {
    checkIndex(v, MODAL_STRUCK_MAX_VOICES);
    checkIndex(entry, MODAL_STRUCK_MAX_NOTES);
    const auto& p = state.params;
    const double sr = state.sampleRate;
    const int note = state.noteMidi[entry];
    const int recipe = state.noteRecipe[entry];
    checkIndex(recipe, MODAL_STRUCK_MAX_RECIPES);

    state.voiceNote[v] = note;
    state.voiceActive[v] = 1;
    state.voiceStamp[v] = static_cast<int32_t>(stamp);
    state.voiceAge[v] = 0;

    state.voiceVelocity[v] = static_cast<float>(clampTo(value, 0, 1));
    const double vel = state.voiceVelocity[v];
    state.voiceGain[v] =
        static_cast<float>(std::pow(vel, p[9]) * p[16] * state.recipeGain[recipe] * state.noteGain[entry]);

    state.releaseLength[v] = std::max(1, saturateToInt32(std::floor(sr * p[7])));
    state.releaseRemaining[v] = 0;

    uint32_t seed = static_cast<uint32_t>(p[13]) ^ (static_cast<uint32_t>(note + 1) * NOISE_NOTE_MULTIPLIER) ^ stamp;
    state.noiseState[v] = (seed == 0) ? 1u : seed;
    state.noiseFiltered[v] = 0;

    // A harder strike is shorter; never longer than the softest one, never empty.
    const double u = clampTo(p[1] + p[10] * (vel - 0.7), 0, 1);
    const double softest = std::floor(sr * p[15] / 1000);
    const double shaped = std::floor(sr * (p[15] - u * (p[15] - p[14])) / 1000);
    const int32_t length = std::max(1, saturateToInt32(std::min(softest, shaped)));
    state.exciteRemaining[v] = length;
    state.exciteLength[v] = length;

    const int modeCount = std::clamp(state.recipeModeCount[recipe], 0, MODAL_STRUCK_MAX_MODES);
    const double sizeFactor = std::pow(1 / p[5], 0.2);
    for (int m = 0; m < MODAL_STRUCK_MAX_MODES; ++m) {
        for (int k = 0; k < 2; ++k) {
            const int i = resonatorIndex(v, m, k);
            state.modeRe[i] = 0;
            state.modeIm[i] = 0;
        }
        if (m < modeCount) {
            startMode(state, v, entry, recipe, m, modeCount, sizeFactor);
        } else {
            silenceMode(state, v, m);
        }
    }
    state.voiceModeCount[v] = modeCount;
}

double noiseFilterCoefficient(const ModalStruckState& state, int v) {
    const auto& p = state.params;
    const double u = strikeHardness(state, state.voiceVelocity[v]);
    return std::exp(-PI2 * (p[11] + u * (p[12] - p[11])) / state.sampleRate);
}

// A Hann window over the strike that starts at 0.
double strikeWindow(const ModalStruckState& state, int v) {
    const double remaining = state.exciteRemaining[v];
    const double length = state.exciteLength[v];
    return 0.5 - 0.5 * std::cos((1 - remaining / length) * PI2);
}

// One sample of the strike: the window over a blend of a constant pulse and
// low-pass filtered xorshift noise, each part scaled for the rate.
float nextStrikeSample(ModalStruckState& state, int v, double a, double window) {
    if (state.exciteRemaining[v] < 1) return 0.0f;
    const auto& p = state.params;

    uint32_t x = state.noiseState[v];
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state.noiseState[v] = x;
    const double white = x / 4294967296.0 * 2 - 1;

    state.noiseFiltered[v] = static_cast<float>(a * state.noiseFiltered[v] + (1 - a) * white);
    const double pulse = (1 - p[2]) * 0.8 * state.strikePulseScale;
    const float w = static_cast<float>(window * (pulse + p[2] * state.noiseFiltered[v] * 0.8 * state.strikeNoiseScale));
    state.exciteRemaining[v] -= 1;
    return w;
}

VoiceFrameEnd finishVoiceFrame(ModalStruckState& state, int v) {
    VoiceFrameEnd end{state.voiceGain[v], false};
    bool releaseEnded = false;
    if (state.releaseRemaining[v] >= 1) {
        end.gain = releaseGain(state, v);
        state.releaseRemaining[v] -= 1;
        releaseEnded = state.releaseRemaining[v] == 0;
    }
    if (state.voiceAge[v] < INT32_MAX) state.voiceAge[v] += 1;
    const bool held = state.releaseRemaining[v] == 0;
    end.lifeEnded = releaseEnded || voiceOutlived(state, state.voiceAge[v], held);
    return end;
}

bool voiceOutlived(const ModalStruckState& state, double age, bool held) {
    const double sr = state.sampleRate;
    return age > sr * 60 || (held && age > sr * state.params[MODAL_STRUCK_PARAM_TAIL_SECONDS]);
}

StereoSample advanceModalStruckVoice(ModalStruckState& state, int v) {
    const float w = (state.exciteRemaining[v] >= 1)
                        ? nextStrikeSample(state, v, noiseFilterCoefficient(state, v), strikeWindow(state, v))
                        : 0.0f;

    float left = 0;
    float right = 0;
    for (int m = 0; m < state.voiceModeCount[v]; ++m) {
        left = left + resonate(state, resonatorIndex(v, m, 0), w);
        right = right + resonate(state, resonatorIndex(v, m, 1), w);
    }

    const VoiceFrameEnd end = finishVoiceFrame(state, v);
    const StereoSample out{left * end.gain, right * end.gain};
    if (end.lifeEnded) resetModalStruckVoice(state, v);
    return out;
}

}  // namespace velto::kernel
