/*
 * Builds the flag word one channel at a time, up to kFlaggedChannels or channelCount, whichever is
 * smaller. It sets bit n for each channel n that isSilent accepts.
 */
#include "shell/silence_flags.h"

#include <algorithm>

namespace velto {

namespace {

constexpr std::int32_t kFlaggedChannels = 63;

bool isSilent(const float* channel, std::int32_t frames) {
    // A null channel buffer counts as silent. With zero or negative frames the loop does not run,
    // so every channel counts as silent.
    if (channel == nullptr) return true;
    for (std::int32_t frame = 0; frame < frames; ++frame)
        if (channel[frame] != 0.0f) return false;
    return true;
}

}  // namespace

std::uint64_t silenceFlags(float* const* channels, std::int32_t channelCount, std::int32_t frames) {
    std::uint64_t flags = 0;
    if (channels == nullptr) return flags;
    // A negative channelCount gives a negative limit, so no channel is tested and the answer is 0.
    const std::int32_t flagged = std::min(channelCount, kFlaggedChannels);
    for (std::int32_t channel = 0; channel < flagged; ++channel)
        if (isSilent(channels[channel], frames)) flags |= std::uint64_t{1} << channel;
    return flags;
}

}  // namespace velto
