// The controller's bounded in-memory log of lifecycle events (creation, editor
// open and close, state and preset traffic, host and transport changes, CC map
// changes, runtime reports). It keeps the newest 256 events and counts the ones
// it pushed out; nothing is written to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velto {

enum class DiagnosticLifecycleKind : std::uint8_t {
    kCreated,
    kConfigured,
    kActivated,
    kDeactivated,
    kReset,
    kDestroyed,
    kEditorOpened,
    kEditorClosed,
    kEditorError,
    kStateSaved,
    kStateRestored,
    kPresetLoaded,
    kPresetSaved,
    kLatencyChanged,
    kTailChanged,
    kTempoChanged,
    kTimeSignatureChanged,
    kSampleRateChanged,
    kBlockSizeChanged,
    kBusLayoutChanged,
    kProcessModeChanged,
    kBypassChanged,
    kCcMapChanged,
    kStimulus,
    kRuntimeDiagnostic,
};

// The JSON and message name of a kind, or null past the last kind.
const char* diagnosticLifecycleKindName(DiagnosticLifecycleKind kind);

// Exact, case-sensitive name lookup; false for unknown names and null.
bool diagnosticLifecycleKindFromName(const char* name, DiagnosticLifecycleKind& kind);

// Reads a kind name sent by the processor as raw bytes (no terminator):
// accepted only for 1 to 63 bytes holding a known name.
bool diagnosticLifecycleKindFromBytes(const void* bytes, std::size_t size, DiagnosticLifecycleKind& kind);

enum class DiagnosticDetailType : std::uint8_t { kNull = 0, kNumber = 1, kString = 2, kBool = 3 };

struct DiagnosticLifecycleDetail {
    char name[24];
    DiagnosticDetailType type;
    double number;
    bool flag;
    char text[64];
};

inline constexpr std::uint32_t kLifecycleMaxDetails = 6;

struct DiagnosticLifecycleEvent {
    std::uint32_t seq;
    double timeMs;         // milliseconds since the log was created
    std::int64_t atFrame;  // -1 when none
    DiagnosticLifecycleKind kind;
    DiagnosticLifecycleDetail details[kLifecycleMaxDetails];
    std::uint32_t detailCount;

    // Each appends one detail; a seventh and later is ignored. Names are cut
    // to 23 bytes and string values to 63; null texts are stored empty.
    DiagnosticLifecycleEvent& addNumber(const char* name, double value);
    DiagnosticLifecycleEvent& addString(const char* name, const char* value);
    DiagnosticLifecycleEvent& addString(const char* name, std::string_view value);
    DiagnosticLifecycleEvent& addBool(const char* name, bool value);
    DiagnosticLifecycleEvent& addNull(const char* name);

private:
    DiagnosticLifecycleDetail* appendDetail(const char* name, DiagnosticDetailType type);
};

class DiagnosticLifecycleLog {
public:
    static constexpr std::uint32_t kCapacity = 256;  // the 8-bit head wraps at exactly this

    DiagnosticLifecycleLog();

    // Appends an event, pushing out the oldest when full, and returns it so
    // the caller can add details.
    DiagnosticLifecycleEvent& record(DiagnosticLifecycleKind kind, std::int64_t atFrame = -1);

    // The event at `index` counted from the oldest; out of range gives the oldest.
    const DiagnosticLifecycleEvent& at(std::uint32_t index) const;

    std::uint32_t count() const { return count_; }
    std::uint32_t dropped() const { return dropped_; }

    // Milliseconds since construction on the monotonic clock; 0 when the clock
    // cannot be read or reads earlier than at construction.
    double nowMs() const;

private:
    DiagnosticLifecycleEvent events_[kCapacity] = {};
    std::uint8_t head_ = 0;  // wraps at the capacity by itself
    std::uint32_t count_ = 0;
    std::uint32_t dropped_ = 0;
    std::uint32_t seqCounter_ = 0;
    std::int64_t startNs_ = 0;
};

}  // namespace velto
