/*
 * Keeps two planar stereo FIFOs addressed by absolute frame numbers, one for host input and one
 * for kernel output, and moves audio between host and kernel rates with two sinc tables. Per host
 * block the expected order is appendInput, produceKernelInput, rendering and appendKernelOutput or
 * skipKernelOutput, then renderOutput, with the trims dropping frames the interpolators can no
 * longer reach. Positions only grow between resets, and the RateFraction helpers map each position
 * to the frame and phase on the other clock.
 */
#include "rate_adapter.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// Host frames after a resampling centre that must have arrived, and kernel
// frames kept behind the read positions, both the reach of the 32-tap kernels.
constexpr std::uint64_t kLookahead = 16;
constexpr std::uint64_t kKeptBehind = 16;

// A null source stands for a missing channel and yields silence.
void copyOrZero(float* destination, const float* source, std::uint64_t frames) {
    if (source != nullptr) {
        std::memcpy(destination, source, frames * sizeof(float));
    } else {
        std::fill(destination, destination + frames, 0.0f);
    }
}

}  // namespace

void PlanarFifo::allocate(std::uint64_t frames) {
    // Channel c starts at c * capacity, so both planes live in one allocation.
    samples.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    capacity = frames;
    fill = 0;
    base = 0;
}

void PlanarFifo::discardBefore(std::uint64_t keepFrom) {
    // The drop is capped at fill, so base stops at the last held frame: with base 100 and fill 50,
    // keepFrom 120 keeps 30 frames from 120, while keepFrom 200 empties the FIFO and leaves base
    // at 150.
    if (keepFrom <= base) return;
    const std::uint64_t drop = std::min(keepFrom - base, fill);
    const std::uint64_t kept = fill - drop;
    for (int c = 0; c < 2; ++c) std::memmove(channel(c), channel(c) + drop, kept * sizeof(float));
    fill = kept;
    base += drop;
}

bool PlanarFifo::append(const float* left, const float* right, std::uint64_t frames) {
    // Checked once for both channels, so a failing append leaves fill and contents as they were.
    if (fill + frames > capacity) return false;
    copyOrZero(channel(0) + fill, left, frames);
    copyOrZero(channel(1) + fill, right, frames);
    fill += frames;
    return true;
}

void RateAdapter::configure(const RateFraction& rate, std::uint64_t capacity) {
    rate_ = rate;
    capacity_ = capacity;
    input_.allocate(capacity);
    output_.allocate(capacity);
    kernelInput_.assign(static_cast<std::size_t>(capacity) * 2, 0.0f);
    const double hostRate = rate.value();
    const double kernelRate = static_cast<double>(kKernelRate);
    // Each table gets the ratio of its target rate to its source rate, capped at 1; with a host
    // rate twice the kernel rate the input table gets 0.5 and the output table 1.
    inputTable_.build(std::min(kernelRate / hostRate, 1.0));
    outputTable_.build(std::min(hostRate / kernelRate, 1.0));
    reset();
}

void RateAdapter::reset() {
    // Only counters are cleared; the buffers keep their allocation.
    input_.fill = input_.base = 0;
    output_.fill = output_.base = 0;
    hostInputPosition_ = hostOutputPosition_ = 0;
    kernelInputPosition_ = kernelRenderedPosition_ = 0;
}

void RateAdapter::trimInput() {
    const std::uint64_t h = hostFrameAtKernelFrame(rate_, kernelInputPosition_);
    // Keeps 16 host frames before the one under the next kernel input frame; below 16 it keeps
    // everything, which avoids unsigned wrap.
    input_.discardBefore(h >= kKeptBehind ? h - kKeptBehind : 0);
}

void RateAdapter::trimOutput() {
    const std::int64_t u = kernelPositionForHostOutput(rate_, hostOutputPosition_).frame;
    // The mapped kernel frame is signed and can be negative before the delay has passed, hence the
    // signed comparison.
    output_.discardBefore(u > static_cast<std::int64_t>(kKeptBehind) ? static_cast<std::uint64_t>(u) - kKeptBehind : 0);
}

bool RateAdapter::appendInput(const float* const* inputs, int inputChannels, int frames) {
    const float* left = (inputs != nullptr && inputChannels >= 1) ? inputs[0] : nullptr;
    const float* right = (inputs != nullptr && inputChannels >= 2) ? inputs[1] : nullptr;
    return input_.append(left, right, static_cast<std::uint64_t>(frames));
}

std::uint64_t RateAdapter::produceKernelInput() {
    std::uint64_t produced = 0;
    // kernelInput_ holds capacity_ frames per channel and is refilled from index 0, so each call's
    // frames must be used before the next call.
    while (produced < capacity_) {
        const std::uint64_t t = kernelInputPosition_;
        const std::uint64_t m = hostFrameAtKernelFrame(rate_, t);
        // Kernel frame t needs host frames through m + 16; for example with base 0 and fill 40, m
        // may be at most 23.
        if (input_.base + input_.fill <= m + kLookahead) break;
        const unsigned phase = inputPhaseAtKernelFrame(rate_, t, m);
        for (int c = 0; c < 2; ++c) {
            kernelInput_[static_cast<std::size_t>(c) * capacity_ + produced] =
                inputTable_.interpolate(input_.channel(c), input_.base, input_.fill, m, phase);
        }
        ++kernelInputPosition_;
        ++produced;
    }
    return produced;
}

bool RateAdapter::appendKernelOutput(const float* left, const float* right, std::uint64_t n) {
    // On overflow nothing is appended and the rendered position stays put.
    if (!output_.append(left, right, n)) return false;
    kernelRenderedPosition_ += n;
    return true;
}

float RateAdapter::outputSample(int kernelChannel, const KernelReadPosition& position) const {
    const std::uint64_t t = static_cast<std::uint64_t>(position.frame);
    // Silence when the frame was already discarded or its 16 following frames have not been
    // rendered yet.
    if (t < output_.base || t + kLookahead >= output_.base + output_.fill) return 0.0f;
    return outputTable_.interpolate(output_.channel(kernelChannel), output_.base, output_.fill, t, position.phase);
}

void RateAdapter::renderOutput(float* const* outputs, int outputChannels, int frames) {
    // Input is counted here, at output time, so both host positions advance by the same block.
    hostInputPosition_ += static_cast<std::uint64_t>(frames);
    for (int i = 0; i < frames; ++i) {
        const KernelReadPosition position =
            kernelPositionForHostOutput(rate_, hostOutputPosition_ + static_cast<std::uint64_t>(i));
        for (int c = 0; c < outputChannels; ++c) {
            if (outputs[c] == nullptr) continue;
            // Channels past the stereo pair carry the left channel.
            outputs[c][i] = position.frame < 0 ? 0.0f : outputSample(c < 2 ? c : 0, position);
        }
    }
    // Advanced after the loop, so frame i maps from the block's starting position plus i.
    hostOutputPosition_ += static_cast<std::uint64_t>(frames);
}

}  // namespace velto
