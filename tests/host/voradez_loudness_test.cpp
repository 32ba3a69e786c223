// The same phrase through the host at every common sample rate is equally loud:
// a strike lasts a fixed time, so it spans more frames at higher rates, and
// each part of it is scaled so that what it feeds the resonators does not grow
// with the rate.
#include <cmath>
#include <cstdio>
#include <vector>

#include "voradez_fixture.h"

namespace velto::test {
namespace {

constexpr int kBlock = 512;
constexpr double kPhraseSeconds = 3;
constexpr unsigned kBuzzParameter = 4;

struct TimedNote {
    double seconds;
    bool on;
    int16_t pitch;
    float velocity;
};

// A few notes of the default board, some held over others, released in turn.
const TimedNote kPhrase[] = {
    {0.00, true, 60, 0.8f}, {0.25, true, 64, 0.6f},  {0.50, true, 67, 1.0f}, {0.75, false, 60, 0},
    {1.00, true, 72, 0.7f}, {1.20, true, 76, 0.9f},  {1.50, false, 64, 0},   {1.60, true, 79, 0.5f},
    {2.00, false, 67, 0},   {2.10, true, 84, 0.85f}, {2.50, false, 72, 0},   {2.60, false, 76, 0},
};

// RMS of both channels over the phrase rendered at `rate` with "Buzz" at `buzz`.
double phraseRms(double rate, double buzz) {
    Voradez voradez = loadVoradez();
    if (voradez.plugin == nullptr) return 0;
    std::string error;
    EXPECT_TRUE(voradez.plugin->configure(rate, kBlock, error)) << error;
    const auto totalFrames = static_cast<long long>(std::llround(kPhraseSeconds * rate));
    std::vector<float> left(kBlock), right(kBlock);
    double sumOfSquares = 0;
    for (long long start = 0; start < totalFrames; start += kBlock) {
        std::vector<velto::host::NoteEvent> notes;
        for (const TimedNote& n : kPhrase) {
            const auto frame = static_cast<long long>(std::llround(n.seconds * rate));
            if (frame >= start && frame < start + kBlock)
                notes.push_back({static_cast<int32_t>(frame - start), n.on, n.pitch, n.velocity});
        }
        std::vector<velto::host::ParamPoint> points;
        if (start == 0) points.push_back({kBuzzParameter, 0, buzz});
        EXPECT_EQ(voradez.plugin->process(kBlock, notes, points, left.data(), right.data()), Steinberg::kResultOk);
        for (int f = 0; f < kBlock; ++f) sumOfSquares += double(left[f]) * left[f] + double(right[f]) * right[f];
    }
    return std::sqrt(sumOfSquares / (2.0 * static_cast<double>(totalFrames)));
}

TEST(VoradezLoudness, PhraseKeepsItsLevelAtEverySampleRate) {
    const double rates[] = {22050, 44100, 88200, 96000, 192000};
    for (double buzz : {0.0, 1.0}) {
        const double reference = phraseRms(48000, buzz);
        ASSERT_GT(reference, 1e-4) << "the phrase is audible";
        for (double rate : rates) {
            const double change = 20 * std::log10(phraseRms(rate, buzz) / reference);
            std::printf("buzz %.0f, %6.0f Hz: %+.3f dB against 48000 Hz\n", buzz, rate, change);
            EXPECT_LE(std::fabs(change), 0.25) << "buzz " << buzz << " at " << rate << " Hz";
        }
    }
}

}  // namespace
}  // namespace velto::test
