// Renders a phrase through a Voradez bundle the way a host plays it: the
// bundle is loaded with the test host, an optional factory preset is chosen by
// a program change on the controller, and the phrase's notes are handed to
// the processor block by block at their sample offsets.
#pragma once

#include <string>
#include <vector>

#include "demo_phrase.h"

namespace velto::render {

struct RenderResult {
    bool ok;
    std::string error;
    std::vector<float> interleaved;  // left, right, left, right, ...
};

// `presetIndex` is a factory preset's 0-based index, or -1 for the defaults.
RenderResult renderThroughBundle(const std::string& bundlePath, const Phrase& phrase, int presetIndex);

}  // namespace velto::render
