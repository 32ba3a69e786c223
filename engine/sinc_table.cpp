#include "sinc_table.h"

#include <cmath>
#include <numbers>

namespace velto {

namespace {

double sinc(double x) {
    if (std::fabs(x) < 1e-12) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// A Hann window across the 32 taps, zero at both ends.
double window(int tap) { return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * tap / (SincTable::kTaps - 1)); }

}  // namespace

void SincTable::build(double cutoff) {
    taps_.assign(static_cast<std::size_t>(kPhases) * kTaps, 0.0f);
    rowSums_.assign(kPhases, 0.0);
    for (int p = 0; p < kPhases; ++p) {
        float* row = &taps_[static_cast<std::size_t>(p) * kTaps];
        double sum = 0.0;
        for (int j = 0; j < kTaps; ++j) {
            const double x = cutoff * (static_cast<double>(p) / kPhases - (j - kCentreTap));
            const double c = window(j) * cutoff * sinc(x);
            row[j] = static_cast<float>(c);
            sum += c;
        }
        double storedSum = 0.0;
        for (int j = 0; j < kTaps; ++j) {
            if (sum != 0.0) row[j] = static_cast<float>(row[j] / sum);
            storedSum += row[j];
        }
        rowSums_[p] = storedSum;
    }
}

float SincTable::interpolate(const float* held, std::uint64_t base, std::uint64_t fill, std::uint64_t position,
                             unsigned phase) const {
    if (fill == 0) return 0.0f;
    const std::uint64_t last = base + fill - 1;
    auto sample = [&](std::uint64_t offsetPlus15) {
        // The absolute frame position + tap - 15, clamped into the held range.
        const std::uint64_t a = position + offsetPlus15;
        const std::uint64_t wanted = a < kCentreTap ? 0 : a - kCentreTap;
        const std::uint64_t clamped = wanted < base ? base : (wanted > last ? last : wanted);
        return held[clamped - base];
    };
    const double rowSum = rowSums_[phase];
    if (rowSum == 0.0) return sample(kCentreTap);
    const float* row = &taps_[static_cast<std::size_t>(phase) * kTaps];
    float window[kTaps];
    const float* samples = window;
    if (position >= base + kCentreTap && position + (kTaps - kCentreTap - 1) <= last) {
        samples = held + (position - kCentreTap - base);
    } else {
        for (int j = 0; j < kTaps; ++j) window[j] = sample(static_cast<std::uint64_t>(j));
    }
    // Four partial sums keep the additions from waiting on one another.
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    for (int j = 0; j < kTaps; j += 4) {
        a0 += static_cast<double>(row[j]) * samples[j];
        a1 += static_cast<double>(row[j + 1]) * samples[j + 1];
        a2 += static_cast<double>(row[j + 2]) * samples[j + 2];
        a3 += static_cast<double>(row[j + 3]) * samples[j + 3];
    }
    return static_cast<float>(((a0 + a1) + (a2 + a3)) / rowSum);
}

}  // namespace velto
