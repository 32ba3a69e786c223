#include "demo_phrase.h"

#include <algorithm>
#include <cmath>

namespace velto::render {
namespace {

constexpr double TEMPO_BPM = 96;
constexpr double RING_OUT_SECONDS = 1.0;  // the 0.5 s release plus a breath of silence

struct PhraseNote {
    double beat;
    double beats;
    uint32_t note;
    double velocity;
};

// Four bars in 4/4 on the white-key tines of "Voradez 17" (60 to 88).
constexpr PhraseNote NOTES[] = {
    // bar 1: a rising C major arpeggio, every note still ringing under the next
    {0, 2, 60, 0.80},
    {0.5, 1.5, 64, 0.70},
    {1, 3, 67, 0.75},
    {2, 2, 72, 0.85},
    {3, 1, 76, 0.60},
    // bar 2: a falling line over a held D
    {4, 4, 62, 0.65},
    {4, 1, 71, 0.80},
    {5, 1, 69, 0.70},
    {6, 2, 67, 0.75},
    {7.5, 0.5, 74, 0.55},
    // bar 3: F major colour
    {8, 2, 65, 0.70},
    {8.5, 1.5, 69, 0.65},
    {9, 1, 72, 0.80},
    {10, 2, 77, 0.85},
    {11, 1, 74, 0.60},
    // bar 4: the closing C chord rolled upward, with a bright top note
    {12, 4, 60, 0.80},
    {12.25, 3.75, 64, 0.70},
    {12.5, 3.5, 67, 0.70},
    {12.75, 3.25, 72, 0.75},
    {13.5, 2.5, 84, 0.55},
    {14.5, 1.5, 88, 0.45},
};
constexpr double PHRASE_BEATS = 16;

int64_t frameAt(double beat, double sampleRate) {
    return static_cast<int64_t>(std::llround(beat * 60.0 / TEMPO_BPM * sampleRate));
}

}  // namespace

Phrase demoPhrase(double sampleRate) {
    Phrase phrase{
        sampleRate, frameAt(PHRASE_BEATS, sampleRate) + static_cast<int64_t>(RING_OUT_SECONDS * sampleRate), {}};
    for (const PhraseNote& n : NOTES) {
        phrase.events.push_back({frameAt(n.beat, sampleRate), true, n.note, n.velocity});
        phrase.events.push_back({frameAt(n.beat + n.beats, sampleRate), false, n.note, 0});
    }
    sortPhraseEvents(phrase.events);
    return phrase;
}

void sortPhraseEvents(std::vector<PhraseEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const PhraseEvent& a, const PhraseEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.noteOn && b.noteOn);
    });
}

}  // namespace velto::render
