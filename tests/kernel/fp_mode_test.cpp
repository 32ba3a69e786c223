#include <xmmintrin.h>

#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

constexpr unsigned DEFAULT_MXCSR = 0x1F80;
// Round toward zero, the invalid-operation exception unmasked, the inexact flag
// raised: a mode no kernel step would produce by accident.
constexpr unsigned CALLER_MXCSR = (DEFAULT_MXCSR | 0x6000 | 0x0020) & ~0x0080u;

using RenderMode = KernelModuleTest;

std::vector<float> renderNote(const KernelApi& k, uint32_t h, unsigned callerMode, unsigned* modeAfter) {
    std::vector<float> out;
    float* data = nullptr;
    size_t count = 0;
    k.outputView(h, &data, &count);
    EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_ON, 0, 60, 1), 0);
    for (int block = 0; block < 8; ++block) {
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(callerMode);
        const double status = k.process(h, 128);
        *modeAfter = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(status, 0);
        out.insert(out.end(), data, data + 256);
    }
    return out;
}

TEST_F(RenderMode, ProcessRestoresTheCallersFloatingPointModeAndIgnoresIt) {
    unsigned after = 0;
    const std::vector<float> underDefault = renderNote(k, createInstance(), DEFAULT_MXCSR, &after);
    EXPECT_EQ(after, DEFAULT_MXCSR);
    const std::vector<float> underCaller = renderNote(k, createInstance(), CALLER_MXCSR, &after);
    EXPECT_EQ(after, CALLER_MXCSR);
    EXPECT_EQ(underCaller, underDefault) << "the samples do not depend on the caller's rounding mode";
}

}  // namespace
}  // namespace velto::kernel::test
