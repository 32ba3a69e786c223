// The bank loader's WAV decoder. It accepts exactly the WAV shapes the bank
// format allows (mono or stereo; 16- or 24-bit integer PCM or 32-bit float)
// and reduces every file to mono samples at 16-bit resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

struct WavAudio {
    std::vector<float> samples;  // mono
    double sampleRate = 48000.0;
};

// Decodes a whole WAV file. On false `error` names why and `audio` is
// unspecified. A data chunk cut short by the end of the file is accepted up to
// what is there.
bool decodeWav(const std::vector<std::uint8_t>& bytes, WavAudio& audio, std::string& error);
bool decodeWav(const std::uint8_t* bytes, std::size_t length, WavAudio& audio, std::string& error);

}  // namespace velto
