// The audio-thread entry points allocate nothing, also while voices start,
// steal, release and end, and while tables are rebuilt.
#include "alloc_counter.h"
#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

using KernelRealtime = KernelModuleTest;

TEST_F(KernelRealtime, PushEventProcessResetAndViewsAllocateNothing) {
    const uint32_t h = createInstance();
    float* data = nullptr;
    size_t count = 0;
    velto::test::AllocationScope scope;
    for (int block = 0; block < 400; ++block) {
        const uint32_t note = 60 + static_cast<uint32_t>(block % 13) * 2;
        EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_PARAMETER, 0, 1, block % 4), 0);  // layout: tables rebuild
        EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_ON, 5, note, 0.9), 0);
        EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_OFF, 90, note - 2, 0), 0);
        EXPECT_EQ(k.process(h, 128), 0);
        k.outputView(h, &data, &count);
        k.inputView(h, &data, &count);
        if (block % 100 == 99) {
            EXPECT_EQ(k.reset(h), 0);
        }
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace velto::kernel::test
