// The engine's record of one timed event, queued by the processor for the
// coming block and consumed by the block renderer.
#pragma once

#include <cstdint>

namespace velto {

enum EngineEventKind : std::uint32_t {
    kEngineEventParameter = 0,
    kEngineEventNoteOn = 1,
    kEngineEventNoteOff = 2,
    kEngineEventController = 3,
};

struct EngineEvent {
    std::uint32_t kind;      // an EngineEventKind
    std::int32_t frame;      // sample offset inside the host block it was queued for
    std::uint32_t id;        // parameter index or controller number; 0 for notes
    double value;            // plain parameter value, velocity, controller value; 0 for note-off
    std::int32_t pitch;      // MIDI note for notes; 0 otherwise
    std::uint32_t route;     // event route, always 0
    std::uint32_t channel;   // MIDI channel, low 4 bits
    std::uint64_t hostTime;  // absolute host frame, set by the rate adapter only
    bool stamped;            // hostTime has been set
    bool delivered;          // reached the kernel in the current adapter call
};

}  // namespace velto
