/*
 * Checks the block-processing entry of the kalimba processor. Invalid or unprepared blocks must be
 * refused before any voice advances or any output sample is written. Valid blocks write only their
 * frame stretch, and even an empty stretch rebuilds dirty note tables. Master level and stereo
 * width are checked by comparing whole renders made through renderFrames from the support header.
 */
#include <cmath>
#include <limits>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

// A marker value written into every output sample beforehand, so any sample the processor touches
// can be detected.
constexpr float SENTINEL = 7.0f;

// Each invalid block differs from a valid 64-frame block in one respect, so every refusal can be
// pinned to a single rule.
TEST(KalimbaRender, RefusesInvalidBlocksWithoutSideEffects) {
    Planes planes;
    const BlockRecord valid = planes.block(0, 64);
    auto with = [&](auto change) {
        BlockRecord block = valid;
        change(block);
        return block;
    };
    // Between them these cases require zero inputs and two outputs, and a stride that is a
    // positive whole number. The offset must be a non-negative whole number and the count finite
    // and within 0..128. Offset plus count must fit 128 (100 + 29 = 129 fails), the count must fit
    // the stride (65 > 64), and the output view must hold all 256 samples.
    const BlockRecord invalid[] = {
        with([](BlockRecord& b) { b.inputChannels = 1; }),
        with([](BlockRecord& b) { b.outputChannels = 1; }),
        with([](BlockRecord& b) { b.channelStride = 0; }),
        with([](BlockRecord& b) { b.channelStride = 127.5; }),
        with([](BlockRecord& b) { b.frameOffset = -1; }),
        with([](BlockRecord& b) { b.frameOffset = 0.5; }),
        with([](BlockRecord& b) { b.frameCount = -1; }),
        with([](BlockRecord& b) { b.frameCount = NAN; }),
        with([](BlockRecord& b) { b.frameCount = 129; }),
        with([](BlockRecord& b) {
            b.frameOffset = 100;
            b.frameCount = 29;
        }),
        with([](BlockRecord& b) {
            b.channelStride = 64;
            b.frameCount = 65;
        }),
        with([](BlockRecord& b) { b.output.count = 255; }),
    };
    for (const BlockRecord& block : invalid) {
        auto state = preparedState();
        // A sounding voice makes a side effect visible: had the block run, voice 0's age would
        // have moved on.
        ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 1));
        planes.data.fill(SENTINEL);
        const KernelState before = *state;
        EXPECT_FALSE(process(*state, block));
        EXPECT_EQ(state->modal.voiceAge[0], before.modal.voiceAge[0]);
        for (float s : planes.data) ASSERT_EQ(s, SENTINEL);
    }
}

// An unprepared state refuses every block, the empty one included.
TEST(KalimbaRender, UnpreparedStateRefusesEveryBlock) {
    std::unique_ptr<KernelState> state = createState();
    Planes planes;
    EXPECT_FALSE(process(*state, planes.block(0, 64)));
    EXPECT_FALSE(process(*state, planes.block(0, 0)));
}

// With no voice sounding, only frames 100..127 receive zeros; frames before the offset keep the
// marker.
TEST(KalimbaRender, WritesOnlyTheStretchAndZeroWhenNothingSounds) {
    auto state = preparedState();
    Planes planes;
    planes.data.fill(SENTINEL);
    ASSERT_TRUE(process(*state, planes.block(100, 28)));
    for (int f = 0; f < KALIMBA_MAX_FRAMES; ++f) {
        const float expected = f >= 100 ? 0.0f : SENTINEL;
        ASSERT_EQ(planes.left(f), expected) << f;
        ASSERT_EQ(planes.right(f), expected) << f;
    }
}

// preparedState leaves the tables dirty, and a zero-frame block still rebuilds them, giving the 17
// entries of the default board. It writes no sample.
TEST(KalimbaRender, EmptyStretchWritesNothingButRebuildsDirtyTables) {
    auto state = preparedState();
    ASSERT_EQ(state->modal.tablesDirty, 1u);
    Planes planes;
    planes.data.fill(SENTINEL);
    ASSERT_TRUE(process(*state, planes.block(0, 0)));
    EXPECT_EQ(state->modal.tablesDirty, 0u);
    EXPECT_EQ(state->modal.noteEntryCount, 17);
    for (float s : planes.data) ASSERT_EQ(s, SENTINEL);
}

// Both states play the same note. Only the muted copy is set to level 0, and its 256 frames come
// out silent.
TEST(KalimbaRender, MasterLevelActsAtOnceWhileVoicesKeepAdvancing) {
    auto reference = preparedState();
    auto muted = preparedState();
    for (auto* state : {reference.get(), muted.get()}) {
        ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 60, 1));
        renderFrames(*state, 64);
    }
    ASSERT_TRUE(setParameter(*muted, "master.level", 0));
    const Rendered silent = renderFrames(*muted, 256);
    for (float s : silent.left) ASSERT_EQ(s, 0.0f);
    renderFrames(*reference, 256);

    // After the level goes back to 0.8, the muted copy renders exactly what the unmuted reference
    // renders. This shows the voices kept advancing while muted and the level change takes effect
    // with no ramp.
    ASSERT_TRUE(setParameter(*muted, "master.level", 0.8));
    const Rendered resumed = renderFrames(*muted, 128);
    const Rendered expected = renderFrames(*reference, 128);
    EXPECT_EQ(resumed.left, expected.left);
    EXPECT_EQ(resumed.right, expected.right);
}

// Buzz noise is on in both runs. At width 0 the two channels must still be identical, while at
// width 0.4 they must differ.
TEST(KalimbaRender, LeftAndRightDifferOnlyThroughTheStereoWidth) {
    for (double width : {0.0, 0.4}) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "body.width", width));
        ASSERT_TRUE(setParameter(*state, "tine.buzz", 1));
        ASSERT_TRUE(handleEvent(*state, PROCESSOR_EVENT_NOTE_ON, 72, 0.9));
        const Rendered out = renderFrames(*state, 1024);
        if (width == 0) {
            EXPECT_EQ(out.left, out.right);
        } else {
            EXPECT_NE(out.left, out.right);
        }
    }
}

}  // namespace
}  // namespace velto::kernel::test
