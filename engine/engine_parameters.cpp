// The parameter shadow, parameter events and the republishing of values the
// kernel has not accepted.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel_engine.h"
#include "kernel_trace.h"
#include "params/param_convert.h"

namespace velto {

namespace {
constexpr std::uint32_t kKernelParameterEvent = 1;
}  // namespace

bool KernelEngine::pushParamNormalized(unsigned id, double normalized, int frame) {
    if (id >= kParamCount) return false;
    EngineEvent event{};
    event.kind = kEngineEventParameter;
    event.frame = frame;
    event.id = id;
    // The shared conversion counts a value that is not a number as 0, so a bad
    // automation point can never become a value the kernel refuses over and over.
    event.value = paramToPlain(VELTO_PARAMS[id], normalized);
    return pushEvent(event);
}

void KernelEngine::setParamValue(unsigned id, double plain) {
    if (id >= kParamCount) return;
    double values[kParamCount] = {};
    bool present[kParamCount] = {};
    values[id] = plain;
    present[id] = true;
    setParamValues(values, present);
}

void KernelEngine::setParamValues(const double (&plain)[kParamCount], const bool (&present)[kParamCount]) {
    // The kernel refuses values it cannot hold as a float (non-finite ones and
    // those beyond the float range), so one in the shadow would be offered again
    // at every sub-block for ever; keep the last good value instead.
    bool usable[kParamCount];
    for (unsigned i = 0; i < kParamCount; ++i)
        usable[i] = present[i] && std::fabs(plain[i]) <= std::numeric_limits<float>::max();
    handoff_.restore(plain, usable);
    republishPending_.store(true, std::memory_order_release);
}

double KernelEngine::paramValue(unsigned id) const {
    if (id >= kParamCount) return 0.0;
    double restored = 0.0;
    if (handoff_.pending(id, restored)) return restored;
    return shadow_[id].load(std::memory_order_relaxed);
}

void KernelEngine::setVariation(int variation) { variation_ = std::clamp(variation, 0, kVariationCount - 1); }

bool KernelEngine::pushProductParameter(unsigned id, unsigned frame, double value, const char* source) {
    if (id >= kParamCount) return false;
    const double status = kernel_.pushEvent(handle_, kKernelParameterEvent, frame, id, value);
    if (kernelTraceEnabled()) traceEvent(this, currentTraceBlock(), frame, 1, id, value, source, status);
    if (status == 0) {
        published_[id] = value;
        return true;
    }
    republishPending_.store(true, std::memory_order_release);
    return false;
}

void KernelEngine::publishDirtyProductParameters(const bool* explicitAtStart) {
    // Restored values enter the shadow here, before this sub-block's events, so
    // an automation point of the same block is delivered after them and wins.
    // Whatever was adopted is offered too, even when its republish request was
    // taken by an earlier sub-block than the value itself.
    const bool adopted = handoff_.adopt(shadow_);
    if (!republishPending_.exchange(false, std::memory_order_acq_rel) && !adopted) return;
    bool lookAgain = false;
    for (unsigned i = 0; i < kParamCount; ++i) {
        const double value = shadow_[i].load(std::memory_order_relaxed);
        if (value == published_[i]) continue;
        // A restore taken after the block's frame-0 change was delivered must
        // still reach the kernel; the next sub-block compares again.
        if (explicitAtStart != nullptr && explicitAtStart[i]) {
            lookAgain = true;
            continue;
        }
        pushProductParameter(i, 0, value, "republish");
    }
    if (lookAgain) republishPending_.store(true, std::memory_order_release);
}

// The ids with a queued change at frame 0 of the block: the change reaches the
// kernel anyway, so republishing the older shadow value first would be wasted.
void KernelEngine::markExplicitAtStart(bool (&explicitAtStart)[kParamCount]) const {
    std::fill(std::begin(explicitAtStart), std::end(explicitAtStart), false);
    for (int i = 0; i < events_.size(); ++i) {
        const EngineEvent& e = events_[i];
        if (e.kind == kEngineEventParameter && e.frame == 0 && e.id < kParamCount) explicitAtStart[e.id] = true;
    }
}

}  // namespace velto
