// Peak and RMS level of a rendering, in dBFS.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto::render {

struct Levels {
    double peak;  // largest absolute sample
    double rms;   // over every sample of every channel
};

inline Levels measureLevels(const std::vector<float>& samples) {
    double peak = 0;
    double sumOfSquares = 0;
    for (float s : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
        sumOfSquares += static_cast<double>(s) * s;
    }
    return {peak, samples.empty() ? 0 : std::sqrt(sumOfSquares / static_cast<double>(samples.size()))};
}

inline double toDbfs(double level) { return level > 0 ? 20 * std::log10(level) : -INFINITY; }

}  // namespace velto::render
