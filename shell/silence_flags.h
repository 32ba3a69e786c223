// The silence flags of an output bus: bit i set when channel i is absent or
// every sample of the block is exactly zero. Only the 63 lowest bits are ever
// used, so channels from 63 on are never flagged. Each channel is read up to
// its first non-zero sample.
#pragma once

#include <cstdint>

namespace velto {

std::uint64_t silenceFlags(float* const* channels, std::int32_t channelCount, std::int32_t frames);

}  // namespace velto
