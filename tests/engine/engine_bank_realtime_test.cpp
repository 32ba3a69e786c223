// The audio thread allocates nothing and never waits while the main thread
// offers banks that the engine refuses and publishes pad overrides, and every
// pad set it reads stays alive and whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "alloc_counter.h"
#include "bank_fixture.h"
#include "kernel_engine.h"
#include "runtime_bank_handoff.h"

namespace velto::test {
namespace {

TEST(EngineBankRealtime, ProcessAllocatesNothingWhileBanksAreOfferedAndPadsChange) {
    KernelEngine engine;
    ASSERT_TRUE(engine.setup(48000, 256));
    SampleBank bank;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> audioAllocations{0};
    std::atomic<int> blocks{0};
    bool padsWhole = true;

    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[] = {left.data(), right.data()};
        AllocationScope scope;
        while (!stop.load() || blocks.load() < 50) {
            engine.pushNoteOn(60 + blocks.load() % 12, 0.8, 0, 0, 0);
            engine.processBlock(nullptr, 0, outputs, 2, 256);
            if (const SamplerPadOverrides* pads = engine.padOverridesForAudio())
                for (const SamplerPadOverride& pad : *pads)
                    padsWhole = padsWhole && pad.id.size() == 4 && pad.gain == 2.0;
            blocks.fetch_add(1);
        }
        audioAllocations.store(scope.count());
    });

    for (int round = 0; round < 40; ++round) {
        EXPECT_EQ(loadAndPublishRuntimeBank(engine, bank.path(), "user-folder", ""),
                  "bank-too-large\nthe engine refused the staged bank (arena capacity)");
        SamplerPadOverrides pads(1 + round % 5);
        for (SamplerPadOverride& pad : pads) {
            pad.id = "pad" + std::to_string(round % 10);
            pad.flags = kPadGain;
            pad.gain = 2.0;
        }
        EXPECT_TRUE(engine.publishSamplerPadOverrides(pads));
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_TRUE(padsWhole);
    EXPECT_FALSE(engine.blockFailed());
    EXPECT_LE(engine.retiredPadOverrideCount(), 1u);
}

}  // namespace
}  // namespace velto::test
