/*
 * Checks how host parameters reach the kalimba engine and how note events drive its voices. Each
 * test starts from preparedState() and acts through setParameter, applyParameter and handleEvent.
 * It then reads the resulting KernelState directly: the three shape slots, the modal parameter
 * vector, the table dirty flag, per-voice fields and the note counter. Parameter cases check which
 * ids mark the note tables dirty. The event cases cover refused input, notes with no tine, voice
 * stealing order, release restarts, velocity limits and a full reset.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

// Negative markers let one case table point at either a shape slot or a modal parameter index,
// since real parameter indices are never negative.
constexpr int SHAPE_FAMILY = -1;
constexpr int SHAPE_LAYOUT = -2;
constexpr int SHAPE_DECAY = -3;

// Resolves a case's target: each negative marker selects a shape entry, and any other value
// indexes modal.params directly.
double storedValue(const KernelState& state, int where) {
    switch (where) {
        case SHAPE_FAMILY: return state.shape[0];
        case SHAPE_LAYOUT: return state.shape[1];
        case SHAPE_DECAY: return state.shape[2];
        default: return state.modal.params[where];
    }
}

TEST(KalimbaParameters, MapHostValuesOntoTheEngine) {
    const struct {
        const char* id;
        double value;
        int where;
        double stored;
    } cases[] = {
        {"kalimba.family", 1, SHAPE_FAMILY, 1},
        {"kalimba.layout", 7, SHAPE_LAYOUT, 7},
        {"tine.pluck", 0.3, MODAL_STRUCK_PARAM_HARDNESS, 0.3},
        {"tine.pluck", 2, MODAL_STRUCK_PARAM_HARDNESS, 1},
        {"tine.decay", 3, SHAPE_DECAY, 2.5},
        {"tine.decay", 3, MODAL_STRUCK_PARAM_DECAY_SCALE, 2.5},
        {"tine.decay", 0.1, MODAL_STRUCK_PARAM_DECAY_SCALE, 0.2},
        {"tine.buzz", 1, MODAL_STRUCK_PARAM_NOISE, 0.18},
        {"tine.buzz", 0.5, MODAL_STRUCK_PARAM_NOISE, 0.09},
        {"body.resonance", 0, MODAL_STRUCK_PARAM_DAMPING, 1.6},
        {"body.resonance", 1, MODAL_STRUCK_PARAM_DAMPING, 0.6},
        {"body.resonance", 1.5, MODAL_STRUCK_PARAM_DAMPING, 0.2},
        {"body.resonance", -5, MODAL_STRUCK_PARAM_DAMPING, 3},
        {"body.width", -1, MODAL_STRUCK_PARAM_STEREO_WIDTH, 0},
        {"amp.release", 0, MODAL_STRUCK_PARAM_RELEASE, 0.02},
        {"amp.release", 9, MODAL_STRUCK_PARAM_RELEASE, 3},
        {"master.level", 0.3, MODAL_STRUCK_PARAM_MASTER, 0.3},
        {"master.level", 1.2, MODAL_STRUCK_PARAM_MASTER, 1},
    };
    for (const auto& c : cases) {
        auto state = preparedState();
        // Clearing the flag first lets the check below see whether this one setParameter call
        // marked the tables dirty.
        state->modal.tablesDirty = 0;
        ASSERT_TRUE(setParameter(*state, c.id, c.value)) << c.id;
        EXPECT_DOUBLE_EQ(storedValue(*state, c.where), c.stored) << c.id << " = " << c.value;
        // Only family, layout and decay change the note tables; every other id must leave the flag
        // at zero.
        const bool shapesTables = std::string(c.id) == "kalimba.family" || std::string(c.id) == "kalimba.layout" ||
                                  std::string(c.id) == "tine.decay";
        EXPECT_EQ(state->modal.tablesDirty, shapesTables ? 1u : 0u) << c.id;
    }
}

// Ids match exactly, with no case folding or trimming, and non-finite values are refused. The
// memcmp proves a refused call leaves every byte of the state as it was.
TEST(KalimbaParameters, RefuseUnknownIdsAndNonFiniteValuesWithoutChange) {
    const struct {
        const char* id;
        double value;
    } cases[] = {{"", 0.5},           {"kalimba", 0.5},           {"Tine.pluck", 0.5},          {"tine.pluck ", 0.5},
                 {"tine.pluck", NAN}, {"master.level", INFINITY}, {"kalimba.family", -INFINITY}};
    for (const auto& c : cases) {
        auto state = preparedState();
        const KernelState before = *state;
        EXPECT_FALSE(setParameter(*state, c.id, c.value)) << c.id;
        EXPECT_EQ(std::memcmp(&before, state.get(), sizeof before), 0) << c.id;
    }
    auto state = preparedState();
    // A slot index past the last host slot, or below zero, is refused at the slot-level entry as
    // well.
    EXPECT_FALSE(applyParameter(*state, 10, 0));
    EXPECT_FALSE(applyParameter(*state, -1, 0));
}

// box.tick is accepted for both values, yet the two renders must come out sample-identical, so the
// value has no audible effect.
TEST(KalimbaParameters, BoxTickIsAcceptedButSilent) {
    Rendered renders[2];
    for (int tick = 0; tick < 2; ++tick) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "box.tick", tick));
        ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 67, 0.9));
        renders[tick] = renderFrames(*state, 512);
    }
    EXPECT_EQ(renders[0].left, renders[1].left);
    EXPECT_EQ(renders[0].right, renders[1].right);
}

// Kinds 0, 1 and 4 are refused, as are notes outside 0..127 and non-finite notes or values. An
// unchanged note counter of 1 shows a refused event takes no stamp, unlike an accepted note-on
// with no tine.
TEST(KalimbaEvents, RefuseMalformedEvents) {
    const struct {
        double kind;
        double note;
        double value;
    } cases[] = {{4, 60, 0.5}, {1, 60, 0.5},  {0, 60, 0.5},      {2, 128, 0.5},
                 {3, -1, 0},   {2, NAN, 0.5}, {2, 60, INFINITY}, {3, INFINITY, 0}};
    for (const auto& c : cases) {
        auto state = preparedState();
        EXPECT_FALSE(handleEvent(*state, c.kind, c.note, c.value)) << c.kind << "/" << c.note;
        EXPECT_EQ(state->modal.noteCounter, 1u);
    }
}

// The default board has no tine for 61, 59 or 89, nor for the fractional 60.5. Each note-on is
// still accepted and advances the counter, but it starts no voice.
TEST(KalimbaEvents, NoteWithoutATineIsIgnoredButTakesAStamp) {
    auto state = preparedState();
    for (double note : {61.0, 59.0, 89.0, 60.5}) {
        const uint32_t counter = state->modal.noteCounter;
        EXPECT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, note, 1)) << note;
        EXPECT_EQ(activeVoices(*state), 0) << note;
        EXPECT_EQ(state->modal.noteCounter, counter + 1) << note;
    }
    // The first note-on rebuilds the tables that preparedState left dirty, even when no voice
    // starts.
    EXPECT_EQ(state->modal.tablesDirty, 0u) << "a note-on rebuilds dirty tables";
}

// Layout 0 is the chromatic 36..96 board, so all twelve notes from 60 have tines and fill the
// twelve voices in order.
TEST(KalimbaEvents, FreeVoicesFirstThenTheOldestIsStolenWhetherHeldOrReleasing) {
    auto state = preparedState();
    ASSERT_TRUE(setParameter(*state, "kalimba.layout", 0));
    const ModalStruckState& m = state->modal;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60 + i, 0.8));
    for (int v = 0; v < 12; ++v) EXPECT_EQ(m.voiceNote[v], 60 + v);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
    ASSERT_GT(m.releaseRemaining[0], 0);

    // With every voice busy, voice 0 holds the lowest stamp and is stolen although it is
    // releasing. Its stamp is 13 because twelve note-ons used 1..12 and the note-off took none.
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 80, 0.8));
    EXPECT_EQ(m.voiceNote[0], 80);
    EXPECT_EQ(m.voiceStamp[0], 13);
    EXPECT_EQ(m.releaseRemaining[0], 0) << "a stolen voice starts held";
    // The next oldest is voice 1 with stamp 2, stolen while still held.
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 81, 0.8));
    EXPECT_EQ(m.voiceNote[1], 81);

    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 82, 0.8));
    EXPECT_EQ(m.voiceNote[2], 82);
    // A freed voice is taken before the oldest one (voice 3) is stolen.
    resetModalStruckVoice(state->modal, 7);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 83, 0.8));
    // Voice 7 was freed, so it is used before voice 3, the oldest busy voice.
    EXPECT_EQ(m.voiceNote[7], 83);
}

// Two note-ons of 60 take two separate voices, and one note-off must release both.
TEST(KalimbaEvents, NoteOffReleasesEveryVoiceOfItsNoteAndRestartsARunningRelease) {
    auto state = preparedState();
    const ModalStruckState& m = state->modal;
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 0.8));
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 0.5));
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 64, 0.5));

    const KernelState before = *state;
    EXPECT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 62, 0));
    EXPECT_EQ(std::memcmp(&before, state.get(), sizeof before), 0) << "a note-off of a silent note changes nothing";

    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
    // 24000 frames is half a second at the 48 kHz test rate.
    EXPECT_EQ(m.releaseRemaining[0], 24000);
    EXPECT_EQ(m.releaseRemaining[1], 24000);
    EXPECT_EQ(m.releaseRemaining[2], 0);
    // The release counter falls by one per rendered frame, from 24000 to 23900 after 100 frames.
    renderFrames(*state, 100);
    EXPECT_EQ(m.releaseRemaining[0], 23900);
    // A repeated note-off restarts a running release from its full length instead of leaving it
    // running.
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
    EXPECT_EQ(m.releaseRemaining[0], 24000);
}

// Layout 3 starts at 72, so 62 no longer has a tine. The note-off still finds the voice by its
// stored note number.
TEST(KalimbaEvents, NoteOffStillReleasesANoteThatLeftTheBoard) {
    auto state = preparedState();
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 62, 0.8));
    ASSERT_TRUE(setParameter(*state, "kalimba.layout", 3));
    renderFrames(*state, 16);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_OFF, 62, 0));
    EXPECT_EQ(state->modal.releaseRemaining[0], 24000);
}

// Velocity 2.5 is capped at 1.0, which gives a voice gain of 0.018 under the factory settings.
// Velocity 0 still takes a voice, but one with zero gain.
TEST(KalimbaEvents, VelocityAboveTwoPlaysAtFullVelocityAndZeroStartsASilentVoice) {
    auto state = preparedState();
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 2.5));
    EXPECT_EQ(state->modal.voiceVelocity[0], 1.0f);
    EXPECT_EQ(state->modal.voiceGain[0], 0.018f);
    ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 64, 0));
    EXPECT_EQ(state->modal.voiceActive[1], 1);
    EXPECT_EQ(state->modal.voiceGain[1], 0.0f);
}

// Reset frees every voice, returns the counter to 1, restores the factory parameters and family 0,
// and marks the tables dirty. It leaves the state prepared.
TEST(KalimbaEvents, ResetFreesEveryVoiceAndRestoresTheFactorySettings) {
    auto state = preparedState();
    ASSERT_TRUE(setParameter(*state, "kalimba.family", 1));
    ASSERT_TRUE(setParameter(*state, "master.level", 0.1));
    for (int note : {60, 62, 64}) ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, note, 1));
    renderFrames(*state, 100);
    reset(*state);
    const auto fresh = preparedState();
    EXPECT_EQ(activeVoices(*state), 0);
    EXPECT_EQ(state->modal.noteCounter, 1u);
    EXPECT_EQ(state->modal.params, fresh->modal.params);
    EXPECT_EQ(state->shape[0], 0);
    EXPECT_EQ(state->modal.tablesDirty, 1u);
    EXPECT_TRUE(state->prepared);
}

}  // namespace
}  // namespace velto::kernel::test
