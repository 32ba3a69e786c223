#include "parameter_handoff.h"

#include <thread>

namespace velto {

ParameterHandoff::ParameterHandoff() {
    for (unsigned i = 0; i < kParamCount; ++i) {
        restored_[i].store(VELTO_PARAMS[i].defaultPlain, std::memory_order_relaxed);
        published_[i].store(VELTO_PARAMS[i].defaultPlain, std::memory_order_relaxed);
    }
}

void ParameterHandoff::restore(const double (&plain)[kParamCount], const bool (&present)[kParamCount]) {
    const std::uint64_t sequence = restoreSequence_.load(std::memory_order_relaxed) + 1;
    std::uint32_t mask = 0;
    for (unsigned i = 0; i < kParamCount; ++i) {
        if (!present[i]) continue;
        restored_[i].store(plain[i], std::memory_order_relaxed);
        lastRestoreOf_[i] = sequence;
        mask |= 1u << i;
    }
    if (mask == 0) return;
    // The values are in place before their bits, and the bits before the
    // sequence number that the audio thread reports as taken.
    pendingMask_.fetch_or(mask, std::memory_order_release);
    restoreSequence_.store(sequence, std::memory_order_release);
}

bool ParameterHandoff::pending(unsigned id, double& value) const {
    if (id >= kParamCount || (pendingMask_.load(std::memory_order_acquire) & (1u << id)) == 0) return false;
    value = restored_[id].load(std::memory_order_relaxed);
    return true;
}

void ParameterHandoff::snapshot(double (&values)[kParamCount]) const {
    std::uint64_t adopted = 0;
    for (;;) {
        const std::uint32_t before = version_.load(std::memory_order_acquire);
        if ((before & 1u) == 0) {
            // Acquire loads: a value from a publication that started after
            // `before` makes that publication's odd version visible to the
            // check below, so a torn copy is always retried.
            for (unsigned i = 0; i < kParamCount; ++i) values[i] = published_[i].load(std::memory_order_acquire);
            adopted = publishedAdopted_.load(std::memory_order_acquire);
            if (version_.load(std::memory_order_relaxed) == before) break;
        }
        // The audio thread is publishing; it finishes within a few stores.
        std::this_thread::yield();
    }
    for (unsigned i = 0; i < kParamCount; ++i) {
        if (lastRestoreOf_[i] > adopted) values[i] = restored_[i].load(std::memory_order_relaxed);
    }
}

bool ParameterHandoff::adopt(std::atomic<double> (&shadow)[kParamCount]) {
    if (pendingMask_.load(std::memory_order_relaxed) == 0) return false;
    // Read first: every restore up to this number has its bits in the mask
    // taken below (or taken before).
    const std::uint64_t sequence = restoreSequence_.load(std::memory_order_acquire);
    const std::uint32_t mask = pendingMask_.exchange(0, std::memory_order_acq_rel);
    for (unsigned i = 0; i < kParamCount; ++i) {
        if ((mask & (1u << i)) != 0)
            shadow[i].store(restored_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    adoptedSequence_ = sequence;
    return mask != 0;
}

void ParameterHandoff::publish(const std::atomic<double> (&shadow)[kParamCount]) {
    const std::uint32_t version = version_.load(std::memory_order_relaxed);
    version_.store(version + 1, std::memory_order_relaxed);
    // Release stores carry the odd version to any reader that sees one of them.
    for (unsigned i = 0; i < kParamCount; ++i)
        published_[i].store(shadow[i].load(std::memory_order_relaxed), std::memory_order_release);
    publishedAdopted_.store(adoptedSequence_, std::memory_order_release);
    version_.store(version + 2, std::memory_order_release);
}

}  // namespace velto
