// One rendering as the tool runs it: pick the preset and the parameter values,
// build the phrase (the built-in demo or a MIDI file), play it through the
// bundle at the chosen rate and block size, write the WAV file and measure it.
#pragma once

#include <string>
#include <vector>

#include "level_meter.h"

namespace velto::render {

constexpr int SAMPLE_RATE = 48000;
constexpr int BLOCK_FRAMES = 512;
// Rates a WAV file and the plug-in both take, and the host block sizes a VST3
// processor accepts.
constexpr int MIN_SAMPLE_RATE = 8000;
constexpr int MAX_SAMPLE_RATE = 768000;
constexpr int MIN_BLOCK_FRAMES = 1;
constexpr int MAX_BLOCK_FRAMES = 16384;

struct RenderJob {
    std::string bundle;                   // the Voradez.vst3 folder to play
    std::string midiFile;                 // empty: the built-in demo phrase
    std::string preset;                   // a factory preset's number, id or name; empty: the defaults
    std::string output;                   // the WAV file; missing folders are created
    std::vector<std::string> settings{};  // parameter values as ID=VALUE, applied after the preset
    int sampleRate = SAMPLE_RATE;
    int blockFrames = BLOCK_FRAMES;
};

struct RenderReport {
    bool ok = false;
    std::string error;  // one line
    double seconds = 0;
    Levels levels{0, 0};
    std::vector<std::string> notices;  // clamped values and notes the board cannot play
};

RenderReport runRenderJob(const RenderJob& job);

}  // namespace velto::render
