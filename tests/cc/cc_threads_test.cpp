// The two hand-offs under real concurrency. These are meant to run under a
// thread or address sanitizer: a map freed while the reader holds it, or a
// plain data race, is reported by the sanitizer rather than by an assertion.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "cc/cc_activity_feed.h"
#include "cc/cc_map_store.h"
#include "cc/cc_resolve.h"

namespace velto {
namespace {

// Every binding of a published map carries the map's generation, so a reader
// can tell a whole map from one that was freed and reused under it.
CcMap generationMap(int generation) {
    CcMap map;
    map.count = kCcMapCapacity;
    for (std::uint32_t slot = 0; slot < kCcMapCapacity; ++slot) {
        map.bindings[slot].param = slot % kParamCount;
        map.bindings[slot].cc = static_cast<std::uint8_t>(slot);
        map.bindings[slot].min = generation;
        map.bindings[slot].hasMin = true;
    }
    return map;
}

bool isWhole(const CcMap& map) {
    if (map.count == 0) return true;  // the initial map
    if (map.count != kCcMapCapacity) return false;
    for (const CcBinding& binding : map.bindings) {
        if (binding.min != map.bindings[0].min) return false;
    }
    return true;
}

TEST(CcMapStoreThreads, ReaderOnlyEverHoldsLiveWholeMaps) {
    constexpr int kPublishes = 4000;
    CcMapStore store;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    int torn = 0;
    double lastGeneration = -1.0;
    const CcMap* initial = nullptr;

    std::thread reader([&] {
        CcRouterState state;
        CcResolution results[4];
        initial = store.beginBlock().map;
        started.store(true, std::memory_order_release);
        while (!done.load(std::memory_order_acquire)) {
            const CcMap& map = *store.beginBlock().map;
            // Hold the map for a while, as a processing block would.
            for (int controller = 0; controller < 8; ++controller) {
                ccResolve(map, controller, 1, 64, &state, nullptr, nullptr, results, 4);
            }
            if (!isWhole(map)) ++torn;
            if (map.count != 0) lastGeneration = map.bindings[0].min;
        }
    });

    while (!started.load(std::memory_order_acquire)) std::this_thread::yield();
    for (int generation = 1; generation <= kPublishes; ++generation) {
        ASSERT_TRUE(store.publish(generationMap(generation)));
        if (generation % 8 == 0) store.collect();
    }
    done.store(true, std::memory_order_release);
    reader.join();

    EXPECT_EQ(torn, 0);
    EXPECT_GT(lastGeneration, 0.0);
    EXPECT_EQ(initial->count, 0u) << "the initial map outlives every publish";

    // Once the reader has moved on twice, nothing retired is still needed.
    store.beginBlock();
    const CcMapStore::BlockMap last = store.beginBlock();
    store.collect();
    EXPECT_EQ(store.retiredCount(), 0u);
    EXPECT_EQ(last.map->bindings[0].min, kPublishes);
}

// Channel derived from controller and value, so a record mixing two
// recordings would show.
int channelFor(int controller, int value) { return (controller + value) & 0x0F; }

TEST(CcActivityFeedThreads, DrainerGetsTheLatestValueOfEveryControllerInOrder) {
    constexpr int kRounds = 128;  // each controller counts 0..127 once
    CcActivityFeed feed;
    std::atomic<bool> recorded{false};

    std::thread recorder([&] {
        for (int value = 0; value < kRounds; ++value) {
            for (int controller = 0; controller < CcActivityFeed::kControllerCount; ++controller) {
                feed.record(controller, channelFor(controller, value), value);
            }
            if (value % 16 == 0) std::this_thread::yield();
        }
        recorded.store(true, std::memory_order_release);
    });

    int lastValue[CcActivityFeed::kControllerCount];
    for (int& value : lastValue) value = -1;
    int outOfOrder = 0;
    int mixed = 0;
    std::int64_t now = 100000;
    CcActivityRecord records[16];
    auto drainOnce = [&] {
        now += 33;
        const std::uint32_t n = feed.drain(now, records, 16);
        for (std::uint32_t i = 0; i < n; ++i) {
            const CcActivityRecord& r = records[i];
            if (r.value <= lastValue[r.controller]) ++outOfOrder;
            if (r.channel != channelFor(r.controller, r.value)) ++mixed;
            lastValue[r.controller] = r.value;
        }
    };

    while (!recorded.load(std::memory_order_acquire)) {
        if (feed.isDirty()) drainOnce();
    }
    recorder.join();
    for (int guard = 0; feed.isDirty() && guard < 1000; ++guard) drainOnce();

    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(mixed, 0);
    for (int controller = 0; controller < CcActivityFeed::kControllerCount; ++controller) {
        EXPECT_EQ(lastValue[controller], kRounds - 1) << "controller " << controller;
    }
    EXPECT_FALSE(feed.isDirty());
}

// One value at a time, recorded while the drainer is mid-drain: whatever the
// interleaving, the dirty flag must still announce it afterwards.
TEST(CcActivityFeedThreads, AValueRecordedDuringADrainIsNeverStranded) {
    // On a busy machine a hand-off can cost a scheduler slice, so the trials
    // stop at a time limit as well.
    constexpr int kTrials = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    CcActivityFeed feed;
    std::atomic<int> go{0};
    std::atomic<int> recorded{0};

    std::thread recorder([&] {
        for (int trial = 1; trial <= kTrials; ++trial) {
            while (go.load(std::memory_order_acquire) != trial) {
                if (go.load(std::memory_order_acquire) < 0) return;
                std::this_thread::yield();
            }
            feed.record(trial % CcActivityFeed::kControllerCount, 1, trial & 0x7F);
            recorded.store(trial, std::memory_order_release);
        }
    });

    int stranded = 0;
    std::int64_t now = 100000;
    CcActivityRecord records[CcActivityFeed::kControllerCount];
    for (int trial = 1; trial <= kTrials; ++trial) {
        const int controller = trial % CcActivityFeed::kControllerCount;
        bool seen = false;
        auto drainOnce = [&] {
            now += 33;
            const std::uint32_t n = feed.drain(now, records, CcActivityFeed::kControllerCount);
            for (std::uint32_t i = 0; i < n; ++i) seen |= records[i].controller == controller;
        };
        go.store(trial, std::memory_order_release);
        // Drain flat out so that the record lands in the middle of a drain.
        while (recorded.load(std::memory_order_acquire) != trial) drainOnce();
        while (feed.isDirty()) drainOnce();
        if (!seen) ++stranded;
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    go.store(-1, std::memory_order_release);
    recorder.join();
    EXPECT_EQ(stranded, 0);
}

}  // namespace
}  // namespace velto
