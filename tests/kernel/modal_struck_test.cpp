/*
 * Checks the modal struck engine beneath the kalimba processor. One part covers how
 * setModalStruckV2Param quantises, clamps and guards each parameter, and how initModalStruckState
 * picks its rate. The other covers how startModalStruckVoice and advanceModalStruckVoice carry a
 * voice through excitation, resonance, release and end of life. Voice tests run on a prepared
 * kernel state with built tables, optionally with the engine's own initial parameters in place of
 * the kernel's.
 */
#include <cmath>
#include <cstring>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

struct ParamCase {
    int index;
    double value;
    double stored;
};

// Values are rounded to five decimals (0.123456 becomes 0.12346) and clamped per index; for
// example index 3 lies within 0.001..60 and index 11 within 1..24000. Each case starts from a
// freshly initialised engine, so pair limits use the engine's initial partner values.
TEST(ModalStruckParams, StoresQuantisedAndClampedValues) {
    const ParamCase cases[] = {
        {1, 0.123456, 0.12346},
        {1, 5, 1},
        {2, -0.5, 0},
        {3, 0, 0.001},
        {3, 100, 60},
        {4, 60.5, 60},
        {5, 40, 32},
        {6, 1.000004, 1},
        {7, 61, 60},
        {8, 0.5000049, 0.5},
        {9, -1, 0},
        {10, -2, -1},
        {11, 0, 1},
        {11, 30000, 24000},
        {14, 0, 0.1},
        {16, 9, 4},
        {17, 0, 0.01},
        {0, 2, 1},
        // The upper end of a min/max pair never goes below the current minimum.
        {12, 100, 600},
        {15, 2, 3},
        // The seed is a nonzero 32-bit word taken from floor(value) modulo 2^32.
        {13, 0, 1},
        {13, 4294967297.0, 1},
        {13, 7.9, 7},
        {13, -1, 4294967295.0},
    };
    for (const ParamCase& c : cases) {
        ModalStruckState state;
        initModalStruckState(state, RATE);
        setModalStruckV2Param(state, c.index, c.value);
        EXPECT_DOUBLE_EQ(state.params[c.index], c.stored) << "index " << c.index << " value " << c.value;
    }
}

// Index -1 and index 18, one past the end of the vector, leave the state byte-identical. Of the
// valid indices, only 0 and SIZE mark the tables dirty.
TEST(ModalStruckParams, IndexOutsideTheVectorChangesNothingAndOnlyZeroAndSizeDirtyTheTables) {
    for (int index : {-1, 18}) {
        ModalStruckState state;
        initModalStruckState(state, RATE);
        ModalStruckState before = state;
        setModalStruckV2Param(state, index, 0.3);
        EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0) << index;
    }
    for (int index = 0; index < MODAL_STRUCK_PARAM_COUNT; ++index) {
        ModalStruckState state;
        initModalStruckState(state, RATE);
        setModalStruckV2Param(state, index, 0.3);
        EXPECT_EQ(state.tablesDirty, (index == 0 || index == MODAL_STRUCK_PARAM_SIZE) ? 1u : 0u) << index;
    }
}

// 44100.1 is stored as its float rounding, and a zero or NaN rate falls back to 48000. The engine
// starts with 10 voices, counter 1 and its own noise seed.
TEST(ModalStruckState, InitialisesAtTheFloatRoundedRateOrFallsBackTo48k) {
    ModalStruckState state;
    initModalStruckState(state, 44100.1);
    EXPECT_EQ(state.sampleRate, static_cast<double>(44100.1f));
    EXPECT_EQ(state.voiceLimit, 10);
    EXPECT_EQ(state.noteCounter, 1u);
    EXPECT_EQ(state.params[MODAL_STRUCK_PARAM_NOISE_SEED], 2654435769.0);
    initModalStruckState(state, 0);
    EXPECT_EQ(state.sampleRate, 48000);
    initModalStruckState(state, NAN);
    EXPECT_EQ(state.sampleRate, 48000);
}

// Returns the table entry holding the given note, or -1 when the board has no tine for it.
int entryFor(const KernelState& state, int note) {
    for (int e = 0; e < state.modal.noteEntryCount; ++e) {
        if (state.modal.noteMidi[e] == note) return e;
    }
    return -1;
}

