// The bounded queue of timed events between the processor and the block
// renderer: a fixed array filled and emptied on the audio thread, never
// allocating.
#pragma once

#include <cstdint>

#include "engine_event.h"

namespace velto {

class EngineEventQueue {
public:
    static constexpr int kCapacity = 2048;

    // Appends the event with its adapter bookkeeping cleared; false when full.
    bool push(const EngineEvent& event);
    bool full() const { return count_ == kCapacity; }
    int size() const { return count_; }
    void clear() { count_ = 0; }

    EngineEvent& operator[](int index) { return events_[index]; }
    const EngineEvent& operator[](int index) const { return events_[index]; }

    // Stable ordering: an event moves ahead of another only when its key is
    // strictly smaller, so equal keys keep the order in which they were pushed
    // (parameter changes, queued first, reach the kernel before notes).
    void sortByFrame();
    void sortByHostTime();

    // Gives every event not yet stamped the host time hostPosition + its frame
    // (negative frames count as 0).
    void stampHostTimes(std::uint64_t hostPosition);

    // Drops the delivered events, keeping the others in their order.
    void removeDelivered();

private:
    template <typename Key>
    void insertionSort(Key key);

    EngineEvent events_[kCapacity];
    int count_ = 0;
};

}  // namespace velto
