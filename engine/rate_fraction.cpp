#include "rate_fraction.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr double kMinimumRate = 0.000001;
constexpr double kMaximumRate = 4000000.0;
constexpr std::uint64_t kMicroHertz = 1000000;
constexpr unsigned kPhases = 1024;
constexpr unsigned kLastPhase = kPhases - 1;
constexpr std::uint64_t kHostDelay = 16;
constexpr std::uint64_t kKernelDelay = 20;

std::uint64_t greatestCommonDivisor(std::uint64_t a, std::uint64_t b) {
    while (b != 0) {
        const std::uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Division rounding towards minus infinity, for a positive divisor.
i128 floorDivide(i128 n, i128 d) {
    i128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return q;
}

}  // namespace

bool reduceHostRate(double sampleRate, RateFraction& rate) {
    if (!std::isfinite(sampleRate) || sampleRate > kMaximumRate || sampleRate < kMinimumRate) return false;
    // The range test bounds r far below 2^64, so the conversion below is exact.
    const double r = std::round(sampleRate * static_cast<double>(kMicroHertz));
    if (r < 1.0) return false;
    const std::uint64_t microHertz = static_cast<std::uint64_t>(r);
    const std::uint64_t g = greatestCommonDivisor(microHertz, kMicroHertz);
    rate.numerator = microHertz / g;
    rate.denominator = kMicroHertz / g;
    return std::isfinite(rate.value());
}

std::uint64_t adapterFifoCapacity(const RateFraction& rate, int maxBlockFrames) {
    const u128 block = static_cast<u128>(maxBlockFrames > 0 ? maxBlockFrames : 0);
    const u128 scaled = static_cast<u128>(rate.denominator) * block * kKernelRate;
    const u128 q = (scaled + rate.numerator - 1) / rate.numerator;
    const u128 capacity = std::max(q + 64, 3 * block + 8);
    const u128 ceiling = UINT64_MAX;
    return static_cast<std::uint64_t>(std::min(capacity, ceiling));
}

std::uint64_t hostFrameAtKernelFrame(const RateFraction& rate, std::uint64_t kernelFrame) {
    const u128 n = static_cast<u128>(kernelFrame) * rate.numerator;
    return static_cast<std::uint64_t>(n / (static_cast<u128>(rate.denominator) * kKernelRate));
}

unsigned inputPhaseAtKernelFrame(const RateFraction& rate, std::uint64_t kernelFrame, std::uint64_t hostFrame) {
    const u128 perHostFrame = static_cast<u128>(rate.denominator) * kKernelRate;
    const u128 fraction = static_cast<u128>(kernelFrame) * rate.numerator - static_cast<u128>(hostFrame) * perHostFrame;
    const u128 phase = (fraction * kPhases + perHostFrame / 2) / perHostFrame;
    return static_cast<unsigned>(std::min<u128>(phase, kLastPhase));
}

std::uint64_t kernelFrameAtHostTime(const RateFraction& rate, std::uint64_t hostTime) {
    const u128 n = static_cast<u128>(hostTime) * rate.denominator * kKernelRate + rate.numerator / 2;
    return static_cast<std::uint64_t>(n / rate.numerator);
}

KernelReadPosition kernelPositionForHostOutput(const RateFraction& rate, std::uint64_t hostFrame) {
    const i128 numerator = static_cast<i128>(rate.numerator);
    const i128 n = (static_cast<i128>(hostFrame) - static_cast<i128>(kHostDelay)) *
                       static_cast<i128>(rate.denominator) * static_cast<i128>(kKernelRate) -
                   static_cast<i128>(kKernelDelay) * numerator;
    const i128 frame = floorDivide(n, numerator);
    if (frame < 0) return {static_cast<std::int64_t>(frame), 0};
    const i128 phase = ((n - frame * numerator) * kPhases + numerator / 2) / numerator;
    return {static_cast<std::int64_t>(frame), static_cast<unsigned>(std::min<i128>(phase, kLastPhase))};
}

}  // namespace velto
