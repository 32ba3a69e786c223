// The cadence clock on the host's run loop, and what a tick asks of the
// processor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controller/cadence_clock.h"
#include "controller_test_host.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

void countTick(void* counter) { ++*static_cast<int*>(counter); }

TEST(CadenceClock, IntervalInWholeMilliseconds) {
    const struct {
        double seconds;
        Linux::TimerInterval milliseconds;
    } cases[] = {
        {kCadenceIntervalSeconds, 33},
        {0.1, 100},
        {0.0001, 1},
        {0.0, 33},
        {-1.0, 33},
        {std::numeric_limits<double>::quiet_NaN(), 33},
        {std::numeric_limits<double>::infinity(), 33},
        {1e300, 33},
        {1e9, 1000000000000},
    };
    for (const auto& c : cases) {
        TestHost host(u"Host", true);
        int ticks = 0;
        VeltoCadenceClock* clock = veltoStartCadenceClock(&countTick, &ticks, c.seconds, &host);
        ASSERT_TRUE(veltoCadenceClockIsLive(clock));
        ASSERT_EQ(host.runLoop.timers.size(), 1u);
        EXPECT_EQ(host.runLoop.timers[0].milliseconds, c.milliseconds) << c.seconds;
        host.runLoop.fire();
        EXPECT_EQ(ticks, 1);
        veltoStopCadenceClock(clock);
        EXPECT_TRUE(host.runLoop.timers.empty());
    }
}

TEST(CadenceClock, InertWithoutARunLoop) {
    int ticks = 0;
    EXPECT_EQ(veltoStartCadenceClock(nullptr, &ticks, 0.1, nullptr), nullptr);

    TestHost noRunLoop(u"Host", false);
    TestHost refusing(u"Host", true);
    refusing.runLoop.refuseTimers = true;
    for (FUnknown* source :
         {static_cast<FUnknown*>(nullptr), static_cast<FUnknown*>(&noRunLoop), static_cast<FUnknown*>(&refusing)}) {
        VeltoCadenceClock* clock = veltoStartCadenceClock(&countTick, &ticks, 0.1, source);
        ASSERT_NE(clock, nullptr);
        EXPECT_FALSE(veltoCadenceClockIsLive(clock));
        veltoStopCadenceClock(clock);
    }
    veltoStopCadenceClock(nullptr);
    EXPECT_EQ(ticks, 0);
}

TEST(CadenceClock, StoppedTimerNeverCallsBack) {
    TestHost host(u"Host", true);
    int ticks = 0;
    VeltoCadenceClock* clock = veltoStartCadenceClock(&countTick, &ticks, 0.1, &host);
    ASSERT_EQ(host.runLoop.timers.size(), 1u);
    // A run loop may still hold the handler and fire it once more.
    IPtr<Linux::ITimerHandler> late = host.runLoop.timers[0].handler;
    veltoStopCadenceClock(clock);
    late->onTimer();
    EXPECT_EQ(ticks, 0);
}

TEST(CadenceClock, ControllerTicksPollTheProcessor) {
    ControllerRig rig(u"Host", true);
    ASSERT_TRUE(rig.controller->cadenceClockRunning());
    ASSERT_EQ(rig.host.runLoop.timers.size(), 1u);
    EXPECT_EQ(rig.host.runLoop.timers[0].milliseconds, 33u);

    rig.host.runLoop.fire();
    rig.host.runLoop.fire();
    ASSERT_EQ(rig.peer.messages.size(), 4u);
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(rig.peer.messages[i].id, "velto.diag.transportPoll");
        EXPECT_EQ(rig.peer.messages[i].reset, std::optional<int64>(0));
        EXPECT_EQ(rig.peer.messages[i + 1].id, "velto.diag.feedDrain");
        EXPECT_FALSE(rig.peer.messages[i + 1].json.has_value());
        EXPECT_FALSE(rig.peer.messages[i + 1].reset.has_value());
    }

    rig.controller->terminate();
    EXPECT_FALSE(rig.controller->cadenceClockRunning());
    EXPECT_TRUE(rig.host.runLoop.timers.empty());
}

TEST(CadenceClock, TickWithoutProcessorSendsNothing) {
    TestHost host(u"Host");
    IPtr<VeltoController> controller = owned(new VeltoController);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_TRUE(controller->cadenceClockRunning());  // inert, but a valid handle
    controller->tickCadence();
    controller->applyFactoryPreset(0);
    EXPECT_EQ(host.messagesAllocated, 0);
    controller->terminate();
}

TEST(CadenceClock, ReleasedWithoutTerminateLeavesNoTimer) {
    TestHost host(u"Host", true);
    IPtr<VeltoController> controller = owned(new VeltoController);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    ASSERT_EQ(host.runLoop.timers.size(), 1u);
    controller = nullptr;
    EXPECT_TRUE(host.runLoop.timers.empty());
}

}  // namespace
}  // namespace velto::test
