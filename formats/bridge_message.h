// One message from the editor page, as read from its JSON text: a flat object
// of known members, with nested values only under the keys that expect them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/cc_map.h"
#include "formats/sampler_pad_overrides.h"
#include "formats/state_chunk.h"

namespace velto {

// The settings of a diagnostic test signal. Stimuli are named by the page but
// not generated in this plug-in, so only the defaults are ever held.
struct DiagnosticStimulusFact {
    double frequencyHz = 440.0;
    std::int32_t timeSignatureNumerator = 4;
    std::int32_t timeSignatureDenominator = 4;
};

enum DiagnosticCommand : std::uint8_t {
    kDiagCommandNone = 0,
    kDiagCommandSubscribe = 1,    // "velto.diag.subscribe"
    kDiagCommandUnsubscribe = 2,  // "velto.diag.unsubscribe"
    kDiagCommandStimulus = 3,     // "velto.diag.stimulus"
};

struct BridgeMessage {
    std::string type;
    std::string path;
    std::string id;
    std::string source;
    std::string bankPath;
    std::string url;
    std::string sha256;
    std::string instrument;
    double value = 0.0;
    bool hasValue = false;  // "value" held a number other than NaN
    double note = 0.0;
    double velocity = 0.0;
    StateChunk state;
    bool hasState = false;
    CcMap map;
    bool hasMap = false;  // a binding list was read, possibly empty
    SamplerPadOverrides pads;
    bool hasPads = false;
    std::uint8_t diagCommand = kDiagCommandNone;  // a DiagnosticCommand derived from `type`
    std::uint32_t feeds = 0;                      // diagnosticFeedBit of every name in "feeds"
    double hz = 0.0;
    DiagnosticStimulusFact stimulus;
    std::string stimulusKind;
};

// Reads one message object from [text, text + length) into a freshly
// constructed `message`. False on malformed JSON, a wrongly typed known
// member, nesting beyond 32 levels or anything but whitespace after the
// object; the record is then partly filled and must be discarded.
bool parseBridgeMessage(const char* text, std::size_t length, BridgeMessage& message);

// Bit of a diagnostic feed name ("host" 1, "transport" 2, ... "clock" 1024);
// 0 for an unknown name.
std::uint32_t diagnosticFeedBit(std::string_view name);

}  // namespace velto
