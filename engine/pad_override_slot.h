// The engine's pad overrides: an immutable set published by the main thread
// for readers on the audio thread. Publication swaps an atomic pointer; the
// sets it replaces stay alive on a retired list until no reader can hold them.
// A reader announces the set it uses in the reader pointer, so the reader
// never locks, allocates or waits on the publisher.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/sampler_pad_overrides.h"

namespace velto {

class PadOverrideSlot {
public:
    // Main thread: validates and publishes a copy of `overrides`; false (and
    // nothing changed) for more than 256 entries, a pad id outside 1 to 160
    // bytes, or an entry with no value set. An empty set clears the overrides.
    bool publish(const SamplerPadOverrides& overrides);

    // Main thread: the set last published; null before the first.
    const std::shared_ptr<const SamplerPadOverrides>& current() const { return current_; }
    std::size_t retiredCount() const { return retired_.size(); }
    std::uint32_t generation() const { return generation_.load(std::memory_order_acquire); }

    // Audio thread: the published set (null before the first), announced as in
    // use until this reader's next call.
    const SamplerPadOverrides* acquireForReader();

private:
    static bool acceptable(const SamplerPadOverrides& overrides);
    void releaseRetiredExceptReaders();
    void advanceGeneration();

    std::shared_ptr<const SamplerPadOverrides> current_;
    std::atomic<const SamplerPadOverrides*> published_{nullptr};
    std::atomic<const SamplerPadOverrides*> reader_{nullptr};
    std::vector<std::shared_ptr<const SamplerPadOverrides>> retired_;
    std::atomic<std::uint32_t> generation_{0};
};

}  // namespace velto
