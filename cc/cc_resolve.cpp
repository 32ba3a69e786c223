#include "cc/cc_resolve.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace velto {

namespace {

constexpr int kTopPosition = 127;
constexpr int kRelativeCentre = 64;
constexpr int kToggleThreshold = 64;

int clampPosition(int value) { return value < 0 ? 0 : (value > kTopPosition ? kTopPosition : value); }

// Clamps to [lo, hi] and sends NaN to lo: a binding range read from a document
// may hold inf or nan, and no parameter should ever receive NaN from a knob.
double clampOrLow(double x, double lo, double hi) {
    if (!(x > lo)) return lo;
    return x > hi ? hi : x;
}

double shapeByCurve(std::uint8_t curve, double p) {
    switch (curve) {
        case kCcCurveExp: return p * p;
        case kCcCurveLog: return std::sqrt(p);
        case kCcCurveSCurve: return p * p * (3.0 - 2.0 * p);
        default: return p;
    }
}

double rangeLow(const CcBinding& binding, const velto_param_desc& desc) {
    return binding.hasMin ? binding.min : desc.min;
}

double rangeHigh(const CcBinding& binding, const velto_param_desc& desc) {
    return binding.hasMax ? binding.max : desc.max;
}

// Plain value to normalized, by the parameter's kind. Lists are not snapped to
// an entry here; the parameter's own quantisation applies later.
double normalizePlain(const velto_param_desc& desc, double x) {
    switch (desc.kind) {
        case kList: {
            const int n = desc.optionCount;
            if (n < 2) return 0.0;
            return clampOrLow(x, 0.0, n - 1.0) / (n - 1.0);
        }
        case kToggle: return clampOrLow(x, desc.min, desc.max) >= 0.5 ? 1.0 : 0.0;
        default:
            if (desc.max == desc.min) return 0.0;
            return clampOrLow((x - desc.min) / (desc.max - desc.min), 0.0, 1.0);
    }
}

// The controller position whose mapped value lies closest to `target`; the
// lower position wins a tie.
int nearestPosition(const CcBinding& binding, const velto_param_desc& desc, double target) {
    int best = 0;
    double bestDistance = std::fabs(ccApplyNormalized(binding, desc, 0) - target);
    for (int position = 1; position <= kTopPosition; ++position) {
        const double distance = std::fabs(ccApplyNormalized(binding, desc, position) - target);
        if (distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}

bool takesPart(const CcBinding& binding, int controller, int channel) {
    return binding.enabled && binding.cc == controller && (binding.channel == 0 || binding.channel == channel) &&
           binding.param < kParamCount;
}

// What one binding knows when a message arrives.
struct BindingInput {
    const CcBinding& binding;
    const velto_param_desc& desc;
    int incoming;                   // the data byte as received, before clamping
    int position;                   // the data byte clamped to 0..127
    std::optional<int> previous;    // the binding's previous clamped value
    std::optional<double> current;  // the parameter's current normalized value
    CcRouterState* state;           // null when the caller keeps no memory
    std::uint32_t slot;
};

std::optional<int> previousRaw(CcRouterState* state, std::uint32_t slot, int position) {
    if (state == nullptr) return std::nullopt;
    std::optional<int> previous;
    if (state->hasLastRaw[slot]) previous = state->lastRaw[slot];
    state->lastRaw[slot] = static_cast<std::uint8_t>(position);
    state->hasLastRaw[slot] = true;
    return previous;
}

std::optional<double> currentValue(const CcRouterState* state, std::uint32_t slot, CcValueReader reader, void* user,
                                   std::uint32_t param) {
    if (reader != nullptr) return clampOrLow(reader(user, param), 0.0, 1.0);
    if (state != nullptr && state->hasLastValue[slot]) return state->lastValue[slot];
    return std::nullopt;
}

// Step in positions encoded by a relative value mode; none when the value
// means "no change".
std::optional<int> relativeStep(std::uint8_t mode, int v) {
    switch (mode) {
        case kCcValueRelativeSignedBit:
            if (v == 0 || v == kRelativeCentre) return std::nullopt;
            return v > kRelativeCentre ? v - kRelativeCentre : -v;
        case kCcValueRelativeBinaryOffset:
            if (v == kRelativeCentre) return std::nullopt;
            return v - kRelativeCentre;
        default:  // two's complement
            if (v == 0 || v == kRelativeCentre) return std::nullopt;
            return v < kRelativeCentre ? v : v - 128;
    }
}

std::optional<double> resolveRelative(const BindingInput& in) {
    const std::optional<int> step = relativeStep(in.binding.valueMode, in.position);
    if (!step) return std::nullopt;
    const int from = nearestPosition(in.binding, in.desc, in.current.value_or(0.0));
    return ccApplyNormalized(in.binding, in.desc, clampPosition(from + *step));
}

// Acts on a rising edge through the middle of the controller's travel and
// sends the parameter to whichever end of the binding's range is farther away.
std::optional<double> resolveToggle(const BindingInput& in) {
    const bool risingEdge = in.incoming >= kToggleThreshold && !(in.previous && *in.previous >= kToggleThreshold);
    if (!risingEdge) return std::nullopt;
    const double low = normalizePlain(in.desc, rangeLow(in.binding, in.desc));
    const double high = normalizePlain(in.desc, rangeHigh(in.binding, in.desc));
    if (!in.current) return high;
    return std::fabs(*in.current - low) > std::fabs(*in.current - high) ? low : high;
}

// Ignores the controller until it reaches or passes the parameter's position,
// then follows it directly.
std::optional<double> resolvePickup(const BindingInput& in) {
    bool& pickedUp = in.state->pickedUp[in.slot];
    if (!pickedUp) {
        const int target = nearestPosition(in.binding, in.desc, *in.current);
        const int v = in.position;
        const bool crossed =
            in.previous && ((*in.previous < target && v > target) || (*in.previous > target && v < target));
        if (v != target && !crossed) return std::nullopt;
        pickedUp = true;
    }
    return ccApplyNormalized(in.binding, in.desc, in.position);
}

// Moves the parameter by the controller's motion scaled so that both reach the
// end of their travel together.
std::optional<double> resolveScaled(const BindingInput& in) {
    if (!in.previous || in.position == *in.previous) return std::nullopt;
    const int from = nearestPosition(in.binding, in.desc, *in.current);
    const int delta = in.position - *in.previous;
    const int controllerTravel = delta > 0 ? kTopPosition - *in.previous : *in.previous;
    if (controllerTravel == 0) return std::nullopt;
    const int parameterTravel = delta > 0 ? kTopPosition - from : from;
    double target = (from + static_cast<double>(delta) * parameterTravel / controllerTravel) / kTopPosition;
    target = clampOrLow(target, 0.0, 1.0);
    return ccApplyNormalized(in.binding, in.desc, static_cast<int>(std::round(target * kTopPosition)));
}

std::optional<double> resolveAbsolute(const BindingInput& in) {
    // Both takeover rules need memory across messages and a known parameter
    // value; without either they fall back to following the controller.
    const bool canTakeOver = in.state != nullptr && in.current.has_value();
    if (canTakeOver && in.binding.takeover == kCcTakeoverPickup) return resolvePickup(in);
    if (canTakeOver && in.binding.takeover == kCcTakeoverScaled) return resolveScaled(in);
    return ccApplyNormalized(in.binding, in.desc, in.position);
}

std::optional<double> resolveBinding(const BindingInput& in) {
    switch (in.binding.valueMode) {
        case kCcValueRelativeSignedBit:
        case kCcValueRelativeBinaryOffset:
        case kCcValueRelativeTwosComplement: return resolveRelative(in);
        case kCcValueToggle: return resolveToggle(in);
        default: return resolveAbsolute(in);
    }
}

}  // namespace

void CcRouterState::reset(const CcMap* owner) {
    map = owner;
    std::memset(lastRaw, 0, sizeof lastRaw);
    std::memset(hasLastRaw, 0, sizeof hasLastRaw);
    std::memset(pickedUp, 0, sizeof pickedUp);
    std::memset(lastValue, 0, sizeof lastValue);
    std::memset(hasLastValue, 0, sizeof hasLastValue);
}

double ccApplyNormalized(const CcBinding& binding, const velto_param_desc& desc, int value) {
    const double p = clampPosition(value) / static_cast<double>(kTopPosition);
    const double shaped = shapeByCurve(binding.curve, p);
    const double low = rangeLow(binding, desc);
    const double high = rangeHigh(binding, desc);
    return normalizePlain(desc, low + shaped * (high - low));
}

std::uint32_t ccResolve(const CcMap& map, int controller, int channel, int value, CcRouterState* state,
                        CcValueReader reader, void* user, CcResolution* results, std::uint32_t capacity) {
    if (results == nullptr || capacity == 0) return 0;
    if (state != nullptr && state->map != &map) state->reset(&map);
    const int position = clampPosition(value);
    // The count comes from a plain record anyone may have filled; never walk
    // past the slots that exist.
    const std::uint32_t count = map.count < kCcMapCapacity ? map.count : kCcMapCapacity;

    std::uint32_t written = 0;
    for (std::uint32_t slot = 0; slot < count && written < capacity; ++slot) {
        const CcBinding& binding = map.bindings[slot];
        if (!takesPart(binding, controller, channel)) continue;
        const std::optional<int> previous = previousRaw(state, slot, position);
        const BindingInput in{binding,  VELTO_PARAMS[binding.param],
                              value,    position,
                              previous, currentValue(state, slot, reader, user, binding.param),
                              state,    slot};
        const std::optional<double> result = resolveBinding(in);
        if (!result) continue;
        results[written++] = CcResolution{binding.param, *result};
        if (state != nullptr) {
            state->lastValue[slot] = *result;
            state->hasLastValue[slot] = true;
        }
    }
    return written;
}

}  // namespace velto
