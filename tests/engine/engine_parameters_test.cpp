// Parameter events and the shadow: conversion of normalized values, delivery at
// their frames, and republishing what a fresh or refusing kernel lacks.
#include <cmath>
#include <limits>

#include "engine_test_support.h"

namespace velto::test {
namespace {

using EngineParameters = FakeKernelEngineTest;

constexpr std::uint32_t kParameter = 1;

TEST_F(EngineParameters, NormalizedValuesBecomePlainValuesOfTheirRow) {
    struct Case {
        unsigned id;
        double normalized;
        double plain;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1, 0.5, 2},  // four boards: 1.5 + 0.5 truncated
        {1, 1.2, 3},  // clamped to the last entry
        {1, -0.4, 0},    {1, nan, 0},
        {0, 0.49, 0},  // two families
        {0, 0.5, 1},     {3, 0.5, 0.2 + 0.5 * 2.3},
        {3, 1.7, 2.5},   {3, -1, 0.2},
        {3, nan, 0.2},  // not a number counts as 0
        {9, 0.25, 0.25},
    };
    auto engine = readyEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " normalized " << c.normalized);
        fake().pushed.clear();
        ASSERT_TRUE(engine->pushParamNormalized(c.id, c.normalized, 3));
        render(*engine, 16);
        const auto sent = fake().pushedOfKind(kParameter);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].a, c.id);
        EXPECT_EQ(sent[0].frame, 3u);
        EXPECT_DOUBLE_EQ(sent[0].value, c.plain);
        EXPECT_DOUBLE_EQ(engine->paramValue(c.id), c.plain);
    }
    EXPECT_FALSE(engine->pushParamNormalized(10, 0.5, 0));
    EXPECT_EQ(engine->paramValue(10), 0.0);
}

TEST_F(EngineParameters, RestoredValuesReachAFreshKernelOnceAndDefaultsNever) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(3, 1.0);  // its default
    engine.setParamValue(6, 0.9);
    ASSERT_TRUE(engine.setup(48000, 512));
    render(engine, 300);
    render(engine, 300);
    const auto sent = fake().pushedOfKind(kParameter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a, 6u);
    EXPECT_EQ(sent[0].value, 0.9);
    EXPECT_EQ(sent[0].kernelFrame, 0u);

    // A restore after processing started is sent at the next sub-block.
    engine.setParamValue(3, 2.0);
    render(engine, 64);
    const auto later = fake().pushedOfKind(kParameter);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].a, 3u);
    EXPECT_EQ(later[1].value, 2.0);
    EXPECT_EQ(later[1].frame, 0u);

    // A new kernel instance starts from its defaults and gets both again.
    ASSERT_TRUE(engine.setup(48000, 512));
    fake().pushed.clear();
    render(engine, 64);
    const auto again = fake().pushedOfKind(kParameter);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].a, 3u);
    EXPECT_EQ(again[1].a, 6u);
}

TEST_F(EngineParameters, NonFiniteRestoredValueKeepsTheLastGoodOne) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(6, 0.9);
    engine.setParamValue(6, std::numeric_limits<double>::quiet_NaN());
    engine.setParamValue(6, std::numeric_limits<double>::infinity());
    engine.setParamValue(6, -1e39);  // finite, but the kernel's float queue cannot hold it
    EXPECT_EQ(engine.paramValue(6), 0.9);
    ASSERT_TRUE(engine.setup(48000, 512));
    render(engine, 300);
    render(engine, 300);
    const auto sent = fake().pushedOfKind(kParameter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 0.9);
}

TEST_F(EngineParameters, ChangeAtFrameZeroIsNotAlsoRepublished) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(5, 0.3);
    ASSERT_TRUE(engine.setup(48000, 512));
    ASSERT_TRUE(engine.pushParamNormalized(5, 0.7, 0));
    render(engine, 256);
    const auto sent = fake().pushedOfKind(kParameter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 0.7);
    EXPECT_EQ(engine.paramValue(5), 0.7);
}

TEST_F(EngineParameters, RefusedValueIsOfferedAgainAtTheNextSubBlock) {
    KernelEngine engine(fakeKernelApi());
    engine.setParamValue(2, 0.1);
    ASSERT_TRUE(engine.setup(48000, 512));
    fake().parameterStatus = 3;
    render(engine, 256);  // two sub-blocks, refused at the start of both
    fake().parameterStatus = 0;
    render(engine, 128);
    render(engine, 128);  // accepted, so nothing more
    const auto sent = fake().pushedOfKind(kParameter);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].processCall, 0u);
    EXPECT_EQ(sent[1].processCall, 1u);
    EXPECT_EQ(sent[2].processCall, 2u);
}

TEST_F(EngineParameters, ZeroFrameFlushOnlyUpdatesTheShadow) {
    auto engine = readyEngine();
    render(*engine, 32);  // takes the republish request of the setup
    const std::size_t processCalls = fake().processFrames.size();
    ASSERT_TRUE(engine->pushParamNormalized(9, 0.25, 40));
    ASSERT_TRUE(engine->pushParamNormalized(9, 0.5, 10));  // earlier frame: applied first
    ASSERT_TRUE(engine->pushNoteOn(60, 0.8, 0, 0, 0));
    engine->processBlock(nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(engine->paramValue(9), 0.25);
    EXPECT_EQ(engine->queuedEventCount(), 0);
    EXPECT_TRUE(fake().pushed.empty());
    EXPECT_EQ(fake().processFrames.size(), processCalls);
    EXPECT_FALSE(engine->blockFailed());
    // Republish is not requested by a flush: the host sends the changes again.
    render(*engine, 32);
    EXPECT_TRUE(fake().pushed.empty());
}

}  // namespace
}  // namespace velto::test
