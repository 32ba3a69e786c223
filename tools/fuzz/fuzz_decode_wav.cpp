#include <cmath>
#include <string>

#include "banks/wav_decode.h"
#include "tools/fuzz/fuzz_input.h"

// Every decoded sample is a finite 16-bit step within full scale, and no file
// yields more frames than it has pairs of bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::WavAudio audio;
    std::string error;
    const bool decoded =
        velto::decodeWav(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), audio, error);
    if (!decoded) {
        velto::fuzz::require(!error.empty());
        return 0;
    }
    velto::fuzz::require(!audio.samples.empty() && audio.samples.size() <= size / 2);
    velto::fuzz::require(audio.sampleRate > 0.0);
    for (const float sample : audio.samples) {
        const double steps = static_cast<double>(sample) * 32768.0;
        velto::fuzz::require(std::isfinite(sample) && steps >= -32768.0 && steps <= 32767.0 &&
                             steps == std::floor(steps));
    }
    return 0;
}
