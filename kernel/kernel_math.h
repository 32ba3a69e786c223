// Small numeric helpers shared by the kernel's layers. They pin down rounding
// and clamping exactly, because the rendered samples depend on every step.
#pragma once

#include <cmath>
#include <cstdint>

namespace velto::kernel {

// Rounds to the nearest integer with halves going up (-2.5 -> -2, 2.5 -> 3).
inline double roundHalfUp(double x) {
    const double lower = std::floor(x);
    return (x - lower < 0.5) ? lower : lower + 1.0;
}

inline double clampTo(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Converts a whole-number double to int32 without undefined behaviour: a sample
// rate as large as a float allows makes frame counts overflow 32 bits, so they
// saturate instead.
inline int32_t saturateToInt32(double x) {
    if (!(x > -2147483648.0)) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// floor(x) taken modulo 2^32, for values that are stored as unsigned 32-bit words.
inline uint32_t wrapToUint32(double x) {
    if (!std::isfinite(x)) return 0;
    double m = std::fmod(std::floor(x), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

inline bool isWholeNumber(double x) { return std::isfinite(x) && std::floor(x) == x; }

}  // namespace velto::kernel
