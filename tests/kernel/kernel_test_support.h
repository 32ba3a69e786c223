// Shared helpers of the kernel tests: a prepared processor state, stretch
// rendering at the processor level, and a fresh kernel module at the entry level.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kalimba_processor.h"
#include "kernel_api.h"

namespace velto::kernel::test {

inline constexpr double RATE = 48000;

inline std::unique_ptr<KernelState> preparedState(double sampleRate = RATE) {
    std::unique_ptr<KernelState> state = createState();
    EXPECT_TRUE(prepare(*state, PrepareRecord{0, KALIMBA_MAX_FRAMES, 2, sampleRate}));
    return state;
}

// Two 128-frame planes, as the entry layer lays out an instance's output.
struct Planes {
    std::array<float, 2 * KALIMBA_MAX_FRAMES> data{};
    BlockRecord block(double offset, double count) {
        return BlockRecord{
            KALIMBA_MAX_FRAMES, count, offset, FloatView{data.data(), 0}, 0, FloatView{data.data(), data.size()}, 2};
    }
    float left(int f) const { return data[f]; }
    float right(int f) const { return data[KALIMBA_MAX_FRAMES + f]; }
};

struct Rendered {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders `frames` frames through the processor in 128-frame blocks.
inline Rendered renderFrames(KernelState& state, int frames) {
    Rendered out;
    Planes planes;
    for (int done = 0; done < frames; done += KALIMBA_MAX_FRAMES) {
        const int count = std::min(KALIMBA_MAX_FRAMES, frames - done);
        EXPECT_TRUE(process(state, planes.block(0, count)));
        for (int f = 0; f < count; ++f) {
            out.left.push_back(planes.left(f));
            out.right.push_back(planes.right(f));
        }
    }
    return out;
}

inline int activeVoices(const KernelState& state) {
    int n = 0;
    for (int v = 0; v < MODAL_STRUCK_MAX_VOICES; ++v) n += state.modal.voiceActive[v];
    return n;
}

// The entry interface of the statically linked kernel, freshly initialised.
class KernelModuleTest : public ::testing::Test {
protected:
    const KernelApi& k = staticKernelApi();
    void SetUp() override { ASSERT_EQ(k.runtimeInit(), 0); }

    uint32_t createInstance() {
        const double handle = k.create(VELTO_KERNEL_MAX_FRAMES, 0, 2, RATE);
        EXPECT_NE(handle, 0);
        return static_cast<uint32_t>(handle);
    }

    const float* output(uint32_t handle) {
        float* data = nullptr;
        size_t count = 0;
        k.outputView(handle, &data, &count);
        EXPECT_EQ(count, static_cast<size_t>(VELTO_KERNEL_OUTPUT_REGION));
        return data;
    }
};

}  // namespace velto::kernel::test
