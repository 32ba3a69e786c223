// A windowed-sinc interpolation kernel: 1024 phases of 32 taps, normalised to
// unity gain at DC. Tap j weighs the sample at offset j - 15 from the integer
// position; phase p stands for the fraction p / 1024 past it.
#pragma once

#include <cstdint>
#include <vector>

namespace velto {

class SincTable {
public:
    static constexpr int kPhases = 1024;
    static constexpr int kTaps = 32;
    static constexpr int kCentreTap = 15;

    // Builds the table for a low-pass cutoff `cutoff` (1 = the Nyquist frequency
    // of the slower of the two clocks it joins). Allocates; main thread only.
    void build(double cutoff);

    // The interpolated value of a channel whose held frames are
    // `held[0 .. fill - 1]` at absolute frames base .. base + fill - 1, at absolute
    // frame `position` and `phase`. Frames outside the held range read the nearest
    // held one; with nothing held the value is 0.
    float interpolate(const float* held, std::uint64_t base, std::uint64_t fill, std::uint64_t position,
                      unsigned phase) const;

    float coefficient(int phase, int tap) const { return taps_[static_cast<std::size_t>(phase) * kTaps + tap]; }

private:
    std::vector<float> taps_;
    std::vector<double> rowSums_;  // sum of each row's stored coefficients
};

}  // namespace velto
