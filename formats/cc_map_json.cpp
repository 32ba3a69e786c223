#include "formats/cc_map_json.h"

#include <cmath>
#include <string_view>

#include "formats/json_walk.h"
#include "formats/json_write.h"
#include "params/param_convert.h"
#include "params/param_table.h"

namespace velto {

namespace {

// Wire names of the enumerations; index 0 (the default) has none and is
// expressed by leaving the member out.
constexpr const char* kCurveNames[] = {nullptr, "exp", "log", "s-curve"};
constexpr const char* kValueModeNames[] = {nullptr, "relative-signed-bit", "relative-binary-offset",
                                           "relative-twos-complement", "toggle"};
constexpr const char* kTakeoverNames[] = {nullptr, "pickup", "scaled"};

template <std::size_t N>
const char* enumName(const char* const (&names)[N], std::uint8_t value) {
    return value < N ? names[value] : nullptr;
}

void appendEnumMember(std::string& text, const char* key, const char* name) {
    if (name == nullptr) return;
    text += ",\"";
    text += key;
    text += "\":";
    jsonAppendQuoted(text, name);
}

void appendBinding(std::string& text, const CcBinding& binding) {
    text += "{\"cc\":";
    jsonAppendNumber(text, binding.cc);
    text += ",\"path\":";
    jsonAppendQuoted(text, VELTO_PARAMS[binding.param].path);
    if (binding.channel != 0) {
        text += ",\"channel\":";
        jsonAppendNumber(text, binding.channel);
    }
    if (binding.hasMin) {
        text += ",\"min\":";
        jsonAppendNumber(text, binding.min);
    }
    if (binding.hasMax) {
        text += ",\"max\":";
        jsonAppendNumber(text, binding.max);
    }
    appendEnumMember(text, "curve", enumName(kCurveNames, binding.curve));
    appendEnumMember(text, "valueMode", enumName(kValueModeNames, binding.valueMode));
    appendEnumMember(text, "takeover", enumName(kTakeoverNames, binding.takeover));
    if (!binding.enabled) text += ",\"enabled\":false";
    text += '}';
}

// Half up, then clamped; a NaN reads as no number at all.
bool roundedInRange(double value, double low, double high, std::uint8_t& out) {
    if (std::isnan(value)) return false;
    const double rounded = std::floor(value + 0.5);
    out = static_cast<std::uint8_t>(rounded < low ? low : (rounded > high ? high : rounded));
    return true;
}

// The text must be a string; an unknown name selects the default, 0.
template <std::size_t N>
bool readEnum(Reader& reader, const char* const (&names)[N], std::uint8_t& out) {
    std::string name;
    if (!parseString(reader, &name)) return false;
    out = 0;
    for (std::size_t i = 1; i < N; ++i) {
        if (name == names[i]) out = static_cast<std::uint8_t>(i);
    }
    return true;
}

// The literals true and false set the flag; any other value leaves it as it was.
bool readFlagOrSkip(Reader& reader, bool& flag) {
    if (parseLiteral(reader, "true")) {
        flag = true;
        return true;
    }
    if (parseLiteral(reader, "false")) {
        flag = false;
        return true;
    }
    return skipValue(reader, 1);
}

// A range end that is no finite number would poison every value the binding
// computes, so such a value is passed over like any other non-number.
bool readRangeEnd(Reader& reader, double& end, bool& given) {
    double number = 0.0;
    bool isNumber = false;
    if (!readNumberOrSkip(reader, 1, number, isNumber)) return false;
    if (isNumber && std::isfinite(number)) {
        end = number;
        given = true;
    }
    return true;
}

struct BindingDraft {
    CcBinding binding;
    bool ccGiven = false;
    bool paramKnown = false;
};

bool readBindingMember(Reader& reader, std::string_view key, BindingDraft& draft) {
    CcBinding& binding = draft.binding;
    double number = 0.0;
    bool isNumber = false;
    if (key == "cc") {
        if (!readNumberOrSkip(reader, 1, number, isNumber)) return false;
        if (isNumber && roundedInRange(number, 0.0, 127.0, binding.cc)) draft.ccGiven = true;
        return true;
    }
    if (key == "channel") {
        if (!readNumberOrSkip(reader, 1, number, isNumber)) return false;
        if (isNumber) roundedInRange(number, 1.0, 16.0, binding.channel);
        return true;
    }
    if (key == "min") return readRangeEnd(reader, binding.min, binding.hasMin);
    if (key == "max") return readRangeEnd(reader, binding.max, binding.hasMax);
    if (key == "path") {
        std::string path;
        if (!parseString(reader, &path)) return false;
        const int index = findParamByPath(path);
        draft.paramKnown = index >= 0;
        if (draft.paramKnown) binding.param = static_cast<std::uint32_t>(index);
        return true;
    }
    if (key == "curve") return readEnum(reader, kCurveNames, binding.curve);
    if (key == "valueMode") return readEnum(reader, kValueModeNames, binding.valueMode);
    if (key == "takeover") return readEnum(reader, kTakeoverNames, binding.takeover);
    if (key == "enabled") return readFlagOrSkip(reader, binding.enabled);
    return skipValue(reader, 1);
}

bool parseBindingList(Reader& reader, CcMap& map) {
    return readArray(reader, [&] { return parseCcBinding(reader, map); });
}

bool parseMapObject(Reader& reader, CcMap& map, bool& sawBindings) {
    return readObject(reader, [&](std::string_view key) {
        if (key != "bindings" || !peekByte(reader, '[')) return skipValue(reader, 1);
        if (!parseBindingList(reader, map)) return false;
        sawBindings = true;
        return true;
    });
}

}  // namespace

void writeCcMapJson(std::string& text, const CcMap& map) {
    text += "{\"version\":1,\"bindings\":[";
    const std::uint32_t count = map.count < kCcMapCapacity ? map.count : kCcMapCapacity;
    bool first = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const CcBinding& binding = map.bindings[i];
        if (binding.param >= kParamCount) continue;
        if (!first) text += ',';
        first = false;
        appendBinding(text, binding);
    }
    text += "]}";
}

