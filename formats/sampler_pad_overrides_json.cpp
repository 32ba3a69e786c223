#include "formats/sampler_pad_overrides_json.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "formats/json_walk.h"
#include "formats/json_write.h"

namespace velto {

namespace {

enum class ValueKind { kReal, kWhole, kFlag };

struct PadValueRule {
    const char* key;
    std::uint32_t bit;
    double SamplerPadOverride::*member;
    double min;
    double max;
    ValueKind kind;
};

// In bit order, which is also the order of writing.
constexpr PadValueRule kPadValueRules[] = {
    {"transpose", kPadTranspose, &SamplerPadOverride::transpose, -24.0, 24.0, ValueKind::kWhole},
    {"fineTune", kPadFineTune, &SamplerPadOverride::fineTune, -100.0, 100.0, ValueKind::kReal},
    {"gain", kPadGain, &SamplerPadOverride::gain, 0.0, 4.0, ValueKind::kReal},
    {"pan", kPadPan, &SamplerPadOverride::pan, -1.0, 1.0, ValueKind::kReal},
    {"start", kPadStart, &SamplerPadOverride::start, 0.0, 1.0, ValueKind::kReal},
    {"end", kPadEnd, &SamplerPadOverride::end, 0.0, 1.0, ValueKind::kReal},
    {"attack", kPadAttack, &SamplerPadOverride::attack, 0.0, 2.0, ValueKind::kReal},
    {"release", kPadRelease, &SamplerPadOverride::release, 0.001, 4.0, ValueKind::kReal},
    {"filterHz", kPadFilterHz, &SamplerPadOverride::filterHz, 20.0, 20000.0, ValueKind::kReal},
    {"resonance", kPadResonance, &SamplerPadOverride::resonance, 0.1, 18.0, ValueKind::kReal},
    {"reverse", kPadReverse, &SamplerPadOverride::reverse, 0.0, 1.0, ValueKind::kFlag},
    {"muted", kPadMuted, &SamplerPadOverride::muted, 0.0, 1.0, ValueKind::kFlag},
    {"chokeGroup", kPadChokeGroup, &SamplerPadOverride::chokeGroup, 0.0, 8.0, ValueKind::kWhole},
    {"roundRobinGroup", kPadRoundRobinGroup, &SamplerPadOverride::roundRobinGroup, 0.0, 8.0, ValueKind::kWhole},
    {"velocitySensitivity", kPadVelocitySensitivity, &SamplerPadOverride::velocitySensitivity, 0.0, 1.0,
     ValueKind::kReal},
};

const PadValueRule* findRule(std::string_view key) {
    for (const PadValueRule& rule : kPadValueRules) {
        if (key == rule.key) return &rule;
    }
    return nullptr;
}

bool accepts(const PadValueRule& rule, double value) {
    if (!std::isfinite(value) || value < rule.min || value > rule.max) return false;
    switch (rule.kind) {
        case ValueKind::kWhole: return value == std::floor(value);
        case ValueKind::kFlag: return value == 0.0 || value == 1.0;
        case ValueKind::kReal: return true;
    }
    return false;
}

void appendOverride(std::string& text, const SamplerPadOverride& entry) {
    jsonAppendQuoted(text, entry.id);
    text += ":{";
    bool first = true;
    for (const PadValueRule& rule : kPadValueRules) {
        if ((entry.flags & rule.bit) == 0) continue;
        if (!first) text += ',';
        first = false;
        jsonAppendQuoted(text, rule.key);
        text += ':';
        jsonAppendNumber(text, entry.*rule.member);
    }
    text += '}';
}

bool readPadObject(Reader& reader, SamplerPadOverride& entry) {
    return readObject(reader, [&](std::string_view key) {
        double value = 0.0;
        bool isNumber = false;
        if (!readNumberOrSkip(reader, 2, value, isNumber)) return false;
        const PadValueRule* rule = isNumber ? findRule(key) : nullptr;
        if (rule != nullptr && accepts(*rule, value)) {
            entry.*rule->member = value;
            entry.flags |= rule->bit;
        }
        return true;
    });
}

// A later object for the same id replaces the earlier entry whole; new ids
// beyond the capacity are dropped.
void storeOverride(SamplerPadOverrides& overrides, SamplerPadOverride&& entry) {
    if (entry.flags == 0 || entry.id.size() > kMaxSamplerPadIdBytes) return;
    const auto same = std::find_if(overrides.begin(), overrides.end(),
                                   [&](const SamplerPadOverride& held) { return held.id == entry.id; });
    if (same != overrides.end()) {
        *same = std::move(entry);
    } else if (overrides.size() < kMaxSamplerPadOverrides) {
        overrides.push_back(std::move(entry));
    }
}

}  // namespace

void writeSamplerPadOverridesJson(std::string& text, const SamplerPadOverrides& overrides) {
    text += '{';
    bool first = true;
    for (const SamplerPadOverride& entry : overrides) {
        if (entry.id.empty() || entry.flags == 0) continue;
        if (!first) text += ',';
        first = false;
        appendOverride(text, entry);
    }
    text += '}';
}

bool parseSamplerPadOverridesJson(const char* text, std::size_t length, SamplerPadOverrides& overrides) {
    Reader reader(text, length);
    SamplerPadOverrides parsed;
    if (!parsePadOverrideMap(reader, parsed)) return false;
    skipWhitespace(reader);
    if (!reader.atEnd()) return false;
    overrides = std::move(parsed);
    return true;
}

bool parsePadOverrideMap(Reader& reader, SamplerPadOverrides& overrides) {
    std::size_t members = 0;
    const bool ok = readObject(reader, [&](std::string_view id) {
        ++members;
        if (!peekByte(reader, '{')) return skipValue(reader, 1);
        SamplerPadOverride entry;
        entry.id = id;
        if (!readPadObject(reader, entry)) return false;
        storeOverride(overrides, std::move(entry));
        return true;
    });
    // A map this large cannot come from a well-behaved writer; none of it is trusted.
    if (ok && members > kMaxSamplerPadOverrides) overrides.clear();
    return ok;
}

}  // namespace velto
