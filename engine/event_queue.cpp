#include "event_queue.h"

namespace velto {

bool EngineEventQueue::push(const EngineEvent& event) {
    if (full()) return false;
    EngineEvent& slot = events_[count_++];
    slot = event;
    slot.hostTime = 0;
    slot.stamped = false;
    slot.delivered = false;
    return true;
}

template <typename Key>
void EngineEventQueue::insertionSort(Key key) {
    for (int i = 1; i < count_; ++i) {
        const EngineEvent moving = events_[i];
        int j = i;
        while (j > 0 && key(moving) < key(events_[j - 1])) {
            events_[j] = events_[j - 1];
            --j;
        }
        events_[j] = moving;
    }
}

void EngineEventQueue::sortByFrame() {
    insertionSort([](const EngineEvent& e) { return e.frame; });
}

void EngineEventQueue::sortByHostTime() {
    insertionSort([](const EngineEvent& e) { return e.hostTime; });
}

void EngineEventQueue::stampHostTimes(std::uint64_t hostPosition) {
    for (int i = 0; i < count_; ++i) {
        EngineEvent& e = events_[i];
        if (e.stamped) continue;
        e.hostTime = hostPosition + static_cast<std::uint64_t>(e.frame > 0 ? e.frame : 0);
        e.stamped = true;
    }
}

void EngineEventQueue::removeDelivered() {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        if (!events_[i].delivered) events_[kept++] = events_[i];
    }
    count_ = kept;
}

}  // namespace velto
