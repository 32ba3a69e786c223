#include "controller/cadence_clock.h"

#include "controller/run_loop_handler.h"

#include <cmath>

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace {

constexpr double kDefaultIntervalSeconds = 1.0 / 30.0;

// Intervals from here on have no whole-millisecond value the run loop can hold.
constexpr double kIntervalMillisecondsLimit = 18446744073709551616.0;  // 2^64

// The run loop counts in whole milliseconds; 1/30 s becomes 33 ms. An interval
// that is not a positive number of milliseconds the run loop can hold gets the
// default cadence.
Linux::TimerInterval intervalMilliseconds(double seconds) {
    double milliseconds = std::round(seconds * 1000.0);
    if (!(seconds > 0.0) || !(milliseconds < kIntervalMillisecondsLimit)) {
        milliseconds = std::round(kDefaultIntervalSeconds * 1000.0);
    }
    return milliseconds < 1.0 ? 1 : static_cast<Linux::TimerInterval>(milliseconds);
}

// The object the run loop holds. The run loop may keep its reference a while
// after the clock is stopped, so stopping disarms it rather than relying on
// when it is freed.
class CadenceTimer final : public velto::RunLoopHandler<Linux::ITimerHandler> {
public:
    CadenceTimer(VeltoCadenceCallback callback, void* userData) : callback(callback), userData(userData) {}

    void PLUGIN_API onTimer() override {
        if (callback != nullptr) callback(userData);
    }

    void disarm() {
        callback = nullptr;
        userData = nullptr;
    }

private:
    ~CadenceTimer() override = default;

    VeltoCadenceCallback callback;
    void* userData;
};

}  // namespace

struct VeltoCadenceClock {
    IPtr<Linux::IRunLoop> runLoop;  // null while inert
    IPtr<CadenceTimer> timer;
};

extern "C" {

VeltoCadenceClock* veltoStartCadenceClock(VeltoCadenceCallback callback, void* userData, double intervalSeconds,
                                          FUnknown* runLoopSource) {
    if (callback == nullptr) return nullptr;
    auto* clock = new VeltoCadenceClock;
    clock->timer = owned(new CadenceTimer(callback, userData));
    // Without a host run loop there is nothing on the main thread to drive the
    // timer: the clock stays inert, and the editor's own tick covers the page.
    FUnknownPtr<Linux::IRunLoop> runLoop(runLoopSource);
    if (runLoop && runLoop->registerTimer(clock->timer, intervalMilliseconds(intervalSeconds)) == kResultOk) {
        clock->runLoop = runLoop;
    }
    return clock;
}

void veltoStopCadenceClock(VeltoCadenceClock* clock) {
    if (clock == nullptr) return;
    if (clock->runLoop) clock->runLoop->unregisterTimer(clock->timer);
    clock->timer->disarm();
    delete clock;
}

bool veltoCadenceClockIsLive(const VeltoCadenceClock* clock) { return clock != nullptr && clock->runLoop; }

}  // extern "C"
