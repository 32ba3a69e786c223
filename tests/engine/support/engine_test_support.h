// Helpers shared by the engine tests: host output buffers and a fixture with an
// engine driving the recording fake kernel.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_kernel.h"
#include "kernel_engine.h"

namespace velto::test {

// Planar host channels, pre-filled with a marker so untouched samples show.
struct HostChannels {
    static constexpr float kUntouched = 7.0f;

    HostChannels(int channelCount, int frames) : samples(channelCount, std::vector<float>(frames, kUntouched)) {
        for (auto& channel : samples) pointers.push_back(channel.data());
    }
    float* const* data() { return pointers.data(); }
    int count() const { return static_cast<int>(pointers.size()); }
    const std::vector<float>& operator[](int c) const { return samples[c]; }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

class FakeKernelEngineTest : public ::testing::Test {
protected:
    void SetUp() override { resetFakeKernel(); }

    // A ready engine on the fake, which accepts every rate unless told otherwise.
    std::unique_ptr<KernelEngine> readyEngine(double rate = 48000, int maxBlockFrames = 512) {
        auto engine = std::make_unique<KernelEngine>(fakeKernelApi());
        EXPECT_TRUE(engine->setup(rate, maxBlockFrames));
        return engine;
    }

    // Renders one block of stereo output.
    HostChannels render(KernelEngine& engine, int frames, int channels = 2) {
        HostChannels out(channels, frames);
        engine.processBlock(nullptr, 0, out.data(), out.count(), frames);
        return out;
    }

    FakeKernel& fake() { return fakeKernel(); }
};

// Records of the store with the given code.
inline int countRecords(const velto_runtime_diagnostic_ring& store, DiagnosticCode code) {
    int n = 0;
    for (std::uint32_t i = 0; i < store.count; ++i) n += store.records[i].code == static_cast<std::uint32_t>(code);
    return n;
}

}  // namespace velto::test
