#include <gtest/gtest.h>

#include "cc/cc_map_store.h"
#include "failing_allocation.h"

namespace velto {
namespace {

CcMap mapWithController(std::uint8_t cc) {
    CcMap map;
    map.count = 1;
    map.bindings[0].cc = cc;
    return map;
}

TEST(CcMapStoreOutOfMemory, NoRoomForTheCopyLeavesTheCurrentMap) {
    CcMapStore store;
    ASSERT_TRUE(store.publish(mapWithController(1)));
    const CcMap* before = store.beginBlock().map;

    bool published = true;
    {
        test::FailingAllocations fail(0);
        published = store.publish(mapWithController(2));
    }
    EXPECT_FALSE(published);
    const CcMapStore::BlockMap after = store.beginBlock();
    EXPECT_EQ(after.map, before);
    EXPECT_FALSE(after.changed);
    EXPECT_EQ(store.retiredCount(), 0u);
}

TEST(CcMapStoreOutOfMemory, NoRoomToRetireTheReplacedMapLeavesTheCurrentMap) {
    CcMapStore store;
    ASSERT_TRUE(store.publish(mapWithController(1)));
    const CcMap* before = store.beginBlock().map;

    bool published = true;
    {
        test::FailingAllocations fail(1);  // the copy succeeds, growing the retired list does not
        published = store.publish(mapWithController(2));
    }
    EXPECT_FALSE(published);
    EXPECT_EQ(store.beginBlock().map, before);
    EXPECT_EQ(store.retiredCount(), 0u);

    ASSERT_TRUE(store.publish(mapWithController(3)));
    EXPECT_EQ(store.beginBlock().map->bindings[0].cc, 3);
}

}  // namespace
}  // namespace velto