bool parseCcMapJson(const char* text, std::size_t length, CcMap& map) {
    Reader reader(text, length);
    if (!peekByte(reader, '{') && !peekByte(reader, '[')) return false;
    bool sawBindings = false;
    if (!parseCcMapValue(reader, map, sawBindings)) return false;
    skipWhitespace(reader);
    return reader.atEnd();
}

bool parseCcMapValue(Reader& reader, CcMap& map, bool& sawBindings) {
    map.count = 0;
    sawBindings = false;
    if (peekByte(reader, '[')) {
        sawBindings = true;
        return parseBindingList(reader, map);
    }
    if (peekByte(reader, '{')) return parseMapObject(reader, map, sawBindings);
    return skipValue(reader, 1);
}

bool parseCcBinding(Reader& reader, CcMap& map) {
    if (!peekByte(reader, '{')) return skipValue(reader, 1);
    BindingDraft draft;
    if (!readObject(reader, [&](std::string_view key) { return readBindingMember(reader, key, draft); })) return false;
    if (draft.ccGiven && draft.paramKnown && map.count < kCcMapCapacity) map.bindings[map.count++] = draft.binding;
    return true;
}

void writeCcMapChangedJson(std::string& text, const CcMap& map) {
    text += "{\"type\":\"velto.ccMapChanged\",\"map\":";
    writeCcMapJson(text, map);
    text += '}';
}

void writeMidiCcJson(std::string& text, const CcActivityRecord& record) {
    text += "{\"type\":\"velto.midiCc\",\"cc\":";
    jsonAppendNumber(text, record.controller);
    text += ",\"channel\":";
    jsonAppendNumber(text, record.channel);
    text += ",\"value\":";
    jsonAppendNumber(text, record.value);
    text += '}';
}

}  // namespace velto
