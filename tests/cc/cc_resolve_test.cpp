#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "cc/cc_resolve.h"

namespace velto {
namespace {

constexpr std::uint32_t kPluck = 2;  // continuous 0..1, so position k maps to k / 127
constexpr int kCc = 7;
constexpr int kNone = -1;

double at(int position) { return position / 127.0; }

double readCurrent(void* user, std::uint32_t) { return *static_cast<double*>(user); }

CcBinding pluckBinding(std::uint8_t valueMode = kCcValueAbsolute, std::uint8_t takeover = kCcTakeoverImmediate) {
    return CcBinding{.param = kPluck, .cc = kCc, .valueMode = valueMode, .takeover = takeover};
}

// One map, an optional router state and an optional current parameter value,
// with messages sent on controller 7, channel 1.
struct Router {
    CcMap map;
    CcRouterState state;
    bool keepState = true;
    std::optional<double> current;  // what the value reader reports; none means no reader

    explicit Router(const CcBinding& binding) { add(binding); }
    void add(const CcBinding& binding) { map.bindings[map.count++] = binding; }

    std::vector<CcResolution> send(int value, int controller = kCc, int channel = 1, std::uint32_t capacity = 8) {
        std::vector<CcResolution> results(capacity);
        double reported = current.value_or(0.0);
        const std::uint32_t n = ccResolve(map, controller, channel, value, keepState ? &state : nullptr,
                                          current ? readCurrent : nullptr, &reported, results.data(), capacity);
        results.resize(n);
        return results;
    }

