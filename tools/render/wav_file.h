// Writes interleaved float frames as a 24-bit PCM WAV file.
#pragma once

#include <string>
#include <vector>

namespace velto::render {

// Returns an empty text on success, else what went wrong.
std::string writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);

}  // namespace velto::render
