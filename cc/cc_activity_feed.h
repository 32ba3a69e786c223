// Reports controller activity from the audio thread to the editor. The audio
// side records the latest value per controller number; the UI side drains at
// most one report per controller every 33 ms, so a busy knob costs the page
// about thirty messages a second.
#pragma once

#include <atomic>
#include <cstdint>

#include "formats/cc_map.h"

namespace velto {

class CcActivityFeed {
public:
    static constexpr int kControllerCount = 128;

    CcActivityFeed() = default;
    CcActivityFeed(const CcActivityFeed&) = delete;
    CcActivityFeed& operator=(const CcActivityFeed&) = delete;

    // Audio thread; wait-free. Replaces whatever is pending for `controller`.
    // Controller numbers outside 0..127 are ignored.
    void record(int controller, int channel, int value);

    // UI thread. Takes pending values, lowest controller first, for each
    // controller whose last report is more than 32 ms before `nowMs`. Writes at
    // most `capacity` records and returns how many.
    std::uint32_t drain(std::int64_t nowMs, CcActivityRecord* records, std::uint32_t capacity);

    // Whether a drain may have something to report.
    bool isDirty() const { return dirty.load(std::memory_order_acquire); }

    // The steady clock in whole milliseconds.
    static std::int64_t nowMs();

private:
    bool anyPending() const;

    // Per controller: bit 16 pending, bits 8..15 channel, bits 0..6 value.
    std::atomic<std::uint32_t> slots[kControllerCount] = {};
    std::atomic<bool> dirty{false};
    std::int64_t lastEmitMs[kControllerCount] = {};  // owned by the draining thread
};

}  // namespace velto
