// The fixed blocks of the page's hello: who the plug-in is and where its
// presets stand.
#pragma once

#include <string>

#include "controller/ui_bundle.h"

namespace velto {

struct PresetStateFacts;

// The identity object for a build target: 0 "vst3", 1 "clap", 2 "au",
// 3 "standalone", anything else "offline". The "ui" member appears only when
// `ui` carries at least one fact.
void writeIdentityJson(std::string& text, int target, const UiBundleFacts& ui);

// The preset state object.
void writePresetStateJson(std::string& text, const PresetStateFacts& presets);

}  // namespace velto
