#include "diagnostics/transport_fact.h"

#include <cmath>
#include <cstring>

#include "formats/json_write.h"

namespace velto {

namespace {

constexpr std::size_t kFirstFlag = offsetof(TransportFact, playing);
constexpr std::size_t kFlagCount = offsetof(TransportFact, reserved) - kFirstFlag;

const char* sourceName(std::uint8_t source) {
    switch (source) {
        case kTransportSourceHost: return "host";
        case kTransportSourceInternal: return "internal";
        default: return "none";
    }
}

void appendMember(std::string& text, const char* separatorAndKey, double value) {
    text += separatorAndKey;
    jsonAppendNumber(text, value);
}

void appendMember(std::string& text, const char* separatorAndKey, bool value) {
    text += separatorAndKey;
    text += value ? "true" : "false";
}

// A loop bound only when the host gave the loop and the bound is a number.
void appendLoopBound(std::string& text, const char* separatorAndKey, const TransportFact& fact, double value) {
    appendMember(text, separatorAndKey, fact.hasLoop && std::isfinite(value) ? value : NAN);
}

}  // namespace

bool TransportFact::differsFrom(const TransportFact& other) const {
    return source != other.source || playing != other.playing || recording != other.recording ||
           looping != other.looping || hasTempo != other.hasTempo || hasTimeSignature != other.hasTimeSignature ||
           hasPosition != other.hasPosition || hasLoop != other.hasLoop || canSetTempo != other.canSetTempo ||
           tempo != other.tempo || numerator != other.numerator || denominator != other.denominator ||
           loopStartPpq != other.loopStartPpq || loopEndPpq != other.loopEndPpq || sampleRate != other.sampleRate;
}

bool transportFactFromBytes(const void* bytes, std::size_t size, TransportFact& fact) {
    if (bytes == nullptr || size != sizeof(TransportFact)) return false;
    unsigned char image[sizeof(TransportFact)];
    std::memcpy(image, bytes, sizeof image);
    // A bool may only hold 0 or 1.
    for (std::size_t i = kFirstFlag; i < kFirstFlag + kFlagCount; ++i) image[i] = image[i] != 0 ? 1 : 0;
    std::memcpy(static_cast<void*>(&fact), image, sizeof image);
    return true;
}

void writeDiagnosticTransportJson(std::string& text, const TransportFact& fact) {
    text += "{\"type\":\"velto.transport\",\"frame\":{";
    appendMember(text, "\"atFrame\":", static_cast<double>(fact.atFrame));
    text += ",\"source\":";
    jsonAppendQuoted(text, sourceName(fact.source));
    appendMember(text, ",\"state\":{\"playing\":", fact.playing);
    appendMember(text, ",\"recording\":", fact.recording);
    appendMember(text, ",\"looping\":", fact.looping);
    appendMember(text, ",\"tempo\":", fact.tempo);
    appendMember(text, ",\"timeSignature\":{\"numerator\":", static_cast<double>(fact.numerator));
    appendMember(text, ",\"denominator\":", static_cast<double>(fact.denominator));
    appendMember(text, "},\"ppqPosition\":", fact.ppqPosition);
    appendMember(text, ",\"barPositionPpq\":", fact.barPositionPpq);
    appendLoopBound(text, ",\"loopStartPpq\":", fact, fact.loopStartPpq);
    appendLoopBound(text, ",\"loopEndPpq\":", fact, fact.loopEndPpq);
    appendMember(text,
                 ",\"sampleRate\":", fact.sampleRate > 0.0 && std::isfinite(fact.sampleRate) ? fact.sampleRate : NAN);
    appendMember(text, ",\"projectTimeSamples\":", static_cast<double>(fact.projectTimeSamples));
    appendMember(text, "},\"capabilities\":{\"tempo\":", fact.hasTempo);
    appendMember(text, ",\"timeSignature\":", fact.hasTimeSignature);
    appendMember(text, ",\"position\":", fact.hasPosition);
    appendMember(text, ",\"loop\":", fact.hasLoop);
    appendMember(text, ",\"canSetTempo\":", fact.canSetTempo);
    text += "}}}";
}

}  // namespace velto
