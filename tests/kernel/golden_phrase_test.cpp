// Pins a short phrase sample by sample against a small reference model written
// out here from the voice equations and the factory settings: a Hann-windowed
// pulse with filtered xorshift noise, four detuned resonator pairs per note,
// the linear release, and the master level.
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double SR = 48000;

// Factory settings with "tine.buzz" raised to 1 (18 % noise).
constexpr double HARDNESS = 0.55, NOISE = 0.18, DECAY_SCALE = 1, DAMPING = 1.15, SIZE = 1, WIDTH = 0.4, RELEASE = 0.5,
                 MASTER = 0.8, VELOCITY_EXPONENT = 2, COUPLING = 0.25, CUTOFF_MIN = 800, CUTOFF_MAX = 15000,
                 EXCITE_MIN_MS = 0.5, EXCITE_MAX_MS = 4, BASE_GAIN = 0.018;
constexpr uint32_t SEED = 1801546857u;

// The kalimba recipe: ratio (34.39 clamped to 32), amplitude, decay per second.
constexpr float RATIO[4] = {1, 6.267f, 17.55f, 32};
constexpr float AMP[4] = {1, 0.32f, 0.14f, 0.05f};
constexpr float DECAY[4] = {1.05f, 13, 34, 40};

float noteFrequency(int note) {
    const double hz = 440 * std::pow(2.0, (note - 69) / 12.0) * 100000;
    const double lower = std::floor(hz);
    return static_cast<float>(((hz - lower < 0.5) ? lower : lower + 1) / 100000);
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

struct Resonator {
    float c, s, gain, re, im;
};

struct ReferenceVoice {
    float velocity, gain, noiseFiltered;
    int exciteLength, exciteRemaining, releaseLength, releaseRemaining;
    uint32_t noise;
    Resonator modes[4][2];

    ReferenceVoice(int note, double value, uint32_t stamp) {
        velocity = static_cast<float>(clamp01(value));
        gain = static_cast<float>(std::pow(static_cast<double>(velocity), VELOCITY_EXPONENT) * BASE_GAIN);
        releaseLength = static_cast<int>(std::floor(SR * RELEASE));
        releaseRemaining = 0;
        noise = SEED ^ (static_cast<uint32_t>(note + 1) * 2654435761u) ^ stamp;
        noiseFiltered = 0;
        const double u = clamp01(HARDNESS + COUPLING * (velocity - 0.7));
        exciteLength =
            static_cast<int>(std::min(std::floor(SR * EXCITE_MAX_MS / 1000),
                                      std::floor(SR * (EXCITE_MAX_MS - u * (EXCITE_MAX_MS - EXCITE_MIN_MS)) / 1000)));
        exciteRemaining = exciteLength;
        const double z = std::pow(1 / SIZE, 0.2);
        for (int m = 0; m < 4; ++m) {
            const double rho = std::exp(z * DAMPING * (-DECAY_SCALE * DECAY[m]) / SR);
            for (int k = 0; k < 2; ++k) {
                const double d = (k == 0 ? -1 : 1) * (WIDTH * 0.0015 * (m + 1) / 4);
                const double theta = (1 + d) * noteFrequency(note) * RATIO[m] / SR * TWO_PI;
                modes[m][k] = {static_cast<float>(rho * std::cos(theta)), static_cast<float>(rho * std::sin(theta)),
                               AMP[m], 0, 0};
            }
        }
    }

    float excitation() {
        if (exciteRemaining < 1) return 0;
        const double window = 0.5 - 0.5 * std::cos((1 - static_cast<double>(exciteRemaining) / exciteLength) * TWO_PI);
        const double u = clamp01(HARDNESS + (velocity - 0.7) * COUPLING);
        const double a = std::exp(-TWO_PI * (CUTOFF_MIN + u * (CUTOFF_MAX - CUTOFF_MIN)) / SR);
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = noise / 4294967296.0 * 2 - 1;
        noiseFiltered = static_cast<float>(a * noiseFiltered + (1 - a) * white);
        --exciteRemaining;
        return static_cast<float>(window * ((1 - NOISE) * 0.8 + NOISE * noiseFiltered * 0.8));
    }

    void advance(float& left, float& right) {
        const float w = excitation();
        float sums[2] = {0, 0};
        for (auto& mode : modes) {
            for (int k = 0; k < 2; ++k) {
                Resonator& r = mode[k];
                const float x = w + r.re;
                const float re = r.c * x - r.s * r.im;
                const float im = r.im * r.c + r.s * x;
                r.re = re;
                r.im = im;
                sums[k] = sums[k] + im * r.gain;
            }
        }
        float g = gain;
        if (releaseRemaining >= 1) {
            g = static_cast<float>(static_cast<double>(gain) * releaseRemaining / releaseLength);
            --releaseRemaining;
        }
        left = left + sums[0] * g;
        right = right + sums[1] * g;
    }
};

struct PhraseEvent {
    int frame;
    uint32_t kind;
    uint32_t a;
    double value;
};

// Buzz is queued after the first note at the same frame and must still reach it.
const PhraseEvent PHRASE[] = {
    {0, VELTO_KERNEL_EVENT_NOTE_ON, 60, 0.8},   {0, VELTO_KERNEL_EVENT_PARAMETER, 4, 1},
    {40, VELTO_KERNEL_EVENT_NOTE_ON, 67, 1},    {150, VELTO_KERNEL_EVENT_NOTE_OFF, 60, 0},
    {200, VELTO_KERNEL_EVENT_NOTE_ON, 64, 0.5},
};
constexpr int PHRASE_FRAMES = 3 * 128;

Rendered referencePhrase() {
    Rendered out;
    std::vector<ReferenceVoice> voices;
    uint32_t stamp = 1;
    for (int f = 0; f < PHRASE_FRAMES; ++f) {
        for (const PhraseEvent& e : PHRASE) {
            if (e.frame != f) continue;
            if (e.kind == VELTO_KERNEL_EVENT_NOTE_ON) voices.emplace_back(static_cast<int>(e.a), e.value, stamp++);
            if (e.kind == VELTO_KERNEL_EVENT_NOTE_OFF) voices[0].releaseRemaining = voices[0].releaseLength;
        }
        float left = 0, right = 0;
        for (ReferenceVoice& v : voices) v.advance(left, right);
        out.left.push_back(static_cast<float>(MASTER * left));
        out.right.push_back(static_cast<float>(MASTER * right));
    }
    return out;
}

using GoldenPhrase = KernelModuleTest;

TEST_F(GoldenPhrase, KernelMatchesTheReferenceModelSampleBySample) {
    const uint32_t h = createInstance();
    Rendered kernel;
    for (int block = 0; block < PHRASE_FRAMES / 128; ++block) {
        for (const PhraseEvent& e : PHRASE) {
            if (e.frame / 128 != block) continue;
            ASSERT_EQ(k.pushEvent(h, e.kind, static_cast<uint32_t>(e.frame % 128), e.a, e.value), 0);
        }
        ASSERT_EQ(k.process(h, 128), 0);
        const float* out = output(h);
        kernel.left.insert(kernel.left.end(), out, out + 128);
        kernel.right.insert(kernel.right.end(), out + 128, out + 256);
    }

    const Rendered reference = referencePhrase();
    float peak = 0;
    for (int f = 0; f < PHRASE_FRAMES; ++f) {
        ASSERT_EQ(kernel.left[f], reference.left[f]) << "left frame " << f;
        ASSERT_EQ(kernel.right[f], reference.right[f]) << "right frame " << f;
        peak = std::max(peak, std::fabs(reference.left[f]));
    }
    EXPECT_GT(peak, 1e-4f) << "the phrase is audible";
}

}  // namespace
}  // namespace velto::kernel::test
