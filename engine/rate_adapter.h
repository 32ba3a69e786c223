// The sample-rate adapter's clocks and buffers: host input arrives into an input
// FIFO, is resampled to kernel-rate input frames (which pace how far the kernel
// may render), the kernel's output collects in an output FIFO, and every host
// output frame is a windowed-sinc interpolation of that output at a fixed delay.
// Buffers and tables are allocated by configure on the main thread; everything
// else runs on the audio thread without allocating.
#pragma once

#include <cstdint>
#include <vector>

#include "rate_fraction.h"
#include "sinc_table.h"

namespace velto {

// Two planar channels of `capacity` frames holding absolute frames
// base .. base + fill - 1.
struct PlanarFifo {
    std::vector<float> samples;
    std::uint64_t capacity = 0;
    std::uint64_t fill = 0;
    std::uint64_t base = 0;

    void allocate(std::uint64_t frames);
    float* channel(int c) { return samples.data() + static_cast<std::size_t>(c) * capacity; }
    const float* channel(int c) const { return samples.data() + static_cast<std::size_t>(c) * capacity; }
    // Drops the held frames before absolute frame `keepFrom`.
    void discardBefore(std::uint64_t keepFrom);
    // Appends `frames` frames per channel; a null source appends zeros. False,
    // with nothing appended, when they do not fit.
    bool append(const float* left, const float* right, std::uint64_t frames);
};

class RateAdapter {
public:
    static constexpr int kMaxKernelChunk = 128;

    // Allocates the FIFOs for `capacity` frames and builds both tables for `rate`.
    void configure(const RateFraction& rate, std::uint64_t capacity);
    // Clears every position, fill and base; the FIFO contents stay.
    void reset();

    std::uint64_t hostInputPosition() const { return hostInputPosition_; }
    std::uint64_t kernelRenderedPosition() const { return kernelRenderedPosition_; }
    std::uint64_t kernelFrameAt(std::uint64_t hostTime) const { return kernelFrameAtHostTime(rate_, hostTime); }

    // Drops input no longer needed by the kernel-rate resampler.
    void trimInput();
    // Drops kernel output no longer needed by the next host output frame.
    void trimOutput();
    // Appends one host block of input (zeros where a channel is missing).
    bool appendInput(const float* const* inputs, int inputChannels, int frames);
    // Resamples every kernel frame whose input has fully arrived; returns how many
    // kernel frames may be rendered now.
    std::uint64_t produceKernelInput();
    // Takes n rendered kernel frames from the two kernel planes; false on overflow.
    bool appendKernelOutput(const float* left, const float* right, std::uint64_t n);
    // Accounts for n kernel frames that failed to render.
    void skipKernelOutput(std::uint64_t n) { kernelRenderedPosition_ += n; }
    // Writes one host block of output and advances both host positions.
    void renderOutput(float* const* outputs, int outputChannels, int frames);

private:
    float outputSample(int kernelChannel, const KernelReadPosition& position) const;

    RateFraction rate_;
    std::uint64_t capacity_ = 0;
    PlanarFifo input_;
    PlanarFifo output_;
    std::vector<float> kernelInput_;  // two planar channels of capacity frames
    SincTable inputTable_;
    SincTable outputTable_;
    std::uint64_t hostInputPosition_ = 0;
    std::uint64_t hostOutputPosition_ = 0;
    std::uint64_t kernelInputPosition_ = 0;
    std::uint64_t kernelRenderedPosition_ = 0;
};

}  // namespace velto
