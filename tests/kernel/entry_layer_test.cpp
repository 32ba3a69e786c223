#include <cmath>
#include <limits>
#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

constexpr double OK = VELTO_KERNEL_STATUS_OK;
constexpr double NO_INSTANCE = VELTO_KERNEL_STATUS_NO_INSTANCE;
constexpr double MALFORMED = VELTO_KERNEL_STATUS_MALFORMED;
constexpr double REFUSED = VELTO_KERNEL_STATUS_REFUSED;
constexpr double OUT_OF_ORDER = VELTO_KERNEL_STATUS_OUT_OF_ORDER;
constexpr uint32_t PARAM = VELTO_KERNEL_EVENT_PARAMETER;
constexpr uint32_t NOTE_ON = VELTO_KERNEL_EVENT_NOTE_ON;
constexpr uint32_t NOTE_OFF = VELTO_KERNEL_EVENT_NOTE_OFF;
constexpr uint32_t CONTROL = VELTO_KERNEL_EVENT_CONTROL_CHANGE;
constexpr uint32_t SLOT_WIDTH = 7;
constexpr uint32_t SLOT_LEVEL = 9;

using KernelEntry = KernelModuleTest;

TEST_F(KernelEntry, ReportsItsInterfaceVersion) { EXPECT_EQ(k.abiVersion(), 2); }

TEST_F(KernelEntry, CreateRefusesEveryOtherConfiguration) {
    const struct {
        uint32_t maxFrames, inputs, outputs;
        double rate;
        double nextHandle;  // the refused call consumed a generation only when it reached prepare
    } cases[] = {
        {64, 0, 2, RATE, 33}, {1, 0, 2, RATE, 33},      {129, 0, 2, RATE, 1},   {0, 0, 2, RATE, 1},
        {128, 1, 2, RATE, 1}, {128, 0, 1, RATE, 1},     {128, 0, 2, 0, 1},      {128, 0, 2, -RATE, 1},
        {128, 0, 2, NAN, 1},  {128, 0, 2, INFINITY, 1}, {128, 0, 2, 1e-50, 33}, {128, 0, 2, 1e39, 33},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(k.runtimeInit(), 0);
        EXPECT_EQ(k.create(c.maxFrames, c.inputs, c.outputs, c.rate), 0) << c.maxFrames << " " << c.rate;
        EXPECT_EQ(k.create(128, 0, 2, RATE), c.nextHandle) << c.maxFrames << " " << c.rate;
    }
}

TEST_F(KernelEntry, AnyAcceptedSampleRateRendersFiniteSamples) {
    // Frame counts derived from the rate (release, strike, lifetime) saturate
    // rather than overflow at rates as large as a float allows.
    for (double rate : {1.0, 8000.0, 192000.0, 4e6, 3e38}) {
        ASSERT_EQ(k.runtimeInit(), 0);
        const auto h = static_cast<uint32_t>(k.create(128, 0, 2, rate));
        ASSERT_EQ(h, 1u) << rate;
        ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
        ASSERT_EQ(k.pushEvent(h, NOTE_OFF, 100, 60, 0), OK);
        for (int block = 0; block < 4; ++block) {
            ASSERT_EQ(k.process(h, 128), OK) << rate;
            for (int i = 0; i < VELTO_KERNEL_OUTPUT_REGION; ++i) ASSERT_TRUE(std::isfinite(output(h)[i])) << rate;
        }
    }
}

