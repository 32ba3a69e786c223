// Parameter values given on the command line as ID=VALUE, read with the
// parameter's own text conversion so the tool accepts exactly what a user may
// type into a host's parameter field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto::render {

struct ParamSetting {
    uint32_t id;
    double normalized;
};

struct ParamSettings {
    std::vector<ParamSetting> values;  // in the order given; a later one for the same id wins
    std::vector<std::string> notices;  // values that were clamped into range
    std::string error;                 // the first refused assignment; empty when all were read
};

ParamSettings readParamSettings(const std::vector<std::string>& assignments);

// What a parameter accepts, for messages and the help text: its options, or
// its range with the unit.
std::string acceptedValues(uint32_t id);

// One line per parameter: id, name and accepted values.
std::string parameterList();

}  // namespace velto::render
