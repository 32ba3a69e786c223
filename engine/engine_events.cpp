// Queueing of note, controller and parameter events for the coming block, and
// the offline event history.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel_engine.h"

namespace velto {

namespace {

constexpr unsigned kMidiChannelMask = 0x0F;
constexpr unsigned kMidiValueLimit = 128;

enum HistoryType : std::uint8_t { kHistoryParameter = 1, kHistoryNoteOn = 2, kHistoryNoteOff = 3 };

void appendBytes(std::vector<std::uint8_t>& history, const void* bytes, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    history.insert(history.end(), first, first + size);
}

std::int32_t historyValue(double value) {
    const double scaled = std::trunc(value * 100000.0 + 0.5);
    if (std::isnan(scaled)) return 0;
    return static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

}  // namespace

bool KernelEngine::pushEvent(const EngineEvent& event) { return events_.push(event); }

double KernelEngine::resolveSamplerVelocity(int, double velocity) const { return velocity; }

bool KernelEngine::pushNoteOn(int pitch, double velocity, int frame, unsigned route, unsigned channel) {
    if (events_.full()) return false;
    EngineEvent event{};
    event.kind = kEngineEventNoteOn;
    event.frame = frame;
    event.value = resolveSamplerVelocity(pitch, velocity);
    event.pitch = pitch;
    event.route = route;
    event.channel = channel & kMidiChannelMask;
    return pushEvent(event);
}

bool KernelEngine::pushNoteOff(int pitch, int frame, unsigned route, unsigned channel) {
    EngineEvent event{};
    event.kind = kEngineEventNoteOff;
    event.frame = frame;
    event.pitch = pitch;
    event.route = route;
    event.channel = channel & kMidiChannelMask;
    return pushEvent(event);
}

bool KernelEngine::pushController(unsigned controller, unsigned value, int frame, unsigned route, unsigned channel) {
    if (controller >= kMidiValueLimit || value >= kMidiValueLimit) return false;
    EngineEvent event{};
    event.kind = kEngineEventController;
    event.frame = frame;
    event.id = controller;
    event.value = static_cast<double>(value);
    event.route = route;
    event.channel = channel & kMidiChannelMask;
    return pushEvent(event);
}

// Appends 13 bytes per queued event (controllers excepted): type, absolute frame,
// id or pitch, value x 100000; multi-byte fields in the machine's byte order.
void KernelEngine::appendEventsToHistory(int frames) {
    const int lastFrame = std::max(frames - 1, 0);
    for (int i = 0; i < events_.size(); ++i) {
        const EngineEvent& e = events_[i];
        std::uint8_t type = 0;
        std::uint32_t id = static_cast<std::uint32_t>(e.pitch);
        std::int32_t value = historyValue(e.value);
        switch (e.kind) {
            case kEngineEventParameter:
                type = kHistoryParameter;
                id = e.id;
                setParamValue(e.id, e.value);
                break;
            case kEngineEventNoteOn: type = kHistoryNoteOn; break;
            case kEngineEventNoteOff:
                type = kHistoryNoteOff;
                value = 0;
                break;
            default: continue;
        }
        const std::uint32_t frame =
            static_cast<std::uint32_t>(std::clamp(e.frame, 0, lastFrame) + historyFramePosition_);
        appendBytes(history_, &type, sizeof type);
        appendBytes(history_, &frame, sizeof frame);
        appendBytes(history_, &id, sizeof id);
        appendBytes(history_, &value, sizeof value);
    }
}

void KernelEngine::renderInstrumentBlock(float* const* outputs, int channels, int frames) {
    clearOutputs(outputs, channels, frames);
    if (frames > 0) historyFramePosition_ += static_cast<std::uint64_t>(frames);
}

}  // namespace velto
