// Instances rendering on different threads never disturb one another, also while
// the main thread creates and destroys other instances.
#include <thread>
#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

// Two hundred 128-frame blocks, with a note-on every 20 blocks.
constexpr int BLOCKS = 200;

// Renders one instance's phrase and collects every output sample. The output pointer is fetched
// once and read after each process call.
std::vector<float> renderOn(const KernelApi& k, uint32_t h, uint32_t note) {
    float* data = nullptr;
    size_t count = 0;
    k.outputView(h, &data, &count);
    std::vector<float> out;
    for (int block = 0; block < BLOCKS; ++block) {
        if (block % 20 == 0) {
            EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_ON, 3, note, 0.8), 0);
        }
        EXPECT_EQ(k.process(h, 128), 0);
        out.insert(out.end(), data, data + count);
    }
    return out;
}

using KernelThreads = KernelModuleTest;

// Two instances render concurrently while the main thread creates, processes and destroys fifty
// more.
TEST_F(KernelThreads, InstancesOnSeparateThreadsRenderAsTheyWouldAlone) {
    const uint32_t a = createInstance();
    const uint32_t b = createInstance();
    std::vector<float> outA, outB;
    std::thread threadA([&] { outA = renderOn(k, a, 60); });
    std::thread threadB([&] { outB = renderOn(k, b, 67); });
    for (int i = 0; i < 50; ++i) {
        const double extra = k.create(128, 0, 2, RATE);
        EXPECT_NE(extra, 0);
        EXPECT_EQ(k.process(static_cast<uint32_t>(extra), 128), 0);
        EXPECT_EQ(k.destroy(static_cast<uint32_t>(extra)), 0);
    }
    threadA.join();
    threadB.join();

    // Reset returns each instance to its starting state, so a second, undisturbed render on this
    // thread must equal what the threaded render produced.
    EXPECT_EQ(k.reset(a), 0);
    EXPECT_EQ(k.reset(b), 0);
    EXPECT_EQ(outA, renderOn(k, a, 60));
    EXPECT_EQ(outB, renderOn(k, b, 67));
}

}  // namespace
}  // namespace velto::kernel::test
