// The two crossings of the parameter shadow between the host's threads.
//
// Restores (main thread to audio thread): a state restore leaves its values in
// a mailbox with one pending bit per parameter; the audio thread takes them
// into the shadow at the start of its next kernel sub-block. The audio thread
// stays the only writer of the shadow, and neither side locks, waits or
// allocates. A later restore of the same parameter simply replaces a value not
// yet taken.
//
// Snapshots (audio thread to main thread): after each block the audio thread
// publishes the shadow under a sequence counter, so the main thread can copy
// all ten values from one moment between blocks. Restores the audio thread has
// not taken yet are laid over that copy, so a state saved right after a
// restore holds the restored values, whether or not a block ran in between.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/param_table.h"

namespace velto {

class ParameterHandoff {
public:
    // Starts from the parameter table's defaults, as the shadow does.
    ParameterHandoff();

    // --- Main thread ---
    // Leaves the values whose `present` flag is set for the audio thread, all
    // in one step.
    void restore(const double (&plain)[kParamCount], const bool (&present)[kParamCount]);
    // The restored value of `id` the audio thread has not taken yet.
    bool pending(unsigned id, double& value) const;
    // The ten values a state document should hold now.
    void snapshot(double (&values)[kParamCount]) const;

    // --- Audio thread ---
    // Moves the waiting restored values into `shadow`; answers whether there were any.
    bool adopt(std::atomic<double> (&shadow)[kParamCount]);
    // Publishes `shadow` for snapshot.
    void publish(const std::atomic<double> (&shadow)[kParamCount]);

private:
    // Mailbox.
    std::atomic<double> restored_[kParamCount];
    std::atomic<std::uint32_t> pendingMask_{0};
    std::atomic<std::uint64_t> restoreSequence_{0};  // the latest restore handed over
    std::uint64_t lastRestoreOf_[kParamCount] = {};  // main thread: the restore that last set each value
    std::uint64_t adoptedSequence_ = 0;              // audio thread: every restore up to this one is taken

    // Published shadow: an odd version means a publication is under way.
    std::atomic<std::uint32_t> version_{0};
    std::atomic<double> published_[kParamCount];
    std::atomic<std::uint64_t> publishedAdopted_{0};
};

}  // namespace velto
