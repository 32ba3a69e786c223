// Engine setup: the host format rules with their standard-error lines, the
// adapter's capacity limit, kernel creation with its 48000 Hz fallback, and the
// once-only runtime initialisation.
#include <cmath>
#include <limits>
#include <string>

#include "engine_test_support.h"

namespace velto::test {
namespace {

using EngineSetup = FakeKernelEngineTest;

const std::string kRejectedPrefix = "velto-plugin-shell: rejected host format";
const std::string kCeilingLine =
    "velto-plugin-shell: maxBlockFrames exceeds the 16384-frame ceiling; render long fixtures as a LOOP of "
    "<=16384-frame blocks rather than declaring the whole fixture as one block\n";

struct FormatCase {
    double rate;
    int maxBlockFrames;
    bool accepted;
    std::uint64_t numerator;
    std::uint64_t denominator;
    std::string stderrText;
};

TEST_F(EngineSetup, HostFormatsAreReducedOrRejectedWithTheirStandardErrorLines) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const FormatCase cases[] = {
        {44100, 512, true, 44100, 1, ""},
        {44100.5, 512, true, 88201, 2, ""},
        {48000, 16384, true, 48000, 1, ""},
        {4000000, 512, true, 4000000, 1, ""},
        {4000000.5, 512, false, 0, 0,
         "velto-plugin-shell: rejected host format (sampleRate=4000000.5, maxBlockFrames=512)\n"},
        {48000, 0, false, 0, 0, "velto-plugin-shell: rejected host format (sampleRate=48000, maxBlockFrames=0)\n"},
        {48000, 16385, false, 0, 0,
         "velto-plugin-shell: rejected host format (sampleRate=48000, maxBlockFrames=16385)\n" + kCeilingLine},
        {nan, 512, false, 0, 0, "velto-plugin-shell: rejected host format (sampleRate=nan, maxBlockFrames=512)\n"},
        {inf, 512, false, 0, 0, "velto-plugin-shell: rejected host format (sampleRate=inf, maxBlockFrames=512)\n"},
        {0.0000009, 512, false, 0, 0,
         "velto-plugin-shell: rejected host format (sampleRate=9e-07, maxBlockFrames=512)\n"},
        {-44100, 512, false, 0, 0,
         "velto-plugin-shell: rejected host format (sampleRate=-44100, maxBlockFrames=512)\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.maxBlockFrames << " frames");
        resetFakeKernel();
        KernelEngine engine(fakeKernelApi());
        ASSERT_TRUE(engine.setup(96000, 256));
        testing::internal::CaptureStderr();
        EXPECT_EQ(engine.setup(c.rate, c.maxBlockFrames), c.accepted);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(engine.ready(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(engine.rateNumerator(), c.numerator);
            EXPECT_EQ(engine.rateDenominator(), c.denominator);
            EXPECT_EQ(engine.hostRate(), static_cast<double>(c.numerator) / static_cast<double>(c.denominator));
            EXPECT_EQ(engine.maxBlockFrames(), c.maxBlockFrames);
        } else {
            // The previous format stays, the reason is on record.
            EXPECT_EQ(engine.hostRate(), 96000);
            EXPECT_EQ(engine.maxBlockFrames(), 256);
            const velto_runtime_diagnostic& last = engine.diagnostics().records[engine.diagnostics().count - 1];
            EXPECT_STREQ(last.message, "host processing configuration is invalid");
            EXPECT_EQ(last.code, 14u);
            EXPECT_EQ(last.severity, 2);
            EXPECT_EQ(last.phase, 5);
        }
    }
}

TEST_F(EngineSetup, AdapterCapacityLimitAppliesEvenWhenTheKernelTakesTheRate) {
    KernelEngine engine(fakeKernelApi());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.setup(10, 16384));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(engine.ready());
    ASSERT_EQ(engine.diagnostics().count, 1u);
    EXPECT_STREQ(engine.diagnostics().records[0].message, "host rate requires unsupported SRC FIFO capacity");
    EXPECT_EQ(engine.diagnostics().records[0].code, 14u);
    EXPECT_TRUE(fake().createRates.empty());

    // Small blocks at the same rate fit.
    EXPECT_TRUE(engine.setup(10, 128));
}

TEST_F(EngineSetup, RefusedHostRateFallsBackTo48000BehindTheAdapter) {
    struct Case {
        double rate;
        bool converted;
        int latency;
    };
    for (const Case c : {Case{44100, true, 35}, Case{96000, true, 56}, Case{48000, false, 0}}) {
        SCOPED_TRACE(c.rate);
        resetFakeKernel().ratePolicy = FakeRatePolicy::Only48000;
        KernelEngine engine(fakeKernelApi());
        ASSERT_TRUE(engine.setup(c.rate, 512));
        EXPECT_EQ(engine.rateConverted(), c.converted);
        EXPECT_EQ(engine.latencySamples(), c.latency);
        EXPECT_EQ(fake().createdRate, 48000);
    }

    resetFakeKernel();
    KernelEngine direct(fakeKernelApi());
    ASSERT_TRUE(direct.setup(44100, 512));
    EXPECT_FALSE(direct.rateConverted());
    EXPECT_EQ(direct.latencySamples(), 0);
    EXPECT_EQ(fake().createRates, std::vector<double>{44100});
}

TEST_F(EngineSetup, KernelThatCreatesNothingLeavesTheEngineUnavailable) {
    fake().ratePolicy = FakeRatePolicy::RefuseAll;
    KernelEngine engine(fakeKernelApi());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.setup(44100, 512));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "velto-plugin-shell: kernel setup failed at 44100 Hz\n");
    EXPECT_EQ(fake().createRates, (std::vector<double>{44100, 48000}));
    const velto_runtime_diagnostic_ring& store = engine.diagnostics();
    ASSERT_EQ(store.count, 2u);
    EXPECT_STREQ(store.records[0].message, "product kernel instance creation failed");
    EXPECT_EQ(store.records[0].code, 1u);
    EXPECT_EQ(store.records[0].severity, 3);
    EXPECT_STREQ(store.records[1].message, "kernel runtime is unavailable after setup");
    EXPECT_EQ(store.records[1].code, 15u);
    EXPECT_EQ(store.firstErrorSequence, store.records[0].sequence);