    // The single result's position on the 0..127 grid of a plain binding, or kNone.
    int sendForPosition(int value) {
        const std::vector<CcResolution> results = send(value);
        if (results.empty()) return kNone;
        EXPECT_EQ(results.size(), 1u);
        return static_cast<int>(results[0].value * 127.0 + 0.5);
    }
};

struct RelativeCase {
    std::uint8_t mode;
    int currentPosition;  // kNone: the parameter's value is unknown
    int value;
    int expectedPosition;  // kNone: no result
};

const RelativeCase kRelativeCases[] = {
    {kCcValueRelativeSignedBit, 50, 65, 51},         {kCcValueRelativeSignedBit, 50, 70, 56},
    {kCcValueRelativeSignedBit, 50, 1, 49},          {kCcValueRelativeSignedBit, 50, 10, 40},
    {kCcValueRelativeSignedBit, 50, 64, kNone},      {kCcValueRelativeSignedBit, 50, 0, kNone},
    {kCcValueRelativeSignedBit, 120, 127, 127},      {kCcValueRelativeSignedBit, kNone, 65, 1},
    {kCcValueRelativeBinaryOffset, 50, 63, 49},      {kCcValueRelativeBinaryOffset, 50, 66, 52},
    {kCcValueRelativeBinaryOffset, 50, 64, kNone},   {kCcValueRelativeBinaryOffset, 50, 0, 0},
    {kCcValueRelativeTwosComplement, 50, 127, 49},   {kCcValueRelativeTwosComplement, 50, 1, 51},
    {kCcValueRelativeTwosComplement, 50, 63, 113},   {kCcValueRelativeTwosComplement, 50, 65, 0},
    {kCcValueRelativeTwosComplement, 50, 64, kNone}, {kCcValueRelativeTwosComplement, 50, 0, kNone},
};

TEST(CcResolveRelative, StepsFromTheNearestPositionOfTheCurrentValue) {
    for (const RelativeCase& c : kRelativeCases) {
        Router router(pluckBinding(c.mode));
        if (c.currentPosition != kNone) router.current = at(c.currentPosition);
        EXPECT_EQ(router.sendForPosition(c.value), c.expectedPosition)
            << "mode " << int(c.mode) << " from " << c.currentPosition << " value " << c.value;
    }
}

TEST(CcResolveRelative, WithoutAReaderStepsFromTheBindingsLastOutput) {
    Router router(pluckBinding(kCcValueRelativeSignedBit));
    EXPECT_EQ(router.sendForPosition(65), 1);
    EXPECT_EQ(router.sendForPosition(66), 3);
    EXPECT_EQ(router.sendForPosition(1), 2);
}

TEST(CcResolveRelative, StepsAlongTheBindingsOwnRange) {
    // A reversed range: one step up the controller lowers the parameter.
    CcBinding binding = pluckBinding(kCcValueRelativeSignedBit);
    binding.hasMin = binding.hasMax = true;
    binding.min = 1.0;
    binding.max = 0.0;
    Router router(binding);
    router.current = 1.7;  // out of range: read as 1
    const std::vector<CcResolution> results = router.send(65);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_DOUBLE_EQ(results[0].value, 1.0 - at(1));
}

// A message and what the binding should produce, or kNone.
struct Step {
    int value;
    double expected;
};

void expectSequence(Router& router, std::initializer_list<Step> steps) {
    int index = 0;
    for (const Step& step : steps) {
        const std::vector<CcResolution> results = router.send(step.value);
        if (step.expected == kNone) {
            EXPECT_TRUE(results.empty()) << "step " << index << " value " << step.value;
        } else {
            ASSERT_EQ(results.size(), 1u) << "step " << index << " value " << step.value;
            EXPECT_DOUBLE_EQ(results[0].value, step.expected) << "step " << index << " value " << step.value;
        }
        ++index;
    }
}

TEST(CcResolveToggle, FlipsOnRisingEdgesOnly) {
    Router router(pluckBinding(kCcValueToggle));
    expectSequence(router, {{0, kNone},
                            {127, 1.0},
                            {127, kNone},
                            {0, kNone},
                            {127, 0.0},
                            {100, kNone},
                            {63, kNone},
                            {64, 1.0},
                            {200, kNone},
                            {-5, kNone},
                            {200, 0.0}});
}

TEST(CcResolveToggle, WithoutMemoryEveryHighValueActs) {
    Router router(pluckBinding(kCcValueToggle));
    router.keepState = false;
    expectSequence(router, {{127, 1.0}, {127, 1.0}, {63, kNone}});
}

TEST(CcResolveToggle, GoesToTheFartherEndOfTheBindingsRange) {
    CcBinding binding = pluckBinding(kCcValueToggle);
    binding.hasMin = binding.hasMax = true;
    binding.min = 0.25;
    binding.max = 0.75;
    const struct {
        double current;
        double expected;
    } cases[] = {{0.1, 0.75}, {0.45, 0.75}, {0.5, 0.75}, {0.55, 0.25}, {0.9, 0.25}};
    for (const auto& c : cases) {
        Router router(binding);
        router.current = c.current;
        expectSequence(router, {{127, c.expected}});
    }
}

TEST(CcResolvePickup, WaitsUntilTheControllerReachesTheParameter) {
    Router router(pluckBinding(kCcValueAbsolute, kCcTakeoverPickup));
    router.current = at(100);
    expectSequence(router, {{10, kNone}, {50, kNone}, {90, kNone}, {105, at(105)}, {20, at(20)}, {90, at(90)}});
}

TEST(CcResolvePickup, EngagesOnReachingOrCrossingThePosition) {
    const struct {
        int previous;  // kNone: first message
        int value;
        bool engages;
    } cases[] = {{kNone, 100, true}, {kNone, 101, false}, {99, 101, true}, {120, 80, true},
                 {101, 127, false},  {99, 0, false},      {101, 100, true}};
    for (const auto& c : cases) {
        Router router(pluckBinding(kCcValueAbsolute, kCcTakeoverPickup));
        router.current = at(100);
        if (c.previous != kNone) router.send(c.previous);
        const std::vector<CcResolution> results = router.send(c.value);
        EXPECT_EQ(!results.empty(), c.engages) << c.previous << " -> " << c.value;
    }
}

TEST(CcResolvePickup, FollowsImmediatelyWithoutStateOrKnownValue) {
    Router noState(pluckBinding(kCcValueAbsolute, kCcTakeoverPickup));
    noState.keepState = false;
    noState.current = at(100);
    expectSequence(noState, {{10, at(10)}});

    Router unknown(pluckBinding(kCcValueAbsolute, kCcTakeoverPickup));
    expectSequence(unknown, {{10, at(10)}});
}

TEST(CcResolvePickup, ANewMapStartsDisengaged) {
    Router router(pluckBinding(kCcValueAbsolute, kCcTakeoverPickup));
    router.current = at(100);
    expectSequence(router, {{100, at(100)}, {10, at(10)}});

    CcMap replacement = router.map;
    std::vector<CcResolution> results(4);
    double current = at(100);
    EXPECT_EQ(ccResolve(replacement, kCc, 1, 10, &router.state, readCurrent, &current, results.data(), 4), 0u);
    EXPECT_EQ(router.state.map, &replacement);
}

TEST(CcResolveScaled, MovesTheParameterInProportionToTheRemainingTravel) {
    const struct {
        int parameterPosition;
        int previous;
        int value;
        int expectedPosition;
    } cases[] = {
        {100, 0, 64, 114},                      // 100 + 64 * 27 / 127 = 113.6
        {100, 64, 32, 50},                      // 100 - 32 * 100 / 64
        {100, 0, 127, 127},                     // both reach the top together
        {100, 127, 0, 0},     {0, 10, 20, 11},  // 10 * 127 / 117 = 10.85
        {127, 100, 90, 114},                    // 127 - 10 * 127 / 100 = 114.3
        {100, 64, 64, kNone},
    };
    for (const auto& c : cases) {
        Router router(pluckBinding(kCcValueAbsolute, kCcTakeoverScaled));
        router.current = at(c.parameterPosition);
        EXPECT_EQ(router.sendForPosition(c.previous), kNone) << "a first message has no motion to scale";
        EXPECT_EQ(router.sendForPosition(c.value), c.expectedPosition)
            << c.parameterPosition << ": " << c.previous << " -> " << c.value;
    }
}

TEST(CcResolveScaled, FollowsImmediatelyWithoutStateOrKnownValue) {
    Router noState(pluckBinding(kCcValueAbsolute, kCcTakeoverScaled));
    noState.keepState = false;
    noState.current = at(100);
    expectSequence(noState, {{64, at(64)}, {30, at(30)}});

    // Without a reader the first output becomes the known value scaled from.
    Router unknown(pluckBinding(kCcValueAbsolute, kCcTakeoverScaled));
    expectSequence(unknown, {{64, at(64)}, {127, at(127)}});
}

TEST(CcResolveMatching, OnlyEnabledBindingsOnTheControllerAndChannelTakePart) {
    CcBinding disabled = pluckBinding();
    disabled.enabled = false;
    CcBinding otherChannel = pluckBinding();
    otherChannel.channel = 2;
    CcBinding unknownParam = pluckBinding();
    unknownParam.param = 10;
    CcBinding otherController = pluckBinding();
    otherController.cc = 8;

    Router router(disabled);
    router.add(otherChannel);
    router.add(unknownParam);
    router.add(otherController);
    EXPECT_TRUE(router.send(64, kCc, 1).empty());
    EXPECT_TRUE(router.send(64, kCc + 256, 1).empty());
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(router.state.hasLastRaw[slot]) << slot;
        EXPECT_FALSE(router.state.hasLastValue[slot]) << slot;
    }
    EXPECT_EQ(router.send(64, kCc, 2).size(), 1u);
}

TEST(CcResolveMatching, ChannelZeroMatchesEveryChannel) {
    Router router(pluckBinding());
    for (int channel = 1; channel <= 16; ++channel) EXPECT_EQ(router.send(64, kCc, channel).size(), 1u) << channel;
}

TEST(CcResolveResults, ComeInSlotOrderUpToTheCapacity) {
    CcBinding level = pluckBinding();
    level.param = 9;
    Router router(pluckBinding());
    router.add(level);

    const std::vector<CcResolution> both = router.send(127);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].param, kPluck);
    EXPECT_EQ(both[1].param, 9u);

    const std::vector<CcResolution> one = router.send(127, kCc, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].param, kPluck);
}

TEST(CcResolveResults, NothingWithoutRoomOrBindings) {
    Router router(pluckBinding());
    CcResolution result;
    EXPECT_EQ(ccResolve(router.map, kCc, 1, 64, &router.state, nullptr, nullptr, nullptr, 4), 0u);
    EXPECT_EQ(ccResolve(router.map, kCc, 1, 64, &router.state, nullptr, nullptr, &result, 0), 0u);
    CcMap empty;
    EXPECT_EQ(ccResolve(empty, kCc, 1, 64, &router.state, nullptr, nullptr, &result, 1), 0u);
}

TEST(CcResolveResults, ACountBeyondTheSlotsReadsOnlyTheSlots) {
    CcMap map;
    for (CcBinding& binding : map.bindings) binding = pluckBinding();
    map.count = 1000;
    CcRouterState state;
    std::vector<CcResolution> results(200);
    EXPECT_EQ(ccResolve(map, kCc, 1, 64, &state, nullptr, nullptr, results.data(), 200), kCcMapCapacity);
}

}  // namespace
}  // namespace velto
