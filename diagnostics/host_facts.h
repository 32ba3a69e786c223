// HostFacts: a fixed-size snapshot of how the host runs the plug-in. The
// processor captures it and sends it to the controller as raw bytes, so the
// layout below is a contract between the two sides and must not change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velto {

struct HostFactsBus {
    char id[32];
    std::uint8_t isInput;
    std::uint8_t reserved0[3];
    std::int32_t channels;
    std::uint8_t active;
    char layout[24];
    std::uint8_t reserved1[3];
};

inline constexpr std::uint32_t kHostFactsMaxBuses = 8;

// Validator kinds of `validatorHost`.
enum class ValidatorHost : std::uint8_t {
    kNone = 0,
    kPluginval = 1,
    kClapValidator = 2,
    kAuval = 3,
    kSteinbergValidator = 4,
    kVeltoProbe = 5,
};

enum class HostProcessMode : std::uint8_t { kRealtime = 0, kOffline = 1, kPrefetch = 2 };

enum class HostTailKind : std::uint8_t { kNotReported = 0, kSamples = 1, kInfinite = 2 };

struct HostFacts {
    char hostName[128] = {};
    char hostVersion[64] = {};
    char hostPath[512] = {};
    std::uint8_t validatorHost = 0;  // a ValidatorHost
    std::uint8_t reserved0[7] = {};
    double sampleRate = 0.0;  // 0 until known
    std::int32_t maxBlockFrames = 0;
    std::int32_t lastBlockFrames = -1;  // negative when not reported
    std::uint8_t processMode = 0;       // a HostProcessMode
    std::uint8_t reserved1[3] = {};
    std::int32_t sampleSize = 32;  // bits per sample
    std::int32_t latencySamples = 0;
    std::uint8_t tailKind = 0;  // a HostTailKind
    std::uint8_t reserved2[3] = {};
    std::int32_t tailSamples = 0;  // when tailKind is kSamples
    std::uint8_t reserved3[4] = {};
    double internalSampleRate = 0.0;  // the kernel's rate when it differs from the host's; else 0
    std::uint8_t bypassKnown = 0;
    std::uint8_t bypassed = 0;
    std::uint8_t reserved4[2] = {};
    HostFactsBus buses[kHostFactsMaxBuses] = {};
    std::uint32_t busCount = 0;

    // Appends a bus while fewer than eight are held; texts are cut to fit and
    // null gives "". Returns false when the bus was ignored.
    bool addBus(const char* busId, bool input, std::int32_t channelCount, bool isActive, const char* busLayout);
};

static_assert(sizeof(HostFactsBus) == 68);
static_assert(offsetof(HostFactsBus, channels) == 36 && offsetof(HostFactsBus, layout) == 41);
static_assert(sizeof(HostFacts) == 1312);
static_assert(offsetof(HostFacts, validatorHost) == 704 && offsetof(HostFacts, sampleRate) == 712);
static_assert(offsetof(HostFacts, processMode) == 728 && offsetof(HostFacts, tailSamples) == 744);
static_assert(offsetof(HostFacts, internalSampleRate) == 752 && offsetof(HostFacts, bypassKnown) == 760);
static_assert(offsetof(HostFacts, buses) == 764 && offsetof(HostFacts, busCount) == 1308);

// Reads a record received as raw bytes: exactly sizeof(HostFacts) bytes, else
// false. Texts are re-terminated and the bus count is held to eight, so a
// damaged record can never make a reader run past a field.
bool hostFactsFromBytes(const void* bytes, std::size_t size, HostFacts& facts);

// Overwrites the host identity (name, version, path, validator kind) of
// `facts` with that of `identity`.
void adoptHostIdentity(HostFacts& facts, const HostFacts& identity);

// Buses actually held, never more than eight.
std::uint32_t heldBusCount(const HostFacts& facts);

// "pluginval" ... "velto-probe" for 1..5, else null.
const char* validatorHostName(std::uint8_t validatorHost);

// "offline", "prefetch", or "realtime" for every other value.
const char* hostProcessModeName(std::uint8_t processMode);

}  // namespace velto
