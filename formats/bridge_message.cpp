#include "formats/bridge_message.h"

#include <cmath>

#include "formats/cc_map_json.h"
#include "formats/json_walk.h"
#include "formats/sampler_pad_overrides_json.h"
#include "formats/state_document.h"

namespace velto {

namespace {

struct FeedName {
    std::string_view name;
    std::uint32_t bit;
};

constexpr FeedName kFeedNames[] = {
    {"host", 1},       {"transport", 2},  {"midi", 4},     {"midiOut", 8},   {"meters", 16},  {"scope", 32},
    {"lifecycle", 64}, {"counters", 128}, {"params", 256}, {"presets", 512}, {"clock", 1024},
};

std::string* textField(BridgeMessage& message, std::string_view key) {
    if (key == "type") return &message.type;
    if (key == "path") return &message.path;
    if (key == "id") return &message.id;
    if (key == "source") return &message.source;
    if (key == "bankPath") return &message.bankPath;
    if (key == "url") return &message.url;
    if (key == "sha256") return &message.sha256;
    if (key == "instrument") return &message.instrument;
    return nullptr;
}

double* numberField(BridgeMessage& message, std::string_view key) {
    if (key == "note") return &message.note;
    if (key == "velocity") return &message.velocity;
    if (key == "hz") return &message.hz;
    return nullptr;
}

bool readFeeds(Reader& reader, std::uint32_t& feeds) {
    std::string name;
    return readArray(reader, [&] {
        if (!parseString(reader, &name)) return false;
        feeds |= diagnosticFeedBit(name);
        return true;
    });
}

bool readStimulus(Reader& reader, std::string& kind) {
    return readObject(reader, [&](std::string_view key) {
        return key == "kind" ? parseString(reader, &kind) : skipValue(reader, 2);
    });
}

// Nested values are read only under the keys that expect them and only in
// the shape they expect; any other value under those keys is skipped.
bool readNestedMember(Reader& reader, BridgeMessage& message, std::string_view key) {
    if (key == "state" && peekByte(reader, '{')) {
        message.hasState = true;
        return parseObject(reader, &message.state, 0, false);
    }
    if (key == "map" && (peekByte(reader, '{') || peekByte(reader, '['))) {
        return parseCcMapValue(reader, message.map, message.hasMap);
    }
    if (key == "pads" && peekByte(reader, '{')) {
        message.pads.clear();
        message.hasPads = true;
        return parsePadOverrideMap(reader, message.pads);
    }
    if (key == "feeds" && peekByte(reader, '[')) return readFeeds(reader, message.feeds);
    if (key == "stimulus" && peekByte(reader, '{')) return readStimulus(reader, message.stimulusKind);
    return skipValue(reader, 1);
}

// A NaN parameter value would survive the conversion to a normalized value
// and reach the host, so it counts as no value at all.
bool readParamValue(Reader& reader, BridgeMessage& message) {
    double value = 0.0;
    if (!parseNumber(reader, &value)) return false;
    if (std::isnan(value)) return true;
    message.value = value;
    message.hasValue = true;
    return true;
}

bool readMember(Reader& reader, BridgeMessage& message, std::string_view key) {
    if (std::string* text = textField(message, key)) return parseString(reader, text);
    if (key == "value") return readParamValue(reader, message);
    if (double* number = numberField(message, key)) return parseNumber(reader, number);
    return readNestedMember(reader, message, key);
}

std::uint8_t diagCommandOf(std::string_view type) {
    if (type == "velto.diag.subscribe") return kDiagCommandSubscribe;
    if (type == "velto.diag.unsubscribe") return kDiagCommandUnsubscribe;
    if (type == "velto.diag.stimulus") return kDiagCommandStimulus;
    return kDiagCommandNone;
}

}  // namespace

bool parseBridgeMessage(const char* text, std::size_t length, BridgeMessage& message) {
    Reader reader(text, length);
    if (!readObject(reader, [&](std::string_view key) { return readMember(reader, message, key); })) return false;
    skipWhitespace(reader);
    if (!reader.atEnd()) return false;
    message.diagCommand = diagCommandOf(message.type);
    return true;
}

std::uint32_t diagnosticFeedBit(std::string_view name) {
    for (const FeedName& feed : kFeedNames) {
        if (name == feed.name) return feed.bit;
    }
    return 0;
}

}  // namespace velto
