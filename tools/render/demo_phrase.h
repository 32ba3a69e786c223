// The built-in demo phrase: a few bars on the default board ("Voradez 17") with
// overlapping notes, as timed note events independent of what renders them.
#pragma once

#include <cstdint>
#include <vector>

namespace velto::render {

struct PhraseEvent {
    int64_t frame;    // frame from the start of the phrase
    bool noteOn;      // false: note-off
    uint32_t note;    // MIDI note
    double velocity;  // 0 to 1 for a note-on, 0 for a note-off
};

struct Phrase {
    double sampleRate;
    int64_t frames;                   // length including the final ring-out
    std::vector<PhraseEvent> events;  // sorted by frame, note-offs before note-ons at one frame
};

Phrase demoPhrase(double sampleRate);

// Orders events by frame; at one frame a note-off goes before a note-on, so a
// note that ends where the same note starts again is released first.
void sortPhraseEvents(std::vector<PhraseEvent>& events);

}  // namespace velto::render
