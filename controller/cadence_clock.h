// A repeating timer on the host's main thread: the controller's cadence clock
// and, later, the editor's own tick both use it.
//
// On Linux there is no process-wide main run loop a plug-in may use; the host
// lends its Steinberg::Linux::IRunLoop instead, through the host context or the
// editor's plug frame. `runLoopSource` is the object asked for that interface.
#pragma once

#include "pluginterfaces/base/funknown.h"

extern "C" {

typedef void (*VeltoCadenceCallback)(void* userData);

struct VeltoCadenceClock;

// Starts calling `callback(userData)` every `intervalSeconds`, in whole
// milliseconds of at least 1 (1/30 s when the interval is not above 0, not a
// number or too long for the run loop), on the host's run loop. A null callback answers
// null. When `runLoopSource` offers no run loop, or the run loop refuses the
// timer, the answer is still a valid handle, but an inert one: it never fires,
// and stopping it is as safe as stopping a live one.
VeltoCadenceClock* veltoStartCadenceClock(VeltoCadenceCallback callback, void* userData, double intervalSeconds,
                                          Steinberg::FUnknown* runLoopSource);

// Stops the clock and frees the handle; the callback is never called again.
// Null is ignored.
void veltoStopCadenceClock(VeltoCadenceClock* clock);

// Whether the clock is registered with a run loop and will fire.
bool veltoCadenceClockIsLive(const VeltoCadenceClock* clock);

}  // extern "C"
