#include "cc/cc_activity_feed.h"

#include <time.h>

namespace velto {

namespace {

constexpr std::uint32_t kPendingBit = 1u << 16;
constexpr int kChannelShift = 8;
constexpr std::int64_t kMinSpacingMs = 32;  // reports must be strictly further apart

std::uint32_t packSlot(int channel, int value) {
    return kPendingBit | ((static_cast<std::uint32_t>(channel) & 0xFFu) << kChannelShift) |
           (static_cast<std::uint32_t>(value) & 0x7Fu);
}

CcActivityRecord unpackSlot(int controller, std::uint32_t slot) {
    return CcActivityRecord{static_cast<std::uint8_t>(controller),
                            static_cast<std::uint8_t>((slot >> kChannelShift) & 0xFFu),
                            static_cast<std::uint8_t>(slot & 0x7Fu)};
}

}  // namespace

void CcActivityFeed::record(int controller, int channel, int value) {
    if (controller < 0 || controller >= kControllerCount) return;
    slots[controller].store(packSlot(channel, value), std::memory_order_release);
    dirty.store(true, std::memory_order_release);
}

std::uint32_t CcActivityFeed::drain(std::int64_t now, CcActivityRecord* records, std::uint32_t capacity) {
    if (records == nullptr || capacity == 0) return 0;
    std::uint32_t written = 0;
    bool remaining = false;
    for (int controller = 0; controller < kControllerCount; ++controller) {
        if ((slots[controller].load(std::memory_order_acquire) & kPendingBit) == 0) continue;
        if (written == capacity || now - lastEmitMs[controller] <= kMinSpacingMs) {
            remaining = true;
            continue;
        }
        // Taking by exchange means a value recorded after the load above is
        // reported now rather than overwritten by a plain clear.
        const std::uint32_t taken = slots[controller].exchange(0, std::memory_order_acquire);
        if ((taken & kPendingBit) == 0) continue;
        records[written++] = unpackSlot(controller, taken);
        lastEmitMs[controller] = now;
    }
    if (remaining) {
        dirty.store(true, std::memory_order_release);
    } else {
        // The exchange reads the recorder's latest flag store, so every slot
        // written before that store is visible to the rescan; one written
        // after it sets the flag again by itself.
        dirty.exchange(false, std::memory_order_acq_rel);
        if (anyPending()) dirty.store(true, std::memory_order_release);
    }
    return written;
}

bool CcActivityFeed::anyPending() const {
    for (const std::atomic<std::uint32_t>& slot : slots) {
        if (slot.load(std::memory_order_acquire) & kPendingBit) return true;
    }
    return false;
}

std::int64_t CcActivityFeed::nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace velto
