// A Standard MIDI File as a phrase: its note-ons and note-offs on every track
// and channel, timed in frames at a given rate (tempo changes included), with
// a ring-out after the last event.
#pragma once

#include <string>

#include "demo_phrase.h"

namespace velto::render {

// Files larger than this are refused before they are read.
constexpr long MAX_MIDI_FILE_BYTES = 16L * 1024 * 1024;
// Phrases longer than this (ring-out included) are refused.
constexpr double MAX_MIDI_SECONDS = 600.0;

// False with `error` set for a missing, unreadable, malformed, huge or
// note-less file, and for one that lasts too long.
bool loadMidiPhrase(const std::string& path, double sampleRate, Phrase& phrase, std::string& error);

}  // namespace velto::render
