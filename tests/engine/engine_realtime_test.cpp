// The audio-thread side of the engine allocates nothing: pushes and block
// rendering on the real kernel, directly and through the sample-rate adapter,
// with voices starting and stealing, parameters changing and restores arriving.
#include <gtest/gtest.h>

#include <vector>

#include "alloc_counter.h"
#include "kernel_48k_only.h"
#include "kernel_engine.h"

namespace velto::test {
namespace {

struct Case {
    const char* name;
    const KernelApi* kernel;
    double rate;
    bool converted;
};

TEST(EngineRealtime, PushesAndBlocksAllocateNothing) {
    const Case cases[] = {
        {"direct", &staticKernelApi(), 44100, false},
        {"adapter", &kernel48kOnlyApi(), 44100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KernelEngine engine(*c.kernel);
        ASSERT_TRUE(engine.setup(c.rate, 1024));
        ASSERT_EQ(engine.rateConverted(), c.converted);
        std::vector<float> left(1024), right(1024), third(1024);
        float* outputs[] = {left.data(), right.data(), third.data()};
        bool sound = false;

        velto::test::AllocationScope scope;
        for (int block = 0; block < 300; ++block) {
            const int frames = 1 + (block * 37) % 1024;
            if (block % 50 == 10) engine.setParamValue(3, 2.0 - block / 300.0);
            engine.pushParamNormalized(2, (block % 10) / 10.0, 0);
            engine.pushParamNormalized(1, (block % 4) / 3.0, frames / 2);
            for (int n = 0; n < 14; ++n) engine.pushNoteOn(48 + (block + n) % 30, 0.7, (n * 13) % frames, 0, 0);
            engine.pushNoteOff(50, frames - 1, 0, 0);
            engine.pushController(64, 127, 0, 0, 0);
            engine.processBlock(nullptr, 0, outputs, 3, frames);
            ASSERT_FALSE(engine.blockFailed()) << block;
            if (block % 25 == 0) engine.processBlock(nullptr, 0, nullptr, 0, 0);
            for (int f = 0; f < frames; ++f) sound = sound || left[f] != 0.0f;
        }
        EXPECT_EQ(scope.count(), 0u);
        EXPECT_TRUE(sound);
    }
}

}  // namespace
}  // namespace velto::test
