// The realtime diagnostic ring under ThreadSanitizer: an audio-side thread
// records a numbered stream of entries while a main-side thread drains it. Every
// entry arrives once and in order, or is counted as dropped.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "realtime_diagnostic_ring.h"

int main() {
    constexpr std::uint32_t kEntries = 200000;
    velto::RealtimeDiagnosticRing ring;
    std::atomic<bool> producing{true};

    std::uint32_t recorded = 0;
    std::thread audio([&] {
        for (std::uint32_t code = 0; code < kEntries; ++code) {
            recorded += ring.record(code, static_cast<std::uint8_t>(code % 4), 7) ? 1 : 0;
            if (code % 64 == 0) std::this_thread::yield();
        }
        producing.store(false, std::memory_order_release);
    });

    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    std::int64_t lastCode = -1;
    bool inOrder = true;
    auto drainOnce = [&] {
        dropped += ring.drain([&](const velto::RealtimeDiagnosticEntry& entry) {
            inOrder = inOrder && static_cast<std::int64_t>(entry.code) > lastCode && entry.severity == entry.code % 4 &&
                      entry.phase == 7 && entry.reserved == 0;
            lastCode = entry.code;
            ++received;
        });
    };
    while (producing.load(std::memory_order_acquire)) drainOnce();
    audio.join();
    drainOnce();

    const bool accounted = received + dropped == kEntries && received == recorded;
    std::printf("ring: %llu received, %llu dropped, in order %s\n", static_cast<unsigned long long>(received),
                static_cast<unsigned long long>(dropped), inOrder ? "yes" : "no");
    return accounted && inOrder ? 0 : 1;
}
