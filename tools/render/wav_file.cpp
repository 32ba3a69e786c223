#include "wav_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velto::render {
namespace {

std::string writeWavFile(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return sf_strerror(nullptr);
    // Out-of-range samples saturate instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    std::string error;
    if (written != frames) error = sf_strerror(file);
    if (sf_close(file) != 0 && error.empty()) error = "the file could not be finished";
    return error;
}

}  // namespace

std::string writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate) {
    // Written beside the target and renamed over it, so a failure leaves either
    // the earlier file or nothing, never a partial WAV file.
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    std::string error = writeWavFile(partial, interleaved, channels, sampleRate);
    if (error.empty() && std::rename(partial.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (error.empty()) return {};
    std::remove(partial.c_str());
    return "cannot write " + path + ": " + error;
}

}  // namespace velto::render
