#include "run_loop.h"

#include <poll.h>

#include <algorithm>

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Linux;

RunLoop::~RunLoop() { releaseAll(); }

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    handler->addRef();
    watches.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
    bool found = false;
    for (auto it = watches.begin(); it != watches.end();) {
        if (it->handler != handler) {
            ++it;
            continue;
        }
        found = true;
        it = watches.erase(it);
        handler->release();
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler) {
    bool found = false;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->handler != handler) {
            ++it;
            continue;
        }
        found = true;
        it = timers.erase(it);
        handler->release();
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IRunLoop)
    QUERY_INTERFACE(iid, obj, IRunLoop::iid, IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

bool RunLoop::isWatched(const Watch& watch) const {
    return std::any_of(watches.begin(), watches.end(),
                       [&](const Watch& w) { return w.handler == watch.handler && w.fd == watch.fd; });
}

bool RunLoop::isTimed(ITimerHandler* handler) const {
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
}

// Callbacks may register or unregister while they run, so each works on a copy
// and checks that its registration still stands before calling it.
int RunLoop::runReadyWatches(std::chrono::milliseconds timeout) {
    const std::vector<Watch> snapshot = watches;
    std::vector<pollfd> fds;
    for (const Watch& watch : snapshot) fds.push_back({watch.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return 0;

    int calls = 0;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || !isWatched(snapshot[i])) continue;
        IEventHandler* handler = snapshot[i].handler;
        handler->addRef();
        handler->onFDIsSet(snapshot[i].fd);
        handler->release();
        ++calls;
    }
    return calls;
}

int RunLoop::runDueTimers() {
    const Clock::time_point now = Clock::now();
    std::vector<ITimerHandler*> due;
    for (Timer& timer : timers) {
        if (timer.due > now) continue;
        due.push_back(timer.handler);
        timer.due = now + timer.interval;
    }
    int calls = 0;
    for (ITimerHandler* handler : due) {
        if (!isTimed(handler)) continue;
        handler->addRef();
        handler->onTimer();
        handler->release();
        ++calls;
    }
    return calls;
}

int RunLoop::pumpOnce(std::chrono::milliseconds timeout) {
    auto wait = timeout;
    const Clock::time_point now = Clock::now();
    for (const Timer& timer : timers) {
        const auto untilDue =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(timer.due - now, Clock::duration::zero()));
        wait = std::min(wait, untilDue);
    }
    return runReadyWatches(wait) + runDueTimers();
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return done();
        pumpOnce(std::min(left, std::chrono::milliseconds(10)));
    }
    return true;
}

void RunLoop::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

size_t RunLoop::releaseAll() {
    const size_t count = watches.size() + timers.size();
    for (const Watch& watch : watches) watch.handler->release();
    for (const Timer& timer : timers) timer.handler->release();
    watches.clear();
    timers.clear();
    return count;
}

}  // namespace velto::host
