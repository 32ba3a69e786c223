// A lock-free single-producer, single-consumer ring of compact diagnostic
// records. The audio thread records codes without allocating, locking or
// formatting text; the main thread drains them and turns them into full records.
#pragma once

#include <atomic>
#include <cstdint>

namespace velto {

struct RealtimeDiagnosticEntry {
    std::uint32_t code;
    std::uint8_t severity;
    std::uint8_t phase;
    std::uint16_t reserved;
};

class RealtimeDiagnosticRing {
public:
    static constexpr std::uint32_t kCapacity = 32;

    // Audio thread. Returns false, and counts a drop, when the ring is full.
    bool record(std::uint32_t code, std::uint8_t severity, std::uint8_t phase);

    // Main thread. Hands every unread entry, oldest first, to `visit`, frees
    // them, and returns the number of entries dropped since the last drain
    // (resetting it).
    template <typename Visit>
    std::uint32_t drain(Visit&& visit);

    // Main thread: some entry is unread or some drop is counted.
    bool hasUnread() const;

private:
    RealtimeDiagnosticEntry entries_[kCapacity] = {};
    // The indices count entries ever written and drained; they may wrap, and
    // their unsigned difference is the number of unread entries.
    std::atomic<std::uint32_t> writeIndex_{0};
    std::atomic<std::uint32_t> readIndex_{0};
    std::atomic<std::uint32_t> dropped_{0};
};

template <typename Visit>
std::uint32_t RealtimeDiagnosticRing::drain(Visit&& visit) {
    const std::uint32_t written = writeIndex_.load(std::memory_order_acquire);
    std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    for (; read != written; ++read) visit(entries_[read % kCapacity]);
    readIndex_.store(read, std::memory_order_release);
    return dropped_.exchange(0, std::memory_order_acq_rel);
}

}  // namespace velto
