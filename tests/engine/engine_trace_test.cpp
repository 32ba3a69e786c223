// The trace file: its lines and their flushing. The trace is process-wide and
// opened on first use, so this program names its own file before anything runs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_test_support.h"
#include "kernel_trace.h"

namespace velto::test {
namespace {

std::string tracePath() {
    static const std::string path = "/tmp/velto_engine_trace_" + std::to_string(getpid()) + ".log";
    return path;
}

class TraceFileEnvironment : public ::testing::Environment {
public:
    TraceFileEnvironment() { setenv("VELTO_KERNEL_TRACE", tracePath().c_str(), 1); }
    void TearDown() override { std::remove(tracePath().c_str()); }
};

::testing::Environment* const traceEnvironment = ::testing::AddGlobalTestEnvironment(new TraceFileEnvironment);

std::string readTrace() {
    std::ifstream file(tracePath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The trace written since `offset`, read while the writer still holds the file
// open: only what was flushed is visible.
std::string traceSince(std::size_t offset) { return readTrace().substr(offset); }

template <typename... Args>
std::string line(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

using EngineTrace = FakeKernelEngineTest;

TEST_F(EngineTrace, SetupLineIsWrittenAndFlushed) {
    ASSERT_TRUE(kernelTraceEnabled());
    fake().ratePolicy = FakeRatePolicy::Only48000;
    KernelEngine engine(fakeKernelApi());
    const std::size_t start = readTrace().size();
    ASSERT_TRUE(engine.setup(44100.5, 256));
    EXPECT_EQ(traceSince(start), line("S this=%p rate=%.17g kernelRate=%.17g handle=%u\n", static_cast<void*>(&engine),
                                      44100.5, 48000.0, engine.instanceToken()));
}

TEST_F(EngineTrace, BlockAndEventLinesAreFlushedPerSubBlock) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(6, 0.9);
    ASSERT_TRUE(engine.setup(48000, 512));
    fake().refusedPitch = 200;
    ASSERT_TRUE(engine.pushParamNormalized(2, 0.25, 130));
    ASSERT_TRUE(engine.pushNoteOn(200, 0.5, 140, 0, 0));
    ASSERT_TRUE(engine.pushNoteOff(61, 3, 0, 0));
    const std::size_t start = readTrace().size();
    HostChannels out(2, 200);
    engine.processBlock(nullptr, 0, out.data(), 2, 200);
    const unsigned long long blk = currentTraceBlock();
    const void* self = &engine;
    const std::string expected =
        line("B this=%p blk=%llu off=0 chunk=128 frames=200 events=3\n", self, blk) +
        line("E this=%p blk=%llu frame=0 kind=1 a=6 value=%.17g src=republish status=0\n", self, blk, 0.9) +
        line("E this=%p blk=%llu frame=3 kind=3 a=61 value=0 src=queue status=0\n", self, blk) +
        line("B this=%p blk=%llu off=128 chunk=72 frames=200 events=3\n", self, blk) +
        line("E this=%p blk=%llu frame=2 kind=1 a=2 value=0.25 src=queue status=0\n", self, blk) +
        line("E this=%p blk=%llu frame=12 kind=2 a=200 value=0.5 src=queue status=2\n", self, blk);
    EXPECT_EQ(traceSince(start), expected);

    // Each block advances the process-wide counter once.
    const std::size_t next = readTrace().size();
    engine.processBlock(nullptr, 0, out.data(), 2, 16);
    EXPECT_EQ(currentTraceBlock(), blk + 1);
    EXPECT_EQ(traceSince(next), line("B this=%p blk=%llu off=0 chunk=16 frames=16 events=0\n", self, blk + 1));
}

}  // namespace
}  // namespace velto::test
