// The host run loop: descriptors and timers are called back only while pumped,
// and callbacks may change the registrations they run from.
#include "tools/host/run_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

using namespace Steinberg;
using namespace Steinberg::Linux;
using namespace std::chrono_literals;

// Both handler interfaces with a counted lifetime, acting through a callback.
class Handler : public IEventHandler, public ITimerHandler {
public:
    std::function<void()> action;
    int calls = 0;
    uint32 refs = 1;

    void PLUGIN_API onFDIsSet(FileDescriptor) override { act(); }
    void PLUGIN_API onTimer() override { act(); }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }

private:
    void act() {
        ++calls;
        if (action) action();
    }
};

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void signal() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    void drain() {
        char byte;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
    }
};

TEST(RunLoop, ReadableDescriptorCallsItsHandlerUntilUnregistered) {
    velto::host::RunLoop loop;
    Pipe pipe;
    Handler handler;
    handler.action = [&] { pipe.drain(); };
    ASSERT_EQ(loop.registerEventHandler(&handler, pipe.fds[0]), kResultOk);
    EXPECT_EQ(handler.refs, 2u) << "the loop holds a reference";

    EXPECT_EQ(loop.pumpOnce(0ms), 0);
    pipe.signal();
    EXPECT_EQ(loop.pumpOnce(100ms), 1);
    EXPECT_EQ(handler.calls, 1);

    ASSERT_EQ(loop.unregisterEventHandler(&handler), kResultOk);
    EXPECT_EQ(handler.refs, 1u);
    pipe.signal();
    EXPECT_EQ(loop.pumpOnce(0ms), 0);
    EXPECT_EQ(loop.unregisterEventHandler(&handler), kInvalidArgument);
    EXPECT_EQ(loop.registerEventHandler(nullptr, pipe.fds[0]), kInvalidArgument);
    EXPECT_EQ(loop.registerEventHandler(&handler, -1), kInvalidArgument);
}

TEST(RunLoop, TimersRepeatAndMayUnregisterThemselves) {
    velto::host::RunLoop loop;
    Handler repeating;
    Handler once;
    once.action = [&] { loop.unregisterTimer(&once); };
    ASSERT_EQ(loop.registerTimer(&repeating, 2), kResultOk);
    ASSERT_EQ(loop.registerTimer(&once, 1), kResultOk);
    EXPECT_EQ(loop.registerTimer(&repeating, 0), kInvalidArgument);

    EXPECT_TRUE(loop.runUntil([&] { return repeating.calls >= 3; }, 2000ms));
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(once.refs, 1u);
    EXPECT_EQ(loop.timerCount(), 1u);

    EXPECT_EQ(loop.releaseAll(), 1u);
    EXPECT_EQ(repeating.refs, 1u);
}

}  // namespace
