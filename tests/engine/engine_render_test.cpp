// Host blocks at the host rate: sub-block splitting, events at their exact
// frames, output channel mapping, and the failure paths that silence a block.
#include "engine_test_support.h"

namespace velto::test {
namespace {

using EngineRender = FakeKernelEngineTest;

constexpr std::uint32_t kNoteOn = 2;
constexpr std::uint32_t kNoteOff = 3;

// The fake renders left = k + 1 and right = -(k + 1) at kernel frame k.
void expectRamp(const HostChannels& out, int channel, int from, int to, std::uint64_t firstKernelFrame) {
    for (int f = from; f < to; ++f) {
        const float ramp = static_cast<float>(firstKernelFrame + (f - from) + 1);
        ASSERT_EQ(out[channel][f], channel == 1 ? -ramp : ramp) << "channel " << channel << " frame " << f;
    }
}

TEST_F(EngineRender, LongBlockRendersInSubBlocksWithEventsAtTheirFrames) {
    auto engine = readyEngine(48000, 512);
    ASSERT_TRUE(engine->pushNoteOn(64, 0.3, 200, 0, 0x13));
    ASSERT_TRUE(engine->pushNoteOff(62, 5, 0, 0));
    const HostChannels out = render(*engine, 300);
    EXPECT_EQ(fake().processFrames, (std::vector<std::uint32_t>{128, 128, 44}));
    ASSERT_EQ(fake().pushed.size(), 2u);
    EXPECT_EQ(fake().pushed[0].kind, kNoteOff);
    EXPECT_EQ(fake().pushed[0].frame, 5u);
    EXPECT_EQ(fake().pushed[0].value, 0.0);
    EXPECT_EQ(fake().pushed[1].kind, kNoteOn);
    EXPECT_EQ(fake().pushed[1].a, 64u);
    EXPECT_EQ(fake().pushed[1].value, 0.3);
    EXPECT_EQ(fake().pushed[1].frame, 72u);
    EXPECT_EQ(fake().pushed[1].processCall, 1u);
    expectRamp(out, 0, 0, 300, 0);
    expectRamp(out, 1, 0, 300, 0);
    EXPECT_FALSE(engine->blockFailed());
    EXPECT_EQ(engine->queuedEventCount(), 0);
}

TEST_F(EngineRender, EqualFramesKeepTheirQueueOrder) {
    auto engine = readyEngine();
    ASSERT_TRUE(engine->pushNoteOn(70, 0.5, 9, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(60, 0.5, 4, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(61, 0.5, 4, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(62, 0.5, 4, 0, 0));
    render(*engine, 64);
    ASSERT_EQ(fake().pushed.size(), 4u);
    EXPECT_EQ(fake().pushed[0].a, 60u);
    EXPECT_EQ(fake().pushed[1].a, 61u);
    EXPECT_EQ(fake().pushed[2].a, 62u);
    EXPECT_EQ(fake().pushed[3].a, 70u);
}

TEST_F(EngineRender, EventsOutsideTheBlockAreNeverDelivered) {
    auto engine = readyEngine();
    ASSERT_TRUE(engine->pushNoteOn(60, 0.5, -1, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(61, 0.5, 100, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(62, 0.5, 99, 0, 0));
    ASSERT_TRUE(engine->pushController(1, 64, 3, 0, 0));  // controllers stay in the engine
    render(*engine, 100);
    ASSERT_EQ(fake().pushed.size(), 1u);
    EXPECT_EQ(fake().pushed[0].a, 62u);
    render(*engine, 128);
    EXPECT_EQ(fake().pushed.size(), 1u);
}

TEST_F(EngineRender, ExtraOutputChannelsCarryTheLeftChannel) {
    auto engine = readyEngine();
    HostChannels out(4, 200);
    out.pointers[2] = nullptr;  // a missing channel is skipped
    engine->processBlock(nullptr, 0, out.data(), out.count(), 200);
    expectRamp(out, 0, 0, 200, 0);
    expectRamp(out, 1, 0, 200, 0);
    expectRamp(out, 3, 0, 200, 0);
    EXPECT_EQ(out[2][0], HostChannels::kUntouched);
}

TEST_F(EngineRender, FailedSubBlockIsSilenceAndTheOthersStillRender) {
    auto engine = readyEngine();
    fake().failingProcessCall = 1;
    const HostChannels out = render(*engine, 256 + 20);
    EXPECT_EQ(fake().processFrames.size(), 3u);
    expectRamp(out, 0, 0, 128, 0);
    for (int f = 128; f < 276; ++f) ASSERT_EQ(out[0][f], 0.0f) << f;
    EXPECT_TRUE(engine->blockFailed());
    engine->drainRuntimeDiagnostics();
    EXPECT_EQ(countRecords(engine->diagnostics(), DiagnosticCode::kProcessFailed), 2);
}

TEST_F(EngineRender, RefusedEventIsRecordedAndTheBlockGoesOn) {
    auto engine = readyEngine();
    fake().refusedPitch = 200;
    ASSERT_TRUE(engine->pushNoteOn(200, 0.5, 2, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(60, 0.5, 3, 0, 0));
    render(*engine, 32);
    EXPECT_EQ(fake().pushed.size(), 2u);
    EXPECT_FALSE(engine->blockFailed());
    engine->drainRuntimeDiagnostics();
    ASSERT_EQ(engine->diagnostics().count, 1u);
    const velto_runtime_diagnostic& record = engine->diagnostics().records[0];
    EXPECT_EQ(record.code, 22u);
    EXPECT_EQ(record.severity, 2);
    EXPECT_EQ(record.phase, 7);
    EXPECT_STREQ(record.message, "runtime diagnostic observed on the audio callback");
    EXPECT_STREQ(record.detail, "audio callback");
}

TEST_F(EngineRender, UnusableBlocksAreSilenceWithTheirRecord) {
    struct Case {
        const char* name;
        bool setUp;
        int frames;
        int channels;
        std::uint8_t severity;
    };
    const Case cases[] = {
        {"not ready", false, 64, 2, 3},
        {"longer than the setup's maximum", true, 513, 2, 2},
        {"no output channels", true, 64, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFakeKernel();
        KernelEngine engine(fakeKernelApi());
        if (c.setUp) {
            ASSERT_TRUE(engine.setup(48000, 512));
        }
        ASSERT_TRUE(engine.pushNoteOn(60, 0.5, 0, 0, 0));
        HostChannels out(2, 600);
        engine.processBlock(nullptr, 0, out.data(), c.channels, c.frames);
        EXPECT_TRUE(engine.blockFailed());
        EXPECT_EQ(engine.queuedEventCount(), 0);
        EXPECT_TRUE(fake().processFrames.empty());
        EXPECT_TRUE(fake().pushed.empty());
        if (c.channels > 0) {
            for (int f = 0; f < c.frames; ++f) ASSERT_EQ(out[0][f], 0.0f);
        }
        engine.drainRuntimeDiagnostics();
        const velto_runtime_diagnostic_ring& store = engine.diagnostics();
        ASSERT_EQ(store.count, 1u);
        EXPECT_EQ(store.records[0].code, 4u);
        EXPECT_EQ(store.records[0].severity, c.severity);
        EXPECT_STREQ(store.records[0].message, "audio process callback failed; output was cleared");
    }
}

TEST_F(EngineRender, QueueHolds2048Events) {
    auto engine = readyEngine();
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(engine->pushNoteOff(60, i % 64, 0, 0)) << i;
    EXPECT_FALSE(engine->pushNoteOn(60, 0.5, 0, 0, 0));
    EXPECT_FALSE(engine->pushNoteOff(60, 0, 0, 0));
    EXPECT_FALSE(engine->pushParamNormalized(1, 0.5, 0));
    EXPECT_FALSE(engine->pushController(1, 1, 0, 0, 0));
    render(*engine, 64);
    EXPECT_TRUE(engine->pushNoteOn(60, 0.5, 0, 0, 0));
}

TEST_F(EngineRender, ControllerOutsideTheMidiRangeIsRefused) {
    auto engine = readyEngine();
    EXPECT_FALSE(engine->pushController(128, 1, 0, 0, 0));
    EXPECT_FALSE(engine->pushController(1, 128, 0, 0, 0));
    EXPECT_TRUE(engine->pushController(127, 127, 0, 0, 0));
    EXPECT_EQ(engine->queuedEventCount(), 1);
}

}  // namespace
}  // namespace velto::test
