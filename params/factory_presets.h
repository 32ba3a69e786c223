// The eight factory presets offered to the host as the "Factory Presets"
// program list. Values are normalized, in parameter id order.
#pragma once

#include <cstddef>

#include "params/param_table.h"

namespace velto {

struct velto_factory_preset {
    const char* id;
    const char* name;
    const double* normalizedValues;  // kParamCount values
};

inline constexpr std::size_t kFactoryPresetCount = 8;

extern const double velto_factory_preset_0_normalized_values[kParamCount];
extern const double velto_factory_preset_1_normalized_values[kParamCount];
extern const double velto_factory_preset_2_normalized_values[kParamCount];
extern const double velto_factory_preset_3_normalized_values[kParamCount];
extern const double velto_factory_preset_4_normalized_values[kParamCount];
extern const double velto_factory_preset_5_normalized_values[kParamCount];
extern const double velto_factory_preset_6_normalized_values[kParamCount];
extern const double velto_factory_preset_7_normalized_values[kParamCount];

extern const velto_factory_preset VELTO_FACTORY_PRESETS[kFactoryPresetCount];

}  // namespace velto
