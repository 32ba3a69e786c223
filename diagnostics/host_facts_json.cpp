#include "diagnostics/host_facts_json.h"

#include <cmath>

#include "formats/fixed_text.h"
#include "formats/json_write.h"

namespace velto {

namespace {

// Two NaN rates are the same fact; anything else compares by value.
bool ratesDiffer(double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); }

bool bypassChanged(const HostFacts& previous, const HostFacts& current) {
    if (current.bypassKnown != 1) return false;
    return previous.bypassKnown != 1 || (previous.bypassed != 0) != (current.bypassed != 0);
}

bool tailDiffers(const HostFacts& previous, const HostFacts& current) {
    return previous.tailKind != current.tailKind || previous.tailSamples != current.tailSamples;
}

bool busDiffers(const HostFactsBus& a, const HostFactsBus& b) {
    return (a.isInput != 0) != (b.isInput != 0) || a.channels != b.channels || (a.active != 0) != (b.active != 0) ||
           fixedText(a.id) != fixedText(b.id) || fixedText(a.layout) != fixedText(b.layout);
}

bool busesDiffer(const HostFacts& previous, const HostFacts& current) {
    if (previous.busCount != current.busCount) return true;
    for (std::uint32_t i = 0; i < heldBusCount(current); ++i) {
        if (busDiffers(previous.buses[i], current.buses[i])) return true;
    }
    return false;
}

// Separates members of an object written piece by piece.
class MemberWriter {
public:
    explicit MemberWriter(std::string& text) : text_(text) {}

    std::string& key(const char* name) {
        if (!first_) text_ += ',';
        first_ = false;
        jsonAppendQuoted(text_, name);
        text_ += ':';
        return text_;
    }
    void number(const char* name, double value) { jsonAppendNumber(key(name), value); }
    void string(const char* name, std::string_view value) { jsonAppendQuoted(key(name), value); }
    void boolean(const char* name, bool value) { key(name) += value ? "true" : "false"; }
    bool empty() const { return first_; }

private:
    std::string& text_;
    bool first_ = true;
};

void writeTail(MemberWriter& members, const HostFacts& facts) {
    switch (static_cast<HostTailKind>(facts.tailKind)) {
        case HostTailKind::kInfinite: members.string("tailSamples", "infinite"); break;
        case HostTailKind::kSamples: members.number("tailSamples", facts.tailSamples); break;
        default: members.string("tailSamples", "unreported"); break;
    }
}

void writeBuses(MemberWriter& members, const HostFacts& facts) {
    std::string& text = members.key("buses");
    text += '[';
    for (std::uint32_t i = 0; i < heldBusCount(facts); ++i) {
        const HostFactsBus& bus = facts.buses[i];
        if (i != 0) text += ',';
        text += "{\"id\":";
        jsonAppendQuoted(text, fixedText(bus.id));
        text += bus.isInput != 0 ? ",\"direction\":\"input\"" : ",\"direction\":\"output\"";
        text += ",\"channels\":";
        jsonAppendInteger(text, bus.channels);
        text += bus.active != 0 ? ",\"active\":true" : ",\"active\":false";
        if (!fixedText(bus.layout).empty()) {
            text += ",\"layout\":";
            jsonAppendQuoted(text, fixedText(bus.layout));
        }
        text += '}';
    }
    text += ']';
}

void writeDelta(MemberWriter& members, const HostFacts& previous, const HostFacts& current) {
    if (ratesDiffer(previous.sampleRate, current.sampleRate)) members.number("sampleRate", current.sampleRate);
    if (previous.maxBlockFrames != current.maxBlockFrames) members.number("maxBlockFrames", current.maxBlockFrames);
    if (previous.lastBlockFrames != current.lastBlockFrames && current.lastBlockFrames >= 0) {
        members.number("lastBlockFrames", current.lastBlockFrames);
    }
    if (previous.processMode != current.processMode) {
        members.string("processMode", hostProcessModeName(current.processMode));
    }
    if (previous.sampleSize != current.sampleSize) members.number("sampleSize", current.sampleSize);
    if (previous.latencySamples != current.latencySamples) members.number("latencySamples", current.latencySamples);
    if (tailDiffers(previous, current)) writeTail(members, current);
    if (ratesDiffer(previous.internalSampleRate, current.internalSampleRate) && current.internalSampleRate > 0) {
        members.number("internalSampleRate", current.internalSampleRate);
    }
    if (busesDiffer(previous, current)) writeBuses(members, current);
    if (bypassChanged(previous, current)) members.boolean("bypassed", current.bypassed != 0);
}

}  // namespace

