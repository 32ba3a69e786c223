#include "preset_choice.h"

#include <cctype>

#include "params/factory_presets.h"

namespace velto::render {
namespace {

bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

int findFactoryPreset(const std::string& text) {
    for (size_t i = 0; i < kFactoryPresetCount; ++i) {
        const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[i];
        if (text == std::to_string(i + 1) || sameIgnoringCase(text, preset.id) || sameIgnoringCase(text, preset.name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string factoryPresetList() {
    std::string list;
    for (size_t i = 0; i < kFactoryPresetCount; ++i) {
        list += "    " + std::to_string(i + 1) + "  " + VELTO_FACTORY_PRESETS[i].name + " (" +
                VELTO_FACTORY_PRESETS[i].id + ")\n";
    }
    return list;
}

std::string factoryPresetChoices() {
    std::string choices;
    for (size_t i = 0; i < kFactoryPresetCount; ++i) {
        choices += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " + VELTO_FACTORY_PRESETS[i].name;
    }
    return choices;
}

}  // namespace velto::render