TEST_F(KernelEntry, HandlesCarrySlotAndGenerationAndGoStaleOnDestroy) {
    EXPECT_EQ(createInstance(), 1u);
    EXPECT_EQ(createInstance(), 2u);
    EXPECT_EQ(k.destroy(1), OK);
    EXPECT_EQ(createInstance(), 33u);

    float* data = nullptr;
    size_t count = 99;
    k.outputView(1, &data, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(k.pushEvent(1, NOTE_ON, 0, 60, 1), NO_INSTANCE);
    EXPECT_EQ(k.process(1, 128), NO_INSTANCE);
    EXPECT_EQ(k.reset(1), NO_INSTANCE);
    EXPECT_EQ(k.destroy(1), NO_INSTANCE);
    for (uint32_t unknown : {0u, 3u, 65u, 0xFFFFFFFFu}) {
        EXPECT_EQ(k.process(unknown, 1), NO_INSTANCE) << unknown;
        EXPECT_EQ(k.destroy(unknown), NO_INSTANCE) << unknown;
    }

    EXPECT_EQ(k.runtimeInit(), 0);
    EXPECT_EQ(k.process(33, 1), NO_INSTANCE) << "runtime_init invalidates every handle";
    EXPECT_EQ(createInstance(), 1u) << "and starts the generations afresh";
}

TEST_F(KernelEntry, ThirtyTwoInstancesFillTheTableAndAFreedSlotIsReused) {
    for (uint32_t i = 1; i <= 32; ++i) EXPECT_EQ(createInstance(), i);
    EXPECT_EQ(k.create(128, 0, 2, RATE), 0);
    EXPECT_EQ(k.destroy(6), OK);
    EXPECT_EQ(createInstance(), 6u + 32u);
}

TEST_F(KernelEntry, ViewsExposeTheZeroedRegionAndTheSharedEmptyInput) {
    const uint32_t h = createInstance();
    const float* out = output(h);
    for (int i = 0; i < VELTO_KERNEL_OUTPUT_REGION; ++i) ASSERT_EQ(out[i], 0.0f);
    for (uint32_t handle : {h, 0u, 77u}) {
        float* data = nullptr;
        size_t count = 99;
        k.inputView(handle, &data, &count);
        EXPECT_EQ(count, 0u);
        EXPECT_NE(data, nullptr);
    }
    float* data = nullptr;
    size_t count = 99;
    k.outputView(0, &data, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(data, nullptr);
    k.outputView(h, nullptr, nullptr);  // absent out-parameters are ignored
}

TEST_F(KernelEntry, PushEventChecksInOrder) {
    const uint32_t h = createInstance();
    const struct {
        uint32_t handle;  // 0 means the live instance
        uint32_t kind, frame, a;
        double value;
        double status;
    } cases[] = {
        {5, 99, 999, 999, NAN, NO_INSTANCE},  // the handle comes first
        {0, 99, 128, 999, NAN, NO_INSTANCE},  // then the frame
        {0, PARAM, 0, 10, NAN, MALFORMED},    // then the kind's own checks
        {0, PARAM, 0, 9, NAN, REFUSED},       // a parameter's range is not checked; finiteness is
        {0, PARAM, 0, 9, INFINITY, REFUSED},
        {0, PARAM, 0, 9, 1e9, OK},
        {0, PARAM, 0, 9, 3.4e38, OK},
        {0, PARAM, 0, 9, -1e39, REFUSED},  // finite, but beyond what the queue's float holds
        {0, NOTE_ON, 0, 128, 1, MALFORMED},
        {0, NOTE_ON, 0, 60, 1.5, MALFORMED},
        {0, NOTE_ON, 0, 60, -0.01, MALFORMED},
        {0, NOTE_ON, 0, 60, 3.01, MALFORMED},
        {0, NOTE_ON, 0, 60, NAN, MALFORMED},
        {0, NOTE_ON, 0, 60, 2.5, OK},
        {0, NOTE_ON, 0, 127, 0, OK},
        {0, NOTE_OFF, 0, 60, 0.5, MALFORMED},
        {0, NOTE_OFF, 0, 128, 0, MALFORMED},
        {0, NOTE_OFF, 127, 127, 0, OK},
        {0, CONTROL, 0, 1, 1, OK},
        {0, CONTROL, 0, 1, 1.5, MALFORMED},
        {0, CONTROL, 0, 128, 0.5, MALFORMED},
        {0, 0, 0, 1, 0.5, MALFORMED},
        {0, 5, 0, 1, 0.5, MALFORMED},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(k.reset(h), OK);
        EXPECT_EQ(k.pushEvent(c.handle ? c.handle : h, c.kind, c.frame, c.a, c.value), c.status)
            << "kind " << c.kind << " frame " << c.frame << " a " << c.a << " value " << c.value;
    }
}

TEST_F(KernelEntry, QueueHoldsSixtyFourEventsInFrameOrder) {
    const uint32_t h = createInstance();
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 10, 60, 0), OK);
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 5, 60, 0), OUT_OF_ORDER);
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 10, 60, 0), OK);
    for (int i = 2; i < 64; ++i) ASSERT_EQ(k.pushEvent(h, NOTE_OFF, 20, 60, 0), OK) << i;
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 20, 60, 0), REFUSED);
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 0, 60, 0), REFUSED) << "a full queue is reported before the order";
    EXPECT_EQ(k.process(h, 128), OK);
    EXPECT_EQ(k.pushEvent(h, NOTE_OFF, 0, 60, 0), OK) << "a successful block empties the queue";
}

TEST_F(KernelEntry, ProcessRefusesMoreThanTheBlockCapacity) {
    const uint32_t h = createInstance();
    EXPECT_EQ(k.process(h, 129), NO_INSTANCE);
    EXPECT_EQ(k.process(h, 128), OK);
}

// Renders blocks of `frames` and returns the left plane frames of each.
std::vector<float> leftFrames(const float* out, uint32_t frames) { return std::vector<float>(out, out + frames); }

