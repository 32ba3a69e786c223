#include "param_settings.h"

#include "params/c_number.h"
#include "params/param_convert.h"

namespace velto::render {
namespace {

std::string numberText(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string rangeText(const velto_param_desc& desc) {
    const std::string units = desc.units[0] != '\0' ? std::string(" ") + desc.units : std::string();
    return numberText(desc.min) + " to " + numberText(desc.max) + units;
}

std::string knownIds() {
    std::string ids;
    for (const velto_param_desc& desc : VELTO_PARAMS) ids += std::string(ids.empty() ? "" : ", ") + desc.path;
    return ids;
}

// A typed number beyond a continuous row's range is clamped by the conversion;
// the user is told, since a typo such as 18 for 1.8 would otherwise pass silently.
std::string clampNotice(const velto_param_desc& desc, const std::string& text) {
    if (desc.kind != kContinuous) return {};
    char* end = nullptr;
    const double typed = strtodC(text.c_str(), &end);
    if (end == text.c_str() || (typed >= desc.min && typed <= desc.max)) return {};
    const double played = typed < desc.min ? desc.min : desc.max;
    return std::string(desc.path) + "=" + text + " is outside " + rangeText(desc) + "; playing " + numberText(played);
}

}  // namespace

std::string acceptedValues(uint32_t id) {
    const velto_param_desc& desc = VELTO_PARAMS[id];
    if (desc.kind == kToggle) return "on or off";
    if (desc.kind == kList) {
        std::string options = "one of ";
        for (int32_t i = 0; i < desc.optionCount; ++i) {
            options += std::string(i == 0 ? "\"" : ", \"") + desc.options[i] + "\"";
        }
        return options;
    }
    return "a number from " + rangeText(desc);
}

std::string parameterList() {
    std::string list;
    for (const velto_param_desc& desc : VELTO_PARAMS) {
        list += "    " + std::string(desc.path) + " (" + desc.name + "): " + acceptedValues(desc.id) + "\n";
    }
    return list;
}

ParamSettings readParamSettings(const std::vector<std::string>& assignments) {
    ParamSettings settings;
    for (const std::string& assignment : assignments) {
        const size_t equals = assignment.find('=');
        const std::string id = assignment.substr(0, equals);
        const int index = findParamByPath(id);
        if (index < 0) {
            settings.error = "--set: unknown parameter \"" + id + "\"; the parameters are " + knownIds();
            return settings;
        }
        const velto_param_desc& desc = VELTO_PARAMS[index];
        double normalized = 0;
        const std::string text = equals == std::string::npos ? std::string() : assignment.substr(equals + 1);
        if (equals == std::string::npos || !paramFromText(desc, text, normalized)) {
            settings.error = "--set: " + id + " does not take \"" + text + "\"; it takes " + acceptedValues(desc.id);
            return settings;
        }
        settings.values.push_back({desc.id, normalized});
        if (std::string notice = clampNotice(desc, text); !notice.empty()) settings.notices.push_back(notice);
    }
    return settings;
}

}  // namespace velto::render
