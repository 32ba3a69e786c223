/*
 * Installs a sink that prints each panic as "[context] message@location" to stderr, then uses
 * death tests to check that an out-of-range voice reset and a direct kernelPanic both reach that
 * sink and end the process.
 */
#include <cstdio>

#include "kernel_test_support.h"
#include "panic.h"

namespace velto::kernel::test {
namespace {

int32_t printingSink(void* context, const uint8_t* message, size_t length, uint64_t location) {
    std::fprintf(stderr, "[%s] %.*s@%llu\n", static_cast<const char*>(context), static_cast<int>(length),
                 reinterpret_cast<const char*>(message), static_cast<unsigned long long>(location));
    return 0;
}

TEST(KernelPanicDeathTest, AnInternalFaultReachesTheSinkAndNeverReturns) {
    static char context[] = "sink";
    staticKernelApi().setPanicSink(printingSink, context);
    auto state = preparedState();
    // Asking to reset voice index MODAL_STRUCK_MAX_VOICES is one past the last voice, and the
    // expected text shows the message itself ends in a newline before "@2".
    EXPECT_DEATH(resetModalStruckVoice(state->modal, MODAL_STRUCK_MAX_VOICES),
                 "\\[sink\\] kernc: index out of range\n@2");
    EXPECT_DEATH(kernelPanic(OUT_OF_MEMORY_MESSAGE, FaultLocation::OutOfMemory), "\\[sink\\] kernc: out of memory\n@1");
    // Clears the sink so later tests in this process do not print through the static context.
    staticKernelApi().setPanicSink(nullptr, nullptr);
}

}  // namespace
}  // namespace velto::kernel::test