void writeDiagnosticHostJson(std::string& text, const HostFacts& facts) {
    text += '{';
    MemberWriter members(text);
    if (!fixedText(facts.hostName).empty()) members.string("hostName", fixedText(facts.hostName));
    if (!fixedText(facts.hostVersion).empty()) members.string("hostVersion", fixedText(facts.hostVersion));
    if (!fixedText(facts.hostPath).empty()) members.string("hostPath", fixedText(facts.hostPath));
    if (const char* validator = validatorHostName(facts.validatorHost)) members.string("validatorHost", validator);
    members.number("sampleRate", facts.sampleRate);
    members.number("maxBlockFrames", facts.maxBlockFrames);
    if (facts.lastBlockFrames >= 0) members.number("lastBlockFrames", facts.lastBlockFrames);
    members.string("processMode", hostProcessModeName(facts.processMode));
    members.number("sampleSize", facts.sampleSize);
    members.number("latencySamples", facts.latencySamples);
    writeTail(members, facts);
    if (facts.internalSampleRate > 0) members.number("internalSampleRate", facts.internalSampleRate);
    writeBuses(members, facts);
    if (facts.bypassKnown == 1) members.boolean("bypassed", facts.bypassed != 0);
    text += '}';
}

bool writeDiagnosticHostDeltaJson(std::string& text, const HostFacts& previous, const HostFacts& current) {
    std::string delta = "{";
    MemberWriter members(delta);
    writeDelta(members, previous, current);
    if (members.empty()) return false;
    text += delta;
    text += '}';
    return true;
}

const char* diagnosticHostChangeKind(const HostFacts& previous, const HostFacts& current) {
    if (ratesDiffer(previous.sampleRate, current.sampleRate)) return "sampleRateChanged";
    if (previous.maxBlockFrames != current.maxBlockFrames) return "blockSizeChanged";
    if (busesDiffer(previous, current)) return "busLayoutChanged";
    if (previous.latencySamples != current.latencySamples) return "latencyChanged";
    if (tailDiffers(previous, current)) return "tailChanged";
    if (previous.processMode != current.processMode) return "processModeChanged";
    if (bypassChanged(previous, current)) return "bypassChanged";
    if (previous.lastBlockFrames != current.lastBlockFrames) return "blockSizeChanged";
    if (previous.sampleSize != current.sampleSize) return "configured";
    if (ratesDiffer(previous.internalSampleRate, current.internalSampleRate)) return "sampleRateChanged";
    return nullptr;
}

bool writeDiagnosticHostChangedJson(std::string& text, const HostFacts& previous, const HostFacts& current,
                                    std::uint32_t seq, double timeMs) {
    std::string message = "{\"type\":\"velto.hostChanged\",\"host\":";
    if (!writeDiagnosticHostDeltaJson(message, previous, current)) return false;
    if (const char* kind = diagnosticHostChangeKind(previous, current)) {
        message += ",\"event\":{\"seq\":";
        jsonAppendInteger(message, seq);
        message += ",\"timeMs\":";
        jsonAppendNumber(message, timeMs);
        message += ",\"kind\":";
        jsonAppendQuoted(message, kind);
        message += '}';
    }
    message += '}';
    text += message;
    return true;
}

const DiagnosticLifecycleEvent* recordHostFactsChange(DiagnosticLifecycleLog& log, const HostFacts& previous,
                                                      const HostFacts& current) {
    DiagnosticLifecycleKind kind{};
    if (!diagnosticLifecycleKindFromName(diagnosticHostChangeKind(previous, current), kind)) return nullptr;
    DiagnosticLifecycleEvent& event = log.record(kind);
    switch (kind) {
        case DiagnosticLifecycleKind::kLatencyChanged:
            event.addNumber("latencySamples", current.latencySamples)
                .addNumber("previous", previous.latencySamples)
                .addBool("reported", true);
            break;
        case DiagnosticLifecycleKind::kSampleRateChanged:
            event.addNumber("sampleRate", current.sampleRate).addNumber("previous", previous.sampleRate);
            break;
        case DiagnosticLifecycleKind::kBlockSizeChanged:
            event.addNumber("maxBlockFrames", current.maxBlockFrames).addNumber("previous", previous.maxBlockFrames);
            break;
        case DiagnosticLifecycleKind::kBusLayoutChanged:
            event.addNumber("buses", heldBusCount(current))
                .addString("layout", heldBusCount(current) > 0 ? fixedText(current.buses[0].layout) : "");
            break;
        case DiagnosticLifecycleKind::kProcessModeChanged: event.addNumber("processMode", current.processMode); break;
        case DiagnosticLifecycleKind::kBypassChanged: event.addBool("bypassed", current.bypassed != 0); break;
        default: break;
    }
    return &event;
}

}  // namespace velto
