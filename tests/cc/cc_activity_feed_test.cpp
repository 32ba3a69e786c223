#include <vector>

#include <gtest/gtest.h>

#include "cc/cc_activity_feed.h"

namespace velto {
namespace {

constexpr std::int64_t kStart = 100000;  // a steady-clock reading well after start-up

std::vector<CcActivityRecord> drain(CcActivityFeed& feed, std::int64_t now, std::uint32_t capacity = 128) {
    std::vector<CcActivityRecord> records(capacity);
    records.resize(feed.drain(now, records.data(), capacity));
    return records;
}

TEST(CcActivityFeed, IgnoresControllersOutsideTheMidiRange) {
    CcActivityFeed feed;
    feed.record(128, 1, 10);
    feed.record(-1, 1, 10);
    EXPECT_FALSE(feed.isDirty());
    EXPECT_TRUE(drain(feed, kStart).empty());
}

TEST(CcActivityFeed, KeepsOnlyTheLatestValuePerController) {
    CcActivityFeed feed;
    feed.record(7, 1, 10);
    feed.record(7, 2, 20);
    feed.record(7, 3, 30);
    EXPECT_TRUE(feed.isDirty());
    const std::vector<CcActivityRecord> records = drain(feed, kStart);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].controller, 7);
    EXPECT_EQ(records[0].channel, 3);
    EXPECT_EQ(records[0].value, 30);
    EXPECT_FALSE(feed.isDirty());
    EXPECT_TRUE(drain(feed, kStart + 100).empty());
}

TEST(CcActivityFeed, KeepsTheLowBitsOfChannelAndValue) {
    const struct {
        int channel, value;
        std::uint8_t expectedChannel, expectedValue;
    } cases[] = {{16, 127, 16, 127}, {0, 0, 0, 0}, {300, 200, 44, 72}, {-1, -1, 255, 127}};
    for (const auto& c : cases) {
        CcActivityFeed feed;
        feed.record(1, c.channel, c.value);
        const std::vector<CcActivityRecord> records = drain(feed, kStart);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].channel, c.expectedChannel) << c.channel;
        EXPECT_EQ(records[0].value, c.expectedValue) << c.value;
    }
}

TEST(CcActivityFeed, ReportsAControllerAgainOnlyMoreThan32MsLater) {
    CcActivityFeed feed;
    feed.record(7, 1, 10);
    ASSERT_EQ(drain(feed, kStart).size(), 1u);
    feed.record(7, 1, 11);
    feed.record(8, 1, 50);

    const std::vector<CcActivityRecord> early = drain(feed, kStart + 20);
    ASSERT_EQ(early.size(), 1u) << "another controller is not held back";
    EXPECT_EQ(early[0].controller, 8);
    EXPECT_TRUE(feed.isDirty());
    EXPECT_TRUE(drain(feed, kStart + 32).empty());
    EXPECT_TRUE(feed.isDirty());

    const std::vector<CcActivityRecord> later = drain(feed, kStart + 33);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].value, 11);
    EXPECT_FALSE(feed.isDirty());
}

TEST(CcActivityFeed, AFullDrainReportsTheLowestControllersAndStaysDirty) {
    CcActivityFeed feed;
    for (int controller : {90, 3, 64, 11, 127}) feed.record(controller, 1, controller);

    const std::vector<CcActivityRecord> first = drain(feed, kStart, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].controller, 3);
    EXPECT_EQ(first[1].controller, 11);
    EXPECT_TRUE(feed.isDirty());

    const std::vector<CcActivityRecord> rest = drain(feed, kStart);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].controller, 64);
    EXPECT_EQ(rest[2].controller, 127);
    EXPECT_FALSE(feed.isDirty());
}

TEST(CcActivityFeed, DrainsNothingWithoutRoom) {
    CcActivityFeed feed;
    feed.record(7, 1, 10);
    CcActivityRecord record;
    EXPECT_EQ(feed.drain(kStart, nullptr, 4), 0u);
    EXPECT_EQ(feed.drain(kStart, &record, 0), 0u);
    EXPECT_EQ(drain(feed, kStart).size(), 1u) << "the value is still pending";
}

TEST(CcActivityFeed, ClockIsMonotonicMilliseconds) {
    const std::int64_t first = CcActivityFeed::nowMs();
    const std::int64_t second = CcActivityFeed::nowMs();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
    EXPECT_LT(second - first, 1000);
}

}  // namespace
}  // namespace velto
