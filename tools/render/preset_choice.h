// Picks a factory preset from what a user typed: its number (1 to 8), its id
// ("factory-3") or its name ("Soft Thumb"), letter case ignored.
#pragma once

#include <string>

namespace velto::render {

// The preset's index (0-based), or -1 when nothing matches.
int findFactoryPreset(const std::string& text);

// One line per preset: number, name and id, for the help text.
std::string factoryPresetList();

// The presets on one line ("1 Classic Voradez, 2 ..."), for messages.
std::string factoryPresetChoices();

}  // namespace velto::render
