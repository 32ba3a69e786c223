// Renders a phrase through a Voradez bundle the way a host plays it: the
// bundle is loaded with the test host, an optional factory preset is chosen by
// a program change on the controller, parameter values are set as a user sets
// them in the host, and the phrase's notes are handed to the processor block by
// block at their sample offsets.
#pragma once

#include <string>
#include <vector>

#include "demo_phrase.h"
#include "param_settings.h"

namespace velto::render {

struct RenderSetup {
    int presetIndex = -1;                // a factory preset's 0-based index, or -1 for the defaults
    std::vector<ParamSetting> settings;  // applied after the preset
    int blockFrames = 512;               // the host's block size
};

struct RenderResult {
    bool ok = false;
    std::string error;
    std::vector<float> interleaved;  // left, right, left, right, ...
    int board = 0;                   // the board that played, as the controller shows it
};

// Plays at the phrase's sample rate.
RenderResult renderThroughBundle(const std::string& bundlePath, const Phrase& phrase, const RenderSetup& setup);

}  // namespace velto::render
