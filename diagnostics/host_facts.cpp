#include "diagnostics/host_facts.h"

#include <cstring>

#include "formats/fixed_text.h"

namespace velto {

namespace {

template <std::size_t N>
void terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

}  // namespace

bool HostFacts::addBus(const char* busId, bool input, std::int32_t channelCount, bool isActive, const char* busLayout) {
    if (busCount >= kHostFactsMaxBuses) return false;
    HostFactsBus& bus = buses[busCount++];
    bus = HostFactsBus{};
    copyFixedTextCut(bus.id, busId);
    bus.isInput = input ? 1 : 0;
    bus.channels = channelCount;
    bus.active = isActive ? 1 : 0;
    copyFixedTextCut(bus.layout, busLayout);
    return true;
}

bool hostFactsFromBytes(const void* bytes, std::size_t size, HostFacts& facts) {
    if (bytes == nullptr || size != sizeof(HostFacts)) return false;
    std::memcpy(static_cast<void*>(&facts), bytes, sizeof(HostFacts));
    terminate(facts.hostName);
    terminate(facts.hostVersion);
    terminate(facts.hostPath);
    for (HostFactsBus& bus : facts.buses) {
        terminate(bus.id);
        terminate(bus.layout);
    }
    facts.busCount = heldBusCount(facts);
    return true;
}

void adoptHostIdentity(HostFacts& facts, const HostFacts& identity) {
    std::memcpy(facts.hostName, identity.hostName, sizeof facts.hostName);
    std::memcpy(facts.hostVersion, identity.hostVersion, sizeof facts.hostVersion);
    std::memcpy(facts.hostPath, identity.hostPath, sizeof facts.hostPath);
    facts.validatorHost = identity.validatorHost;
}

std::uint32_t heldBusCount(const HostFacts& facts) {
    return facts.busCount < kHostFactsMaxBuses ? facts.busCount : kHostFactsMaxBuses;
}

const char* validatorHostName(std::uint8_t validatorHost) {
    switch (static_cast<ValidatorHost>(validatorHost)) {
        case ValidatorHost::kPluginval: return "pluginval";
        case ValidatorHost::kClapValidator: return "clap-validator";
        case ValidatorHost::kAuval: return "auval";
        case ValidatorHost::kSteinbergValidator: return "steinberg-validator";
        case ValidatorHost::kVeltoProbe: return "velto-probe";
        default: return nullptr;
    }
}

const char* hostProcessModeName(std::uint8_t processMode) {
    switch (static_cast<HostProcessMode>(processMode)) {
        case HostProcessMode::kOffline: return "offline";
        case HostProcessMode::kPrefetch: return "prefetch";
        default: return "realtime";
    }
}

}  // namespace velto
