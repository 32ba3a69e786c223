#include <gtest/gtest.h>

#include "cc/cc_map_store.h"

namespace velto {
namespace {

CcMap mapWithController(std::uint8_t cc) {
    CcMap map;
    map.count = 1;
    map.bindings[0].param = 2;
    map.bindings[0].cc = cc;
    return map;
}

TEST(CcMapStore, StartsOnAnEmptyMapThatNothingChanged) {
    CcMapStore store;
    const CcMapStore::BlockMap first = store.beginBlock();
    ASSERT_NE(first.map, nullptr);
    EXPECT_EQ(first.map->count, 0u);
    EXPECT_FALSE(first.changed);
    EXPECT_EQ(store.beginBlock().map, first.map);
}

TEST(CcMapStore, ReaderSeesAPublishedCopyAndTheChangeOnce) {
    CcMapStore store;
    CcMap source = mapWithController(21);
    ASSERT_TRUE(store.publish(source));
    source.bindings[0].cc = 99;  // the store holds its own copy

    const CcMapStore::BlockMap block = store.beginBlock();
    EXPECT_TRUE(block.changed);
    EXPECT_NE(block.map, &source);
    ASSERT_EQ(block.map->count, 1u);
    EXPECT_EQ(block.map->bindings[0].cc, 21);

    const CcMapStore::BlockMap next = store.beginBlock();
    EXPECT_FALSE(next.changed);
    EXPECT_EQ(next.map, block.map);
}

TEST(CcMapStore, FreesReplacedMapsOnlyAfterTheReaderMovesOnTwice) {
    CcMapStore store;
    const CcMap* initial = store.beginBlock().map;
    ASSERT_TRUE(store.publish(mapWithController(1)));
    ASSERT_TRUE(store.publish(mapWithController(2)));
    ASSERT_TRUE(store.publish(mapWithController(3)));
    EXPECT_EQ(store.retiredCount(), 2u) << "the initial map is never retired";

    store.collect();
    EXPECT_EQ(store.retiredCount(), 2u);
    store.beginBlock();
    store.collect();
    EXPECT_EQ(store.retiredCount(), 2u);
    const CcMapStore::BlockMap block = store.beginBlock();
    store.collect();
    EXPECT_EQ(store.retiredCount(), 0u);

    EXPECT_EQ(block.map->bindings[0].cc, 3);
    EXPECT_EQ(initial->count, 0u);
}

TEST(CcMapStore, PublishFreesWhatIsAlreadySafe) {
    CcMapStore store;
    ASSERT_TRUE(store.publish(mapWithController(1)));
    ASSERT_TRUE(store.publish(mapWithController(2)));
    store.beginBlock();
    store.beginBlock();
    ASSERT_TRUE(store.publish(mapWithController(3)));
    EXPECT_EQ(store.retiredCount(), 1u) << "the first map is freed, the second was just retired";
}

TEST(CcMapStore, DestructionFreesEverythingHeld) {
    // Leak checking in the sanitizer build is what judges this one.
    CcMapStore store;
    for (std::uint8_t cc = 0; cc < 10; ++cc) ASSERT_TRUE(store.publish(mapWithController(cc)));
    EXPECT_EQ(store.retiredCount(), 9u);
}

}  // namespace
}  // namespace velto
