#include "wav_file.h"

#include <sndfile.h>

namespace velto::render {

std::string writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return "cannot create " + path + ": " + sf_strerror(nullptr);
    // Out-of-range samples saturate instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    std::string error;
    if (written != frames) error = "cannot write " + path + ": " + sf_strerror(file);
    if (sf_close(file) != 0 && error.empty()) error = "cannot finish " + path;
    return error;
}

}  // namespace velto::render
