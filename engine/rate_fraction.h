// The host sample rate as an exact reduced fraction, and the integer position
// arithmetic that ties the host clock to the kernel's 48000 Hz clock. Positions
// are products of 64-bit counters and the fraction's terms, so intermediates use
// 128-bit integers: the two clocks never drift apart however long a stream runs.
#pragma once

#include <cstdint>

namespace velto {

inline constexpr std::uint64_t kKernelRate = 48000;

struct RateFraction {
    std::uint64_t numerator = kKernelRate;
    std::uint64_t denominator = 1;

    double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

// Accepts a finite rate in 0.000001 .. 4000000 Hz, rounds it to a whole number
// of micro-hertz (halves away from zero) and reduces that over 1000000.
bool reduceHostRate(double sampleRate, RateFraction& rate);

// Frames per channel the adapter FIFOs need for host blocks of maxBlockFrames:
// one block's worth of kernel frames plus 64, and at least three blocks plus 8.
std::uint64_t adapterFifoCapacity(const RateFraction& rate, int maxBlockFrames);

// floor(kernelFrame * R / K): the host frame at a kernel frame.
std::uint64_t hostFrameAtKernelFrame(const RateFraction& rate, std::uint64_t kernelFrame);

// Phase, in 1/1024 steps (at most 1023), of a kernel frame past its host frame.
unsigned inputPhaseAtKernelFrame(const RateFraction& rate, std::uint64_t kernelFrame, std::uint64_t hostFrame);

// A host time as a kernel frame, rounded half up.
std::uint64_t kernelFrameAtHostTime(const RateFraction& rate, std::uint64_t hostTime);

// Where host output frame x samples the kernel output: (x - 16) * K / R - 20
// kernel frames, i.e. a fixed delay of 16 host frames and 20 kernel frames.
struct KernelReadPosition {
    std::int64_t frame;  // floor of the position; negative before the stream starts
    unsigned phase;      // fraction past it in 1/1024 steps, at most 1023
};
KernelReadPosition kernelPositionForHostOutput(const RateFraction& rate, std::uint64_t hostFrame);

}  // namespace velto
