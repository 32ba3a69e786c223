// The sample-rate adapter, driven through a fake kernel that only runs at
// 48000 Hz: latency, event timing across calls, channel mapping, the latched
// failure, and the quality of a steady tone.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine_test_support.h"

namespace velto::test {
namespace {

constexpr std::uint32_t kParameter = 1;
constexpr std::uint32_t kNoteOn = 2;

class EngineAdapter : public FakeKernelEngineTest {
protected:
    void SetUp() override { resetFakeKernel().ratePolicy = FakeRatePolicy::Only48000; }

    std::unique_ptr<KernelEngine> adapterEngine(double rate, int maxBlockFrames = 512) {
        auto engine = readyEngine(rate, maxBlockFrames);
        EXPECT_TRUE(engine->rateConverted());
        return engine;
    }
};

TEST_F(EngineAdapter, OutputStartsAfterTheLatency) {
    struct Case {
        double rate;
        int latency;
    };
    for (const Case c : {Case{96000, 56}, Case{44100, 35}}) {
        SCOPED_TRACE(c.rate);
        resetFakeKernel().ratePolicy = FakeRatePolicy::Only48000;
        auto engine = adapterEngine(c.rate);
        EXPECT_EQ(engine->latencySamples(), c.latency);
        const HostChannels out = render(*engine, 512);
        for (int f = 0; f < c.latency; ++f) ASSERT_EQ(out[0][f], 0.0f) << f;
        EXPECT_NE(out[0][c.latency], 0.0f);
        EXPECT_FALSE(engine->blockFailed());
    }
}

TEST_F(EngineAdapter, HostFrameSamplesTheKernelAtItsDelayedKernelTime) {
    // At 96000 Hz even host frame 56 + 2k sits exactly on kernel frame k, where
    // the output filter (cutoff 1) passes the kernel's sample through.
    auto engine = adapterEngine(96000);
    for (int block = 0; block < 3; ++block) {
        const HostChannels out = render(*engine, 512);
        for (int f = 0; f < 512; f += 2) {
            const long x = block * 512L + f;
            if (x < 56) continue;
            const float kernelSample = static_cast<float>((x - 56) / 2 + 1);  // the fake's ramp at kernel frame k
            ASSERT_NEAR(out[0][f], kernelSample, 1e-6 * kernelSample) << x;
            ASSERT_EQ(out[1][f], -out[0][f]) << x;
        }
    }
}

TEST_F(EngineAdapter, EventsReachTheKernelAtTheKernelFrameOfTheirHostTime) {
    auto engine = adapterEngine(44100);
    ASSERT_TRUE(engine->pushNoteOn(59, 0.5, 7, 0, 0));  // 7.62 kernel frames rounds to 8
    ASSERT_TRUE(engine->pushParamNormalized(2, 0.25, 441));
    ASSERT_TRUE(engine->pushNoteOn(60, 0.5, 441, 0, 0));
    ASSERT_TRUE(engine->pushNoteOn(61, 0.5, 500, 0, 0));  // kernel frame 544, beyond this call
    render(*engine, 512);
    ASSERT_EQ(fake().pushed.size(), 3u);
    EXPECT_EQ(fake().pushed[0].kernelFrame, 8u);
    EXPECT_EQ(fake().pushed[1].kind, kParameter);
    EXPECT_EQ(fake().pushed[1].kernelFrame, 480u);
    EXPECT_EQ(fake().pushed[1].value, 0.25);
    EXPECT_EQ(fake().pushed[2].kind, kNoteOn);
    EXPECT_EQ(fake().pushed[2].kernelFrame, 480u);
    EXPECT_EQ(fake().renderedFrames, 540u);
    EXPECT_EQ(engine->queuedEventCount(), 1);

    // Stamped in the first call, the waiting note keeps its host time.
    ASSERT_TRUE(engine->pushNoteOn(62, 0.5, 0, 0, 0));  // host frame 512: kernel frame 557
    render(*engine, 512);
    ASSERT_EQ(fake().pushed.size(), 5u);
    EXPECT_EQ(fake().pushed[3].a, 61u);
    EXPECT_EQ(fake().pushed[3].kernelFrame, 544u);
    EXPECT_EQ(fake().pushed[4].a, 62u);
    EXPECT_EQ(fake().pushed[4].kernelFrame, 557u);
    EXPECT_EQ(engine->queuedEventCount(), 0);
}

TEST_F(EngineAdapter, RestoredValuesReachTheKernelAtItsFirstFrame) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(6, 0.9);
    ASSERT_TRUE(engine.setup(44100, 256));
    render(engine, 256);
    const auto sent = fake().pushedOfKind(kParameter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a, 6u);
    EXPECT_EQ(sent[0].kernelFrame, 0u);
}

TEST_F(EngineAdapter, ExtraOutputChannelsCarryTheInterpolatedLeftChannel) {
    auto engine = adapterEngine(44100);
    for (int block = 0; block < 2; ++block) {
        const HostChannels out = render(*engine, 512, 4);
        for (int f = 0; f < 512; ++f) {
            ASSERT_EQ(out[2][f], out[0][f]) << f;
            ASSERT_EQ(out[3][f], out[0][f]) << f;
            ASSERT_EQ(out[1][f], -out[0][f]) << f;
        }
    }
}

TEST_F(EngineAdapter, KernelFailureSilencesEveryBlockUntilTheNextSetup) {
    auto engine = adapterEngine(44100);
    fake().failingProcessCall = 5;  // the second block's first sub-block
    render(*engine, 512);
    EXPECT_FALSE(engine->blockFailed());
    ASSERT_TRUE(engine->pushNoteOn(60, 0.5, 0, 0, 0));
    for (int block = 0; block < 3; ++block) {
        const HostChannels out = render(*engine, 512);
        EXPECT_TRUE(engine->blockFailed());
        EXPECT_TRUE(engine->adapterFailed());
        EXPECT_EQ(engine->queuedEventCount(), 0);
        for (int f = 0; f < 512; ++f) ASSERT_EQ(out[0][f], 0.0f);
    }
    EXPECT_EQ(fake().processFrames.size(), 5u + 5u);  // every sub-block of the failing call, then none
    engine->drainRuntimeDiagnostics();
    const velto_runtime_diagnostic_ring& store = engine->diagnostics();
    ASSERT_EQ(store.count, 3u);
    for (std::uint32_t i = 0; i < store.count; ++i) {
        EXPECT_EQ(store.records[i].code, 2u);
        EXPECT_EQ(store.records[i].severity, 2);
        EXPECT_STREQ(store.records[i].message, "sample-rate adapter failed; output was cleared");
    }

    fake().failingProcessCall = SIZE_MAX;
    ASSERT_TRUE(engine->setup(44100, 512));
    EXPECT_FALSE(engine->adapterFailed());
    render(*engine, 512);
    EXPECT_FALSE(engine->blockFailed());
}

// A steady 1 kHz tone rendered at 48000 Hz comes out at 44100 Hz delayed by
// 16 host frames plus 20 kernel frames; the difference from the ideal tone is
// the adapter's noise and distortion.
TEST_F(EngineAdapter, SteadyToneSurvivesTheConversionCleanly) {
    fake().signal = FakeSignal::Sine;
    auto engine = adapterEngine(44100);
    const double rate = 44100;
    double signal = 0;
    double noise = 0;
    long x = 0;
    for (int block = 0; block < 100; ++block) {
        const HostChannels out = render(*engine, 512);
        for (int f = 0; f < 512; ++f, ++x) {
            if (x < 200) continue;  // past the latency and the filter's start-up
            const double t = (x - 16) / rate - 20 / 48000.0;
            const double ideal = std::sin(2 * std::numbers::pi * 1000 * t);
            signal += ideal * ideal;
            noise += (out[0][f] - ideal) * (out[0][f] - ideal);
        }
    }
    const double snr = 10 * std::log10(signal / noise);
    std::printf("adapter 1 kHz tone at 44100 Hz: SNR %.1f dB\n", snr);
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GT(snr, 70.0);
}

}  // namespace
}  // namespace velto::test
