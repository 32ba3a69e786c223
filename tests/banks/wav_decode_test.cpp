// The bank WAV decoder: accepted shapes, the 16-bit resolution rule, chunk
// walking (padding, truncation, the last data chunk) and every refusal text.
#include <gtest/gtest.h>

#include <limits>

#include "bank_fixture.h"
#include "banks/wav_decode.h"

namespace velto::test {
namespace {

// The low 24 bits, little-endian: -8388608 gives 00 00 80 and 4194304 gives 00 00 40.
std::vector<std::uint8_t> bytes24(std::int32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
}

// A failure is recorded with the decoder's text, and whatever audio exists is still returned.
WavAudio decodeOk(const std::vector<std::uint8_t>& file) {
    WavAudio audio;
    std::string error;
    EXPECT_TRUE(decodeWav(file, audio, error)) << error;
    return audio;
}

std::string decodeError(const std::vector<std::uint8_t>& file) {
    WavAudio audio;
    std::string error;
    EXPECT_FALSE(decodeWav(file, audio, error));
    return error;
}

TEST(WavDecode, SamplesKeepSixteenBitResolution) {
    WavShape stereoFloat{3, 2, 48000, 32};
    // Two channels give one sample per frame; the frame 1.0, -1.0 yields 0.
    EXPECT_EQ(decodeOk(wavFile(stereoFloat, floatBytes({1.0f, -1.0f}))).samples, std::vector<float>{0.0f});

    WavShape monoFloat{3, 1, 48000, 32};
    const WavAudio full = decodeOk(wavFile(monoFloat, floatBytes({1.0f, -1.0f, 2.0f, -3.0f})));
    // Each value is scaled by 32767, rounded, clamped to [-32768, 32767] and divided by 32768. So
    // -1.0 gives -32767 but -3.0 clamps to -32768, which is -1.0, and 2.0 clamps to 32767.
    EXPECT_EQ(full.samples,
              (std::vector<float>{32767.0f / 32768.0f, -32767.0f / 32768.0f, 32767.0f / 32768.0f, -1.0f}));

    // 16384 is 16383.5 on the 32767 scale and rounds away from zero.
    EXPECT_EQ(decodeOk(wav16({16384, -16384})).samples, (std::vector<float>{0.5f, -0.5f}));

    WavShape pcm24{1, 1, 96000, 24};
    // -8388608 is -1.0 at full scale and gives -32767/32768. 4194304 is 0.5, which is 16383.5 and
    // rounds to 16384.
    std::vector<std::uint8_t> data = bytes24(-8388608);
    const std::vector<std::uint8_t> half = bytes24(4194304);
    data.insert(data.end(), half.begin(), half.end());
    const WavAudio deep = decodeOk(wavFile(pcm24, data));
    EXPECT_EQ(deep.sampleRate, 96000.0);
    EXPECT_EQ(deep.samples, (std::vector<float>{-32767.0f / 32768.0f, 16384.0f / 32768.0f}));

    WavShape extensible{3, 1, 0, 32, true};
    const WavAudio wide = decodeOk(wavFile(extensible, floatBytes({0.25f})));
    EXPECT_EQ(wide.sampleRate, 48000.0);  // rate 0 reads as 48000
    // 0.25 × 32767 = 8191.75, which rounds to 8192.
    EXPECT_EQ(wide.samples, std::vector<float>{8192.0f / 32768.0f});
}

TEST(WavDecode, NanSamplesBecomeSilence) {
    WavShape monoFloat{3, 1, 48000, 32};
    EXPECT_EQ(decodeOk(wavFile(monoFloat, floatBytes({std::numeric_limits<float>::quiet_NaN()}))).samples,
              std::vector<float>{0.0f});
}

TEST(WavDecode, ChunkWalk) {
    // An odd-sized chunk before the data is padded to even length.
    std::vector<std::uint8_t> file = wav16({1000, 2000});
    // A 3-byte LIST chunk plus one pad byte, inserted at offset 36, just ahead of the data chunk.
    // If the pad were not skipped, the walker would read the data id one byte off.
    const std::vector<std::uint8_t> odd = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.begin() + 36, odd.begin(), odd.end());
    EXPECT_EQ(decodeOk(file).samples.size(), 2u);

    // The last data chunk wins.
    std::vector<std::uint8_t> twice = wav16({1000, 2000});
    // A second 2-byte data chunk, 0x4000 = 16384, which gives 0.5.
    const std::vector<std::uint8_t> second = {'d', 'a', 't', 'a', 2, 0, 0, 0, 0x00, 0x40};
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_EQ(decodeOk(twice).samples, std::vector<float>{16384.0f / 32768.0f});

    // A data chunk that claims more than the file holds is read to the end of
    // the file, whole frames only.
    std::vector<std::uint8_t> cut = wav16({100, 200, 300, 400});
    // The size now claims 200 bytes, but only 7 remain after pop_back, which is 3 whole 16-bit
    // frames.
    cut[40] = 200;
    cut.pop_back();
    EXPECT_EQ(decodeOk(cut).samples.size(), 3u);
}

TEST(WavDecode, RefusalTexts) {
    std::vector<std::uint8_t> noRiff = wav16({1, 2, 3, 4});
    noRiff[0] = 'X';
    EXPECT_EQ(decodeError(noRiff), "not a RIFF/WAVE file");
    std::vector<std::uint8_t> short43 = wav16({1});
    // Cut to 43 bytes, this file gets the same text as a bad magic.
    short43.resize(43);
    EXPECT_EQ(decodeError(short43), "not a RIFF/WAVE file");

    std::vector<std::uint8_t> noData = wav16({1, 2, 3, 4});
    noData[36] = 'x';  // the data chunk's id
    EXPECT_EQ(decodeError(noData), "no data chunk");
    std::vector<std::uint8_t> emptyData = wav16({1, 2, 3, 4});
    // A zero-length data chunk counts as none.
    emptyData[40] = 0;
    EXPECT_EQ(decodeError(emptyData), "no data chunk");

    EXPECT_EQ(decodeError(wavFile({1, 3, 48000, 16}, std::vector<std::uint8_t>(12))), "unsupported channel count 3");
    EXPECT_EQ(decodeError(wavFile({1, 0, 48000, 16}, std::vector<std::uint8_t>(12))), "unsupported channel count 0");
    // 24-bit stereo needs 6 bytes a frame, so 5 bytes hold no whole frame.
    EXPECT_EQ(decodeError(wavFile({1, 2, 48000, 4}, std::vector<std::uint8_t>(12))), "empty or unreadable data chunk");
    EXPECT_EQ(decodeError(wavFile({1, 2, 48000, 24}, std::vector<std::uint8_t>(5))), "empty or unreadable data chunk");

    // Only the tag and bit depth pairs accepted above decode; other pairs name both in the
    // refusal.
    EXPECT_EQ(decodeError(wavFile({1, 1, 48000, 8}, std::vector<std::uint8_t>(12))),
              "unsupported WAV format tag 1 / 8-bit");
    EXPECT_EQ(decodeError(wavFile({1, 1, 48000, 32}, std::vector<std::uint8_t>(12))),
              "unsupported WAV format tag 1 / 32-bit");
    EXPECT_EQ(decodeError(wavFile({3, 1, 48000, 64}, std::vector<std::uint8_t>(16))),
              "unsupported WAV format tag 3 / 64-bit");
    EXPECT_EQ(decodeError(wavFile({2, 1, 48000, 16}, std::vector<std::uint8_t>(12))),
              "unsupported WAV format tag 2 / 16-bit");
}

}  // namespace
}  // namespace velto::test
