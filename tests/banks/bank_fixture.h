// Bank folders built on the spot for the loader's tests: a temporary folder,
// WAV files of any shape, and a small valid bank to break one piece at a time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velto::test {

// A fresh folder under the temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes `bytes` to the relative path, creating folders on the way.
    void write(const std::string& relative, const std::string& bytes) const;
    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string path_;
};

struct WavShape {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    bool extensible = false;  // writes tag 0xFFFE with `formatTag` as the sub-format
};

// A RIFF/WAVE file with a "fmt " chunk of `shape` and a "data" chunk of `data`.
std::vector<std::uint8_t> wavFile(const WavShape& shape, const std::vector<std::uint8_t>& data);
// Mono 16-bit PCM frames.
std::vector<std::uint8_t> wav16(const std::vector<std::int16_t>& frames, std::uint32_t sampleRate = 44100);
std::vector<std::uint8_t> floatBytes(const std::vector<float>& samples);

std::string sha256Of(const std::vector<std::uint8_t>& bytes);

// "[" items joined by commas "]".
std::string jsonArray(std::initializer_list<std::string> items);

// A valid bank: asset "tone" (tone.wav, 100 frames at 44100 Hz), instrument
// "piano" (piano.json) with one zone "z1" playing it. Tests overwrite pieces.
class SampleBank : public TempFolder {
public:
    SampleBank();
    // A manifest of the given members (assetTable etc. given as JSON texts).
    void writeManifest(const std::string& assetTable, const std::string& instruments,
                       const std::string& extraMembers = "") const;
    // An instrument document holding `zones` (a JSON array text).
    void writeInstrument(const std::string& relative, const std::string& zones) const;
    // The assetTable entry for a file already written.
    std::string assetEntry(const std::string& id, const std::string& relative) const;

    std::vector<std::uint8_t> tone;
};

}  // namespace velto::test