// A prepared state with its tables built, its engine parameters back at the
// engine's own initial values when `engineInit` is set.
std::unique_ptr<KernelState> stateWithTables(bool engineInit, double sampleRate = RATE) {
    // The tables are built from the kernel settings before any swap. Replacing the params
    // afterwards leaves those tables as they are and changes only the values used while voices
    // run.
    auto state = preparedState(sampleRate);
    rebuildKalimbaTables(*state);
    if (engineInit) {
        ModalStruckState fresh;
        initModalStruckState(fresh, sampleRate);
        state->modal.params = fresh.params;
    }
    return state;
}

// The noise state is seeded from the seed parameter, the note and the stamp, and one advance moves
// it to its next value.
TEST(ModalStruckVoice, NoiseGeneratorStartsFromSeedNoteAndStamp) {
    auto state = stateWithTables(true);
    ModalStruckState& m = state->modal;
    startModalStruckVoice(m, 0, entryFor(*state, 60), 0.7, 1);
    EXPECT_EQ(m.noiseState[0], 755009173u);
    advanceModalStruckVoice(m, 0);
    EXPECT_EQ(m.noiseState[0], 2274703356u);
}

// The strike length depends on hardness and velocity. Under kernel settings velocity 1 gives 87
// frames, 0.7 gives 99 and 0 gives 129, while 2.5 is capped and matches 1. The engine's initial
// hardness gives 355 frames at 0.7.
TEST(ModalStruckVoice, ExcitationLengthFollowsHardnessAndVelocity) {
    const struct {
        bool engineInit;
        double velocity;
        int frames;
    } cases[] = {{true, 0.7, 355}, {false, 1, 87}, {false, 0.7, 99}, {false, 0, 129}, {false, 2.5, 87}};
    for (const auto& c : cases) {
        auto state = stateWithTables(c.engineInit);
        startModalStruckVoice(state->modal, 3, entryFor(*state, 60), c.velocity, 1);
        EXPECT_EQ(state->modal.exciteLength[3], c.frames) << c.velocity;
        EXPECT_EQ(state->modal.exciteRemaining[3], c.frames) << c.velocity;
    }
}

// The first frame of every strike is silent and the second is not.
TEST(ModalStruckVoice, FirstFrameOfAStrikeIsSilentSoAOneFrameStrikeNeverSounds) {
    auto state = stateWithTables(false);
    startModalStruckVoice(state->modal, 0, entryFor(*state, 60), 1, 1);
    EXPECT_EQ(advanceModalStruckVoice(state->modal, 0).left, 0.0f);
    EXPECT_NE(advanceModalStruckVoice(state->modal, 0).left, 0.0f);

    // At 1000 Hz the hardest factory strike lasts floor(1.8125) = 1 frame.
    auto slow = stateWithTables(false, 1000);
    // A one-frame strike spends its only excitation frame silent, so nothing ever drives the
    // resonators and all 200 frames stay zero.
    startModalStruckVoice(slow->modal, 0, entryFor(*slow, 60), 1, 1);
    ASSERT_EQ(slow->modal.exciteLength[0], 1);
    for (int f = 0; f < 200; ++f) {
        const StereoSample s = advanceModalStruckVoice(slow->modal, 0);
        ASSERT_EQ(s.left, 0.0f);
        ASSERT_EQ(s.right, 0.0f);
    }
}

// Forcing the gain to 1 makes the output the plain resonator sum. A copy with releaseRemaining
// cleared keeps playing as if held, for comparison.
TEST(ModalStruckVoice, ReleaseIsALinearFadeFromFullGainToOneStepAndThenFreesTheVoice) {
    auto state = stateWithTables(false);
    ModalStruckState& m = state->modal;
    startModalStruckVoice(m, 0, entryFor(*state, 60), 1, 1);
    m.voiceGain[0] = 1;  // so a held copy yields the plain resonator sum
    for (int f = 0; f < 500; ++f) advanceModalStruckVoice(m, 0);
    ASSERT_EQ(m.releaseLength[0], 24000);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));

    ModalStruckState held = m;
    held.releaseRemaining[0] = 0;
    // The first release frame is scaled by 24000 / 24000 and matches the held copy exactly.
    EXPECT_EQ(advanceModalStruckVoice(m, 0).left, advanceModalStruckVoice(held, 0).left);
    for (int f = 1; f < 23999; ++f) {
        advanceModalStruckVoice(m, 0);
        advanceModalStruckVoice(held, 0);
    }
    ASSERT_EQ(m.voiceActive[0], 1);
    const float sum = advanceModalStruckVoice(held, 0).left;
    // The last of the 24000 release frames is scaled by 1 / 24000; after it the voice is freed and
    // its note set to -1.
    EXPECT_EQ(advanceModalStruckVoice(m, 0).left, sum * (1.0f * 1.0f / 24000.0f));
    EXPECT_EQ(m.voiceActive[0], 0);
    EXPECT_EQ(m.voiceNote[0], -1);
}

