// The host's run loop for plug-ins on Linux, which have no event loop of their
// own: they register file descriptors and timers, and the host calls them back
// while it pumps the loop. Nothing runs unless the test or tool pumps it.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace velto::host {

class RunLoop final : public Steinberg::Linux::IRunLoop {
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the host, which outlives every plug-in object using it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Waits up to `timeout` for a readable descriptor or a due timer and runs what
    // is ready. Answers how many callbacks ran.
    int pumpOnce(std::chrono::milliseconds timeout);
    // Pumps until `done` answers true or `limit` has passed; answers `done ()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Pumps for the whole of `duration`.
    void runFor(std::chrono::milliseconds duration);

    size_t eventHandlerCount() const { return watches.size(); }
    size_t timerCount() const { return timers.size(); }
    // Drops every registration the plug-in left behind; answers how many there were.
    size_t releaseAll();

private:
    using Clock = std::chrono::steady_clock;

    struct Watch {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    int runReadyWatches(std::chrono::milliseconds timeout);
    int runDueTimers();
    bool isWatched(const Watch& watch) const;
    bool isTimed(Steinberg::Linux::ITimerHandler* handler) const;

    std::vector<Watch> watches;
    std::vector<Timer> timers;
};

}  // namespace velto::host
