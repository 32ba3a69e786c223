// The modal struck engine: up to 12 voices, each a bank of exponentially decaying
// sinusoidal modes per output channel (complex one-pole resonators), struck by a
// short raised-cosine pulse blended with low-pass filtered noise.
#pragma once

#include <array>
#include <cstdint>

#include "kernel_math.h"

namespace velto::kernel {

inline constexpr int MODAL_STRUCK_MAX_VOICES = 12;
inline constexpr int MODAL_STRUCK_MAX_MODES = 16;
inline constexpr int MODAL_STRUCK_MAX_RECIPES = 8;
inline constexpr int MODAL_STRUCK_MAX_NOTES = 128;
inline constexpr double MODAL_STRUCK_VALUE_SCALE = 100000.0;
inline constexpr int MODAL_STRUCK_PARAM_COUNT = 18;
inline constexpr double PI2 = 6.283185307179586;

// Index 0 is a reserved slot: it acts nowhere but marks the tables dirty.
inline constexpr int MODAL_STRUCK_PARAM_HARDNESS = 1;
inline constexpr int MODAL_STRUCK_PARAM_NOISE = 2;
inline constexpr int MODAL_STRUCK_PARAM_DECAY_SCALE = 3;
inline constexpr int MODAL_STRUCK_PARAM_DAMPING = 4;
inline constexpr int MODAL_STRUCK_PARAM_SIZE = 5;
inline constexpr int MODAL_STRUCK_PARAM_STEREO_WIDTH = 6;
inline constexpr int MODAL_STRUCK_PARAM_RELEASE = 7;
inline constexpr int MODAL_STRUCK_PARAM_MASTER = 8;
inline constexpr int MODAL_STRUCK_PARAM_VELOCITY_GAIN_EXPONENT = 9;
inline constexpr int MODAL_STRUCK_PARAM_VELOCITY_HARDNESS_COUPLING = 10;
inline constexpr int MODAL_STRUCK_PARAM_NOISE_CUTOFF_MIN_HZ = 11;
inline constexpr int MODAL_STRUCK_PARAM_NOISE_CUTOFF_MAX_HZ = 12;
inline constexpr int MODAL_STRUCK_PARAM_NOISE_SEED = 13;
inline constexpr int MODAL_STRUCK_PARAM_EXCITE_MIN_MS = 14;
inline constexpr int MODAL_STRUCK_PARAM_EXCITE_MAX_MS = 15;
inline constexpr int MODAL_STRUCK_PARAM_BASE_GAIN = 16;
inline constexpr int MODAL_STRUCK_PARAM_TAIL_SECONDS = 17;

// Resonators are laid out in lanes: one row per mode, and in each row the two
// channels of every voice side by side (voice 0 left, voice 0 right, voice 1
// left, ...). One vector instruction then advances the same mode of several
// voices, each lane keeping its own voice's order of modes. The row is padded
// to 32 lanes so that 4-, 8- and 16-lane vectors all tile it.
inline constexpr int RESONATOR_LANES = 32;
static_assert(RESONATOR_LANES >= MODAL_STRUCK_MAX_VOICES * 2, "a row holds both channels of every voice");
inline constexpr int MODAL_STRUCK_RESONATORS = MODAL_STRUCK_MAX_MODES * RESONATOR_LANES;
inline constexpr int MODAL_STRUCK_RECIPE_MODES = MODAL_STRUCK_MAX_RECIPES * MODAL_STRUCK_MAX_MODES;
inline constexpr int MODAL_STRUCK_NOTE_MODES = MODAL_STRUCK_MAX_NOTES * MODAL_STRUCK_MAX_MODES;

// The lane of one voice's channel (0 left, 1 right) within a mode row.
constexpr int resonatorLane(int voice, int channel) { return voice * 2 + channel; }

constexpr int resonatorIndex(int voice, int mode, int channel) {
    return mode * RESONATOR_LANES + resonatorLane(voice, channel);
}

// Parameter and table values live on a grid of 1/100000 (halves round up).
inline double quantise(double x) { return roundHalfUp(x * MODAL_STRUCK_VALUE_SCALE) / MODAL_STRUCK_VALUE_SCALE; }

template <typename T, int N>
using Column = std::array<T, N>;
// Resonator columns start on a cache line, so every vector load is aligned.
template <typename T>
struct alignas(64) ResonatorColumn : Column<T, MODAL_STRUCK_RESONATORS> {};
using VoiceI32 = Column<int32_t, MODAL_STRUCK_MAX_VOICES>;
using VoiceF32 = Column<float, MODAL_STRUCK_MAX_VOICES>;

// One engine per kernel instance. Every array has its fixed length, so starting,
// advancing and resetting voices never allocates. Fields marked f32 are computed
// in double and rounded when stored; the resonator update itself is single
// precision.
struct ModalStruckState {
    VoiceI32 voiceActive;
    VoiceI32 voiceStamp;
    ResonatorColumn<float> modeGain;
    ResonatorColumn<float> modeCos;
    uint32_t tablesDirty;
    VoiceI32 exciteRemaining;
    VoiceI32 exciteLength;
    VoiceI32 voiceAge;
    VoiceF32 voiceGain;
    ResonatorColumn<float> modeIm;
    uint32_t noteCounter;
    VoiceF32 noiseFiltered;
    VoiceI32 voiceNote;
    int32_t noteEntryCount;
    Column<float, MODAL_STRUCK_MAX_NOTES> noteFrequency;
    Column<float, MODAL_STRUCK_MAX_NOTES> noteGain;
    Column<int32_t, MODAL_STRUCK_MAX_NOTES> noteMidi;
    Column<int32_t, MODAL_STRUCK_MAX_NOTES> noteRecipe;
    Column<float, MODAL_STRUCK_NOTE_MODES> noteModeGain;
    Column<double, MODAL_STRUCK_PARAM_COUNT> params;
    ResonatorColumn<float> modeRe;
    Column<float, MODAL_STRUCK_RECIPE_MODES> recipeModeAmp;
    int32_t recipeCount;
    Column<float, MODAL_STRUCK_RECIPE_MODES> recipeModeDecay;
    Column<float, MODAL_STRUCK_MAX_RECIPES> recipeGain;
    Column<int32_t, MODAL_STRUCK_MAX_RECIPES> recipeModeCount;
    Column<float, MODAL_STRUCK_RECIPE_MODES> recipeModeRatio;
    VoiceI32 releaseLength;
    VoiceI32 releaseRemaining;
    Column<uint32_t, MODAL_STRUCK_MAX_VOICES> noiseState;
    ResonatorColumn<float> modeSin;
    double sampleRate;
    VoiceF32 voiceVelocity;
    int32_t voiceLimit;
    // Modes the voice was started with. Modes beyond it have gain 0 and zero
    // coefficients, so skipping their resonators or computing them gives the
    // same output.
    VoiceI32 voiceModeCount;
    // Strike scales that keep the loudness independent of the sample rate: the
    // pulse feeds the resonators once per frame, so its sum grows with the rate,
    // and the filtered noise's sum roughly with the rate's square root.
    // 48000 / sampleRate and its square root; both exactly 1 at 48000 Hz.
    double strikePulseScale;
    double strikeNoiseScale;
};

// Rewrites every field of `state` as a fresh engine at `sampleRate` (in place, so
// no 20 KB record is built on the stack).
void initModalStruckState(ModalStruckState& state, double sampleRate);

// Stores one parameter, quantised to 1/100000 and clamped to its range; index 13
// (the noise seed) is stored as a nonzero unsigned 32-bit word instead.
void setModalStruckV2Param(ModalStruckState& state, int index, double value);

// Silences and frees one voice.
void resetModalStruckVoice(ModalStruckState& state, int voice);

// Starts `voice` for note entry `entry` with the note-on value `value` and the
// start stamp `stamp` (the note counter before this note-on advanced it).
void startModalStruckVoice(ModalStruckState& state, int voice, int entry, double value, uint32_t stamp);

struct StereoSample {
    float left;
    float right;
};

// Advances an active voice by one frame and returns its contribution; frees the
// voice when its lifetime is over (after the contribution was taken). This is
// the scalar reference of the frame loop: one voice, mode and channel at a time.
StereoSample advanceModalStruckVoice(ModalStruckState& state, int voice);

// The parts of a voice's frame that do not depend on its resonators, for frame
// loops that advance the resonators of many voices together.

// The coefficient of the voice's noise filter with the current parameters. It
// stays the same for every frame until a parameter changes.
double noiseFilterCoefficient(const ModalStruckState& state, int voice);

// The strike window of the voice's coming frame. It depends only on how far
// the strike has come, so voices struck together share it.
double strikeWindow(const ModalStruckState& state, int voice);

// The voice's excitation sample for this frame, given its noise coefficient
// and strike window: 0 once its strike is over.
float nextStrikeSample(ModalStruckState& state, int voice, double noiseCoefficient, double window);

struct VoiceFrameEnd {
    float gain;      // the envelope of this frame
    bool lifeEnded;  // the voice must be freed after this frame's contribution
};

// The envelope of this frame and the bookkeeping after it: release countdown,
// age, lifetime. Does not free the voice.
VoiceFrameEnd finishVoiceFrame(ModalStruckState& state, int voice);

// Whether a voice of `age` frames has outlived its time: a minute at most, and
// while `held` (no release running) its tail.
bool voiceOutlived(const ModalStruckState& state, double age, bool held);

}  // namespace velto::kernel