// The release envelope of the first frame after a note-off is the full voice
// gain for every velocity, so that frame renders exactly as if the note were
// still held; taken in single precision, about one gain in seven came out one
// unit in the last place low.
TEST(ModalStruckVoice, FirstReleaseFrameCarriesTheFullVoiceGainForEveryVelocity) {
    const double levels[] = {0.8, 0.37, 1};
    const double exponents[] = {2, 1, 0.5, 3.3};
    int mismatches = 0;
    for (double level : levels) {
        for (double exponent : exponents) {
            for (int velocity = 0; velocity < 128; ++velocity) {
                auto state = preparedState();
                ASSERT_TRUE(setParameter(*state, "master.level", level));
                setModalStruckV2Param(state->modal, MODAL_STRUCK_PARAM_VELOCITY_GAIN_EXPONENT, exponent);
                ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, velocity / 127.0));
                renderFrames(*state, 300);
                // A copy taken before the note-off continues as the held reference.
                auto held = std::make_unique<KernelState>(*state);
                ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
                const Rendered released = renderFrames(*state, 1);
                const Rendered sustained = renderFrames(*held, 1);
                // Both channels must match the held copy at every setting; any difference counts
                // as a mismatch.
                if (released.left[0] != sustained.left[0] || released.right[0] != sustained.right[0]) ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << 3 * 4 * 128 << " velocity, level and exponent settings";
}

// At 1000 Hz a 2 s tail is 2000 frames: the held voice survives 2000 advances and is freed on the
// next one.
TEST(ModalStruckVoice, LifetimeEndsAfterTheTailWhenHeldAndAfterSixtySecondsInAnyCase) {
    auto state = stateWithTables(false, 1000);
    ModalStruckState& m = state->modal;
    setModalStruckV2Param(m, MODAL_STRUCK_PARAM_TAIL_SECONDS, 2);
    startModalStruckVoice(m, 0, entryFor(*state, 60), 1, 1);
    for (int f = 0; f < 2000; ++f) advanceModalStruckVoice(m, 0);
    EXPECT_EQ(m.voiceActive[0], 1);
    advanceModalStruckVoice(m, 0);
    EXPECT_EQ(m.voiceActive[0], 0);

    // A 60 s release outlasts the 2 s tail, yet the released voice keeps sounding past it. It is
    // still cut when its total life reaches 60000 frames.
    setModalStruckV2Param(m, MODAL_STRUCK_PARAM_RELEASE, 60);
    startModalStruckVoice(m, 0, entryFor(*state, 60), 1, 2);
    for (int f = 0; f < 10; ++f) advanceModalStruckVoice(m, 0);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
    for (int f = 10; f < 60000; ++f) advanceModalStruckVoice(m, 0);
    EXPECT_EQ(m.voiceActive[0], 1);
    advanceModalStruckVoice(m, 0);
    EXPECT_EQ(m.voiceActive[0], 0) << "freed at 60 s although its release had 9 frames to go";
}

// Reset frees voice 0 and clears both channels of every mode resonator, so the next 64 frames come
// out silent at once with no decaying ring.
TEST(ModalStruckVoice, ResetSilencesASoundingVoiceAtOnce) {
    auto state = stateWithTables(false);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 1));
    renderFrames(*state, 300);
    resetModalStruckVoice(state->modal, 0);
    EXPECT_EQ(state->modal.voiceActive[0], 0);
    EXPECT_EQ(state->modal.voiceNote[0], -1);
    for (int mode = 0; mode < MODAL_STRUCK_MAX_MODES; ++mode) {
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(state->modal.modeRe[resonatorIndex(0, mode, channel)], 0.0f);
            EXPECT_EQ(state->modal.modeIm[resonatorIndex(0, mode, channel)], 0.0f);
        }
    }
    const Rendered after = renderFrames(*state, 64);
    for (float s : after.left) EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace velto::kernel::test
