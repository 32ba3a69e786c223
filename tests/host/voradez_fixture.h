// The real Voradez bundle loaded in the test host, with every message between
// its processor and controller kept, and blocks built by hand for call orders a
// well-behaved host never makes.
#pragma once

#include "tools/host/plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velto::test {

inline const std::string kVoradezBundle = VELTO_VORADEZ_BUNDLE;

struct ObservedMessage {
    velto::host::MessageDirection direction;
    std::string id;
    std::string json;
};

// A loaded instance and what it said.
struct Voradez {
    std::unique_ptr<velto::host::Plugin> plugin;
    std::shared_ptr<std::vector<ObservedMessage>> messages;

    // The messages the processor sent the controller under `id`.
    std::vector<ObservedMessage> toController(const std::string& id) const;
};

// Loads the bundle; fails the test when it cannot.
Voradez loadVoradez();

// A block of `frames` frames over `channels` planar output channels, filled
// with a marker value so that what the processor wrote shows.
struct RawBlock {
    RawBlock(Steinberg::int32 frames, Steinberg::int32 channels);

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    Steinberg::Vst::AudioBusBuffers output{};
    Steinberg::Vst::ProcessData data;

    bool allZero() const;
    bool untouched() const;
};

inline constexpr float kMarker = 0.25f;

// `blocks` blocks of `frames` through the host, with `notes` and `points` in
// the first; both channels, appended.
struct Rendering {
    std::vector<float> left;
    std::vector<float> right;
    bool operator==(const Rendering&) const = default;
};
Rendering renderBlocks(velto::host::Plugin& plugin, int blocks, Steinberg::int32 frames,
                       const std::vector<velto::host::NoteEvent>& notes,
                       const std::vector<velto::host::ParamPoint>& points = {});

float peakOf(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX);

}  // namespace velto::test