    // A later acceptable setup recovers completely.
    fake().ratePolicy = FakeRatePolicy::AcceptAll;
    EXPECT_TRUE(engine.setup(44100, 512));
    EXPECT_TRUE(engine.ready());
}

TEST_F(EngineSetup, UnusableOutputViewFailsTheSetup) {
    fake().outputViewCount = 255;
    KernelEngine engine(fakeKernelApi());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.setup(48000, 512));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(countRecords(engine.diagnostics(), DiagnosticCode::kEngineUnavailable), 1);
    EXPECT_EQ(countRecords(engine.diagnostics(), DiagnosticCode::kKernelCreateFailed), 0);
}

TEST_F(EngineSetup, EverySetupReplacesTheInstanceAndTheDestructorDestroysIt) {
    {
        KernelEngine engine(fakeKernelApi());
        ASSERT_TRUE(engine.setup(48000, 512));
        const std::uint32_t first = engine.instanceToken();
        ASSERT_TRUE(engine.setup(48000, 512));
        EXPECT_EQ(fake().destroyed, std::vector<std::uint32_t>{first});
        EXPECT_NE(engine.instanceToken(), first);
    }
    EXPECT_EQ(fake().destroyed.size(), 2u);
}

TEST_F(EngineSetup, RuntimeIsInitialisedOncePerProcessWithThePanicSinkFirst) {
    KernelEngine a(fakeKernelApi());
    KernelEngine b(fakeKernelApi());
    ASSERT_TRUE(a.setup(48000, 64));
    ASSERT_TRUE(b.setup(44100, 64));
    ASSERT_TRUE(a.setup(96000, 64));
    EXPECT_EQ(fakeRuntimeInitCalls(), 1);
    EXPECT_EQ(fakePanicSinkCalls(), 1);
}

TEST_F(EngineSetup, PanicSinkReportsTheTrapAndSetsTheProcessWideFlag) {
    KernelEngine engine(fakeKernelApi());
    ASSERT_TRUE(engine.setup(48000, 64));
    const velto_kernel_panic_sink sink = fakeInstalledPanicSink();
    ASSERT_NE(sink, nullptr);
    const std::string message = "kernc: index out of range\n";
    testing::internal::CaptureStderr();
    sink(nullptr, reinterpret_cast<const uint8_t*>(message.data()), message.size(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "velto-plugin-shell: kernc trap: kernc: index out of range\n\n");
    EXPECT_TRUE(KernelEngine::kernelTrapped());
}

TEST_F(EngineSetup, FixedAnswersAndVariation) {
    KernelEngine engine(fakeKernelApi());
    EXPECT_FALSE(engine.ready());
    EXPECT_EQ(engine.hostRate(), 48000);
    EXPECT_EQ(engine.maxBlockFrames(), 0);
    EXPECT_TRUE(engine.hasKernel());
    EXPECT_EQ(engine.eventInputCount(), 1u);
    EXPECT_EQ(engine.eventOutputCount(), 0u);
    EXPECT_EQ(engine.eventRouteForInput(3), 0u);
    EXPECT_EQ(engine.variation(), 16);
    engine.setVariation(25);
    EXPECT_EQ(engine.variation(), 19);
    engine.setVariation(-2);
    EXPECT_EQ(engine.variation(), 0);
}

}  // namespace
}  // namespace velto::test
