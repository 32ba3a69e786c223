#include "realtime_diagnostic_ring.h"

namespace velto {

bool RealtimeDiagnosticRing::record(std::uint32_t code, std::uint8_t severity, std::uint8_t phase) {
    const std::uint32_t written = writeIndex_.load(std::memory_order_relaxed);
    const std::uint32_t read = readIndex_.load(std::memory_order_acquire);
    if (written - read >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    entries_[written % kCapacity] = RealtimeDiagnosticEntry{code, severity, phase, 0};
    writeIndex_.store(written + 1, std::memory_order_release);
    return true;
}

bool RealtimeDiagnosticRing::hasUnread() const {
    return writeIndex_.load(std::memory_order_acquire) != readIndex_.load(std::memory_order_relaxed) ||
           dropped_.load(std::memory_order_relaxed) != 0;
}

}  // namespace velto
