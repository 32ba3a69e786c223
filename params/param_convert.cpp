#include "params/param_convert.h"

#include "params/c_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velto {

namespace {

// Values below 0 become 0 and above `upper` become `upper`; a NaN passes
// through both comparisons unchanged.
double clampTo(double value, double upper) {
    if (value < 0.0) value = 0.0;
    if (value > upper) value = upper;
    return value;
}

double listToNormalized(const velto_param_desc& desc, double index) {
    if (desc.optionCount < 2) return 0.0;
    const double last = desc.optionCount - 1;
    return clampTo(index, last) / last;
}

double continuousToNormalized(const velto_param_desc& desc, double plain) {
    if (desc.max == desc.min) return 0.0;
    return clampTo((plain - desc.min) / (desc.max - desc.min), 1.0);
}

std::string shortestText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

double paramToPlain(const velto_param_desc& desc, double normalized) {
    // A host may send a NaN; it must never become a plain value.
    if (std::isnan(normalized)) normalized = 0.0;
    switch (desc.kind) {
        case kList: {
            const double last = static_cast<double>(desc.optionCount - 1);
            return clampTo(std::floor(last * normalized + 0.5), last);
        }
        case kToggle: return normalized >= 0.5 ? 1.0 : 0.0;
        default: {
            double plain = desc.min + clampTo(normalized, 1.0) * (desc.max - desc.min);
            if (desc.step != 0.0) plain = desc.step * std::floor(plain / desc.step + 0.5);
            return plain;
        }
    }
}

double paramToNormalized(const velto_param_desc& desc, double plain) {
    switch (desc.kind) {
        case kList: return listToNormalized(desc, plain);
        case kToggle: return plain == 0.0 ? 0.0 : 1.0;
        default: return continuousToNormalized(desc, plain);
    }
}

double velto_param_normalize(const velto_param_desc* desc, double plain) {
    return desc == nullptr ? 0.0 : paramToNormalized(*desc, plain);
}

std::string paramToText(const velto_param_desc& desc, double normalized) {
    if (desc.kind == kToggle) return normalized >= 0.5 ? "on" : "off";
    const double plain = paramToPlain(desc, normalized);
    if (desc.kind == kList && desc.options != nullptr) {
        if (!(plain >= 0.0 && plain <= desc.optionCount - 1)) return "";
        return desc.options[static_cast<int>(plain)];
    }
    return shortestText(plain);
}

bool paramFromText(const velto_param_desc& desc, std::string_view text, double& normalized) {
    char narrow[256];
    const std::size_t length = text.size() < 255 ? text.size() : 255;
    std::memcpy(narrow, text.data(), length);
    narrow[length] = '\0';

    if (desc.kind == kToggle) {
        const bool on = std::strcmp(narrow, "on") == 0 || std::strcmp(narrow, "true") == 0;
        const bool off = std::strcmp(narrow, "off") == 0 || std::strcmp(narrow, "false") == 0;
        if (on || off) {
            normalized = on ? 1.0 : 0.0;
            return true;
        }
    }
    if (desc.kind == kList && desc.options != nullptr) {
        for (int i = 0; i < desc.optionCount; ++i) {
            if (std::strcmp(narrow, desc.options[i]) != 0) continue;
            normalized = desc.optionCount == 1 ? 0.0 : static_cast<double>(i) / (desc.optionCount - 1);
            return true;
        }
    }

    char* end = narrow;
    const double plain = strtodC(narrow, &end);
    // "nan" reads as a number but would hand the host a NaN parameter value.
    if (end == narrow || std::isnan(plain)) return false;
    normalized = paramToNormalized(desc, plain);
    return true;
}

int paramStepCount(const velto_param_desc& desc) {
    switch (desc.kind) {
        case kList: return desc.optionCount - 1 > 1 ? desc.optionCount - 1 : 1;
        case kToggle: return 1;
        default: return 0;
    }
}

int findParamByPath(std::string_view path) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (path == VELTO_PARAMS[i].path) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace velto
