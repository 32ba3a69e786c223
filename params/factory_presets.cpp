#include "params/factory_presets.h"

namespace velto {

namespace {

// The presets are authored in plain units for the two rows whose range is not
// 0..1; the stored value is the row's own normalization of that plain value.
constexpr double normalizedOf(std::size_t row, double plain) {
    return (plain - VELTO_PARAMS[row].min) / (VELTO_PARAMS[row].max - VELTO_PARAMS[row].min);
}

constexpr double decay(double multiplier) { return normalizedOf(3, multiplier); }
constexpr double release(double seconds) { return normalizedOf(8, seconds); }

constexpr double kVoradez = 0.0;
constexpr double kMusicBox = 1.0;
constexpr double kBoardVoradez17 = 1.0 / 3.0;
constexpr double kBoardVoradez8 = 2.0 / 3.0;
constexpr double kBoardMusicBox18 = 1.0;

}  // namespace

// Columns: family, board, pluck, decay, buzz, mechanism, body, width, release, level.
// clang-format off
const double velto_factory_preset_0_normalized_values[kParamCount] = {kVoradez,  kBoardVoradez17,  0.55, decay(1.0),  0.22, 0.0,  0.45, 0.4,  release(0.5),  0.8};
const double velto_factory_preset_1_normalized_values[kParamCount] = {kVoradez,  kBoardVoradez17,  0.72, decay(1.25), 0.85, 0.0,  0.62, 0.35, release(0.7),  0.74};
const double velto_factory_preset_2_normalized_values[kParamCount] = {kVoradez,  kBoardVoradez17,  0.14, decay(1.15), 0.0,  0.0,  0.3,  0.45, release(0.85), 0.82};
const double velto_factory_preset_3_normalized_values[kParamCount] = {kVoradez,  kBoardVoradez8,   0.24, decay(1.9),  0.35, 0.0,  0.9,  0.3,  release(1.1),  0.78};
const double velto_factory_preset_4_normalized_values[kParamCount] = {kVoradez,  kBoardVoradez8,   0.2,  decay(1.6),  0.08, 0.0,  0.5,  1.0,  release(1.4),  0.8};
const double velto_factory_preset_5_normalized_values[kParamCount] = {kMusicBox, kBoardMusicBox18, 0.4,  decay(1.5),  0.0,  0.0,  0.35, 0.75, release(1.2),  0.8};
const double velto_factory_preset_6_normalized_values[kParamCount] = {kMusicBox, kBoardMusicBox18, 0.68, decay(0.85), 0.0,  0.55, 0.7,  0.45, release(0.4),  0.76};
const double velto_factory_preset_7_normalized_values[kParamCount] = {kMusicBox, kBoardMusicBox18, 0.92, decay(0.45), 0.0,  0.9,  0.2,  0.25, release(0.15), 0.78};
// clang-format on

const velto_factory_preset VELTO_FACTORY_PRESETS[kFactoryPresetCount] = {
    {"factory-1", "Classic Voradez", velto_factory_preset_0_normalized_values},
    {"factory-2", "Buzzy Mbira", velto_factory_preset_1_normalized_values},
    {"factory-3", "Soft Thumb", velto_factory_preset_2_normalized_values},
    {"factory-4", "Deep Marimbula-ish", velto_factory_preset_3_normalized_values},
    {"factory-5", "Wide Lullaby", velto_factory_preset_4_normalized_values},
    {"factory-6", "Dream Box", velto_factory_preset_5_normalized_values},
    {"factory-7", "Antique Music Box", velto_factory_preset_6_normalized_values},
    {"factory-8", "Toy Ballerina", velto_factory_preset_7_normalized_values},
};

}  // namespace velto
