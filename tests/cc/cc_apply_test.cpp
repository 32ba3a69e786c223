#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cc/cc_resolve.h"

namespace velto {
namespace {

constexpr const velto_param_desc& kPluck = VELTO_PARAMS[2];   // continuous 0..1
constexpr const velto_param_desc& kDecay = VELTO_PARAMS[3];   // continuous 0.2..2.5
constexpr const velto_param_desc& kLayout = VELTO_PARAMS[1];  // list of 4

constexpr velto_param_desc kToggleDesc{0, "t", "T", "G", kToggle, 0.0, 1.0, 0.0, 0.0, 0.0, "", 0, nullptr};
constexpr velto_param_desc kFlatDesc{0, "f", "F", "G", kContinuous, 0.5, 0.5, 0.0, 0.5, 0.0, "", 0, nullptr};
constexpr velto_param_desc kOneOptionDesc{0, "o", "O", "G", kList, 0.0, 0.0, 0.0, 0.0, 0.0, "", 1, nullptr};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

CcBinding curve(std::uint8_t shape) { return CcBinding{.curve = shape}; }

CcBinding range(bool hasMin, double min, bool hasMax, double max) {
    return CcBinding{.hasMin = hasMin, .hasMax = hasMax, .min = min, .max = max};
}

struct ApplyCase {
    const char* name;
    CcBinding binding;
    const velto_param_desc* desc;
    int value;
    double expected;
};

double p(int position) { return position / 127.0; }

const ApplyCase kApplyCases[] = {
    {"value above 127 reads as 127", {}, &kPluck, 200, 1.0},
    {"negative value reads as 0", {}, &kPluck, -5, 0.0},
    {"linear", {}, &kPluck, 64, p(64)},
    {"exp squares the position", curve(kCcCurveExp), &kPluck, 64, p(64) * p(64)},
    {"log takes the square root", curve(kCcCurveLog), &kPluck, 64, std::sqrt(p(64))},
    {"s-curve", curve(kCcCurveSCurve), &kPluck, 32, p(32) * p(32) * (3.0 - 2.0 * p(32))},
    {"parameter's own range", {}, &kDecay, 127, 1.0},
    {"binding range inside the parameter's", range(true, 0.5, true, 1.5), &kDecay, 127, (1.5 - 0.2) / 2.3},
    {"binding minimum only", range(true, 0.5, false, 0.0), &kDecay, 0, (0.5 - 0.2) / 2.3},
    {"reversed range at the bottom", range(true, 1.0, true, 0.0), &kPluck, 0, 1.0},
    {"reversed range at the top", range(true, 1.0, true, 0.0), &kPluck, 127, 0.0},
    {"range beyond the parameter clamps low", range(true, -1.0, false, 0.0), &kPluck, 0, 0.0},
    {"range beyond the parameter clamps high", range(false, 0.0, true, 2.0), &kPluck, 127, 1.0},
    {"list at the top", {}, &kLayout, 127, 1.0},
    {"list is not snapped to an entry", {}, &kLayout, 64, p(64)},
    {"list of one option", {}, &kOneOptionDesc, 127, 0.0},
    {"toggle just below half", {}, &kToggleDesc, 63, 0.0},
    {"toggle at half", {}, &kToggleDesc, 64, 1.0},
    {"continuous without travel", {}, &kFlatDesc, 100, 0.0},
    {"infinite maximum", range(false, 0.0, true, kInf), &kPluck, 64, 1.0},
    {"nan minimum gives 0, never nan", range(true, kNan, false, 0.0), &kPluck, 64, 0.0},
};

TEST(CcApplyNormalized, MapsPositionsThroughCurveRangeAndKind) {
    for (const ApplyCase& c : kApplyCases) {
        EXPECT_DOUBLE_EQ(ccApplyNormalized(c.binding, *c.desc, c.value), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace velto
