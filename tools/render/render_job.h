// One rendering as the tool runs it: pick the preset, build the phrase (the
// built-in demo or a MIDI file), play it through the bundle at 48 kHz, write
// the WAV file and measure it.
#pragma once

#include <string>

#include "level_meter.h"

namespace velto::render {

constexpr int SAMPLE_RATE = 48000;

struct RenderJob {
    std::string bundle;    // the Voradez.vst3 folder to play
    std::string midiFile;  // empty: the built-in demo phrase
    std::string preset;    // a factory preset's number, id or name; empty: the defaults
    std::string output;    // the WAV file; missing folders are created
};

struct RenderReport {
    bool ok = false;
    std::string error;
    double seconds = 0;
    Levels levels{0, 0};
};

RenderReport runRenderJob(const RenderJob& job);

}  // namespace velto::render
