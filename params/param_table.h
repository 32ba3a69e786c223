// The plug-in's ten automatable parameters. This table is the one source of
// truth for ids, string paths, ranges, defaults and option labels: the
// controller, the engine, the state document, the CC map and the UI bridge all
// read it, so a parameter changes in exactly one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velto {

enum velto_param_kind : std::uint32_t {
    kContinuous = 0,  // linear in [min, max], optionally quantised by step
    kList = 1,        // option index 0 .. optionCount - 1
    kToggle = 2,      // 0 or 1, shown as "on" / "off"
};

struct velto_param_desc {
    std::uint32_t id;    // VST3 parameter id, equal to the row index
    const char* path;    // stable string id used in every JSON document
    const char* name;    // display name (title and short title)
    const char* group;   // display group
    std::uint32_t kind;  // a velto_param_kind
    double min;          // plain minimum (continuous)
    double max;          // plain maximum; option count - 1 for lists
    double step;         // plain quantisation step, 0 for none
    double defaultPlain;
    double defaultNormalized;    // velto_param_normalize(defaultPlain)
    const char* units;           // unit label, "" for none
    std::int32_t optionCount;    // list rows only, else 0
    const char* const* options;  // optionCount labels, or null
};

inline constexpr std::size_t kParamCount = 10;

inline constexpr const char* velto_param_0_options[] = {"Voradez", "Music Box"};
inline constexpr const char* velto_param_1_options[] = {"Chromatic", "Voradez 17", "Voradez 8", "Music Box 18"};

// clang-format off
inline constexpr velto_param_desc VELTO_PARAMS[kParamCount] = {
    {0, "kalimba.family", "Family",    "Instrument", kList,       0.0,  1.0, 0.0, 0.0,  0.0,         "",  2, velto_param_0_options},
    {1, "kalimba.layout", "Board",     "Instrument", kList,       0.0,  3.0, 0.0, 1.0,  1.0 / 3.0,   "",  4, velto_param_1_options},
    {2, "tine.pluck",     "Pluck",     "Pluck",      kContinuous, 0.0,  1.0, 0.0, 0.55, 0.55,        "",  0, nullptr},
    {3, "tine.decay",     "Decay",     "Tine",       kContinuous, 0.2,  2.5, 0.0, 1.0,  0.8 / 2.3,   "x", 0, nullptr},
    {4, "tine.buzz",      "Buzz",      "Character",  kContinuous, 0.0,  1.0, 0.0, 0.0,  0.0,         "",  0, nullptr},
    {5, "box.tick",       "Mechanism", "Character",  kContinuous, 0.0,  1.0, 0.0, 0.0,  0.0,         "",  0, nullptr},
    {6, "body.resonance", "Body",      "Body",       kContinuous, 0.0,  1.0, 0.0, 0.45, 0.45,        "",  0, nullptr},
    {7, "body.width",     "Width",     "Body",       kContinuous, 0.0,  1.0, 0.0, 0.4,  0.4,         "",  0, nullptr},
    {8, "amp.release",    "Release",   "Amp",        kContinuous, 0.02, 3.0, 0.0, 0.5,  0.48 / 2.98, "s", 0, nullptr},
    {9, "master.level",   "Level",     "Master",     kContinuous, 0.0,  1.0, 0.0, 0.8,  0.8,         "",  0, nullptr},
};
// clang-format on

}  // namespace velto
