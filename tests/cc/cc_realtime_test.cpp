// What the audio thread calls must not allocate.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "cc/cc_activity_feed.h"
#include "cc/cc_map_store.h"
#include "cc/cc_resolve.h"

namespace velto {
namespace {

double half(void*, std::uint32_t) { return 0.5; }

TEST(CcRealtime, ReadingResolvingAndRecordingAllocateNothing) {
    CcMap map;
    const std::uint8_t modes[] = {kCcValueAbsolute, kCcValueRelativeSignedBit, kCcValueRelativeBinaryOffset,
                                  kCcValueRelativeTwosComplement, kCcValueToggle};
    for (std::uint8_t mode : modes) {
        for (std::uint8_t takeover : {kCcTakeoverImmediate, kCcTakeoverPickup, kCcTakeoverScaled}) {
            const std::uint32_t param = map.count % kParamCount;
            map.bindings[map.count++] = CcBinding{.param = param, .cc = 1, .valueMode = mode, .takeover = takeover};
        }
    }
    CcMapStore store;
    ASSERT_TRUE(store.publish(map));
    CcActivityFeed feed;
    CcRouterState state;
    CcResolution results[kCcMapCapacity];

    test::AllocationScope scope;
    for (int value : {0, 64, 127, 30, 90}) {
        const CcMapStore::BlockMap block = store.beginBlock();
        ccResolve(*block.map, 1, 1, value, &state, half, nullptr, results, kCcMapCapacity);
        ccResolve(*block.map, 1, 1, value, nullptr, nullptr, nullptr, results, kCcMapCapacity);
        feed.record(1, 1, value);
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace velto
