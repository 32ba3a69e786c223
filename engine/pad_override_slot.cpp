#include "pad_override_slot.h"

#include <algorithm>

namespace velto {

bool PadOverrideSlot::acceptable(const SamplerPadOverrides& overrides) {
    if (overrides.size() > kMaxSamplerPadOverrides) return false;
    return std::all_of(overrides.begin(), overrides.end(), [](const SamplerPadOverride& pad) {
        return !pad.id.empty() && pad.id.size() <= kMaxSamplerPadIdBytes && pad.flags != 0;
    });
}

bool PadOverrideSlot::publish(const SamplerPadOverrides& overrides) {
    if (!acceptable(overrides)) return false;
    auto next = std::make_shared<const SamplerPadOverrides>(overrides);
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::move(next);
    published_.store(current_.get(), std::memory_order_seq_cst);
    releaseRetiredExceptReaders();
    advanceGeneration();
    return true;
}

// Runs after the new set is published: a reader that announced an older set
// keeps it alive; any later reader can only pick up the new one.
void PadOverrideSlot::releaseRetiredExceptReaders() {
    const SamplerPadOverrides* inUse = reader_.load(std::memory_order_seq_cst);
    std::erase_if(retired_,
                  [inUse](const std::shared_ptr<const SamplerPadOverrides>& set) { return set.get() != inUse; });
}

void PadOverrideSlot::advanceGeneration() {
    const std::uint32_t value = generation_.load(std::memory_order_relaxed);
    generation_.store(value == 0 || value == 0xFFFFFFFFu ? 1u : value + 1u, std::memory_order_release);
}

// Announce, then confirm the set is still the published one: the publisher
// either saw the announcement, or published after it and the check retries.
const SamplerPadOverrides* PadOverrideSlot::acquireForReader() {
    const SamplerPadOverrides* set = published_.load(std::memory_order_seq_cst);
    for (;;) {
        reader_.store(set, std::memory_order_seq_cst);
        const SamplerPadOverrides* again = published_.load(std::memory_order_seq_cst);
        if (again == set) return set;
        set = again;
    }
}

}  // namespace velto
