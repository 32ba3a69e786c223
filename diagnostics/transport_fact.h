// A snapshot of the host transport at one audio frame, as the processor side
// reports it: play, record and loop state, tempo, time signature, position,
// loop range and sample rate, with flags for what the host actually provided.
// It crosses the message boundary as its 88-byte memory image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto {

enum TransportSource : std::uint8_t {
    kTransportSourceNone = 0,
    kTransportSourceHost = 1,
    kTransportSourceInternal = 2,
};

struct TransportFact {
    std::int64_t atFrame = 0;
    std::uint8_t source = kTransportSourceNone;
    bool playing = false;
    bool recording = false;
    bool looping = false;
    bool hasTempo = false;
    bool hasTimeSignature = false;
    bool hasPosition = false;
    bool hasLoop = false;
    bool canSetTempo = false;
    std::uint8_t reserved[7] = {};
    double tempo = 0.0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    double ppqPosition = 0.0;
    double barPositionPpq = 0.0;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
    double sampleRate = 0.0;
    std::int64_t projectTimeSamples = 0;

    // Whether anything but the moving position differs: a running transport
    // whose position advances does not count as changed.
    bool differsFrom(const TransportFact& other) const;
};

static_assert(sizeof(TransportFact) == 88, "TransportFact crosses the message boundary as 88 bytes");
static_assert(offsetof(TransportFact, tempo) == 24 && offsetof(TransportFact, projectTimeSamples) == 80,
              "TransportFact layout");

// Copies an 88-byte image into `fact`; false for any other size or null. Flag
// bytes other than 0 read as true.
bool transportFactFromBytes(const void* bytes, std::size_t size, TransportFact& fact);

// Appends the "velto.transport" page message.
void writeDiagnosticTransportJson(std::string& text, const TransportFact& fact);

}  // namespace velto