TEST_F(KernelEntry, EventsAtOrBeyondTheBlockLengthAreDropped) {
    for (uint32_t frames : {0u, 64u}) {
        const uint32_t h = createInstance();
        ASSERT_EQ(k.pushEvent(h, NOTE_ON, 64, 60, 1), OK);
        ASSERT_EQ(k.pushEvent(h, NOTE_ON, 100, 64, 1), OK);
        EXPECT_EQ(k.process(h, frames), OK);
        ASSERT_EQ(k.process(h, 128), OK);
        for (float s : leftFrames(output(h), 128)) ASSERT_EQ(s, 0.0f) << frames;
    }
}

TEST_F(KernelEntry, ANoteStartsExactlyAtItsFrame) {
    const uint32_t h = createInstance();
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 10, 60, 1), OK);
    ASSERT_EQ(k.process(h, 128), OK);
    const float* out = output(h);
    for (int f = 0; f <= 10; ++f) ASSERT_EQ(out[f], 0.0f) << f;
    EXPECT_NE(out[11], 0.0f);
    EXPECT_NE(out[128 + 11], 0.0f);
}

TEST_F(KernelEntry, ParametersAtAFrameActBeforeNotesQueuedAheadOfThem) {
    const uint32_t h = createInstance();
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 3, 60, 1), OK);
    ASSERT_EQ(k.pushEvent(h, PARAM, 3, SLOT_WIDTH, 0), OK);
    ASSERT_EQ(k.process(h, 128), OK);
    const float* out = output(h);
    EXPECT_NE(out[20], 0.0f);
    for (int f = 0; f < 128; ++f) ASSERT_EQ(out[f], out[128 + f]) << "width 0 reached the voice start, frame " << f;
}

TEST_F(KernelEntry, ShortBlocksLeaveTheRestOfThePlanes) {
    const uint32_t h = createInstance();
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
    ASSERT_EQ(k.process(h, 128), OK);
    const std::vector<float> first = leftFrames(output(h), 128);
    ASSERT_EQ(k.pushEvent(h, PARAM, 0, SLOT_LEVEL, 0), OK);
    ASSERT_EQ(k.process(h, 64), OK);
    const float* out = output(h);
    for (int f = 0; f < 64; ++f) ASSERT_EQ(out[f], 0.0f);
    for (int f = 64; f < 128; ++f) ASSERT_EQ(out[f], first[f]);
}

TEST_F(KernelEntry, AValueBeyondTheFloatRangeIsRefusedAndCannotStallTheQueue) {
    const uint32_t h = createInstance();
    EXPECT_EQ(k.pushEvent(h, PARAM, 0, SLOT_LEVEL, 1e300), REFUSED);
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
    EXPECT_EQ(k.process(h, 128), OK);
    EXPECT_NE(output(h)[20], 0.0f);
    EXPECT_EQ(k.process(h, 128), OK);
}

TEST_F(KernelEntry, AControlChangeFailsEveryBlockUntilReset) {
    const uint32_t h = createInstance();
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
    ASSERT_EQ(k.pushEvent(h, CONTROL, 64, 1, 0.5), OK);
    EXPECT_EQ(k.process(h, 128), MALFORMED);
    EXPECT_NE(output(h)[20], 0.0f) << "frames before the failing event stay rendered";
    EXPECT_EQ(k.process(h, 128), MALFORMED) << "the queue survives a failed block";
    EXPECT_EQ(k.reset(h), OK);
    EXPECT_EQ(k.process(h, 128), OK);
    for (float s : leftFrames(output(h), 128)) ASSERT_EQ(s, 0.0f) << "reset silenced the voice";
}

TEST_F(KernelEntry, ResetRestoresTheDefaultsAndClearsQueueAndOutput) {
    const uint32_t h = createInstance();
    ASSERT_EQ(k.pushEvent(h, PARAM, 0, SLOT_LEVEL, 0), OK);
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
    ASSERT_EQ(k.process(h, 128), OK);
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 62, 1), OK);
    ASSERT_EQ(k.reset(h), OK);
    for (int i = 0; i < VELTO_KERNEL_OUTPUT_REGION; ++i) ASSERT_EQ(output(h)[i], 0.0f);
    ASSERT_EQ(k.process(h, 128), OK);
    for (float s : leftFrames(output(h), 128)) ASSERT_EQ(s, 0.0f) << "the queued note was dropped";
    ASSERT_EQ(k.pushEvent(h, NOTE_ON, 0, 60, 1), OK);
    ASSERT_EQ(k.process(h, 128), OK);
    EXPECT_NE(output(h)[20], 0.0f) << "the level is back at its default";
}

}  // namespace
}  // namespace velto::kernel::test
