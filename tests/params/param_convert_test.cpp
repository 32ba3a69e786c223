/*
 * Tests the parameter table and its conversions between normalized host values, plain values and
 * text. Table rows must reproduce their stored defaults exactly; paramToPlain clamps to 0..1,
 * reads NaN as 0 and rounds list, toggle and stepped rows, while paramToNormalized clamps without
 * rounding. Text is shown and parsed in plain units with a decimal point whatever the process
 * locale, and a failed parse leaves the output unchanged. Hand-built rows cover a toggle, an
 * unlabelled list and a stepped range.
 */
#include "params/param_convert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace velto {
namespace {

// Callers pass only paths in the table, because findParamByPath answers -1 for an unknown one.
const velto_param_desc& row(const char* path) { return VELTO_PARAMS[findParamByPath(path)]; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A toggle row and a list row without labels: the shipped table has neither,
// but every conversion must support them.
constexpr velto_param_desc kToggleRow = {0, "test.toggle", "Toggle", "Test", kToggle, 0, 1, 0, 0, 0, "", 0, nullptr};
// Range 0 to 4 with five options, so each index is one option and no labels are given.
constexpr velto_param_desc kUnlabelledList = {0, "test.list", "List", "Test", kList, 0, 4, 0, 0, 0, "", 5, nullptr};
// Range 0 to 10 with step 2.5, so plain values snap to 0, 2.5, 5, 7.5 or 10.
constexpr velto_param_desc kStepped = {0, "test.step", "Step", "Test", kContinuous, 0, 10, 2.5, 0, 0, "", 0, nullptr};

TEST(ParamTable, RowsAreConsistent) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const velto_param_desc& d = VELTO_PARAMS[i];
        EXPECT_EQ(d.id, i);
        EXPECT_EQ(findParamByPath(d.path), static_cast<int>(i));
        // Exact equality: the stored default must be the very double that normalizing the plain
        // default yields.
        EXPECT_EQ(d.defaultNormalized, velto_param_normalize(&d, d.defaultPlain)) << d.path;
        EXPECT_EQ(paramToPlain(d, d.defaultNormalized), d.defaultPlain) << d.path;
        EXPECT_EQ(d.step, 0.0);
        EXPECT_NE(d.units, nullptr);
        if (d.kind == kList) {
            // List rows span 0 to optionCount - 1, one plain unit per option.
            EXPECT_EQ(d.max, d.optionCount - 1.0) << d.path;
        }
    }
    EXPECT_EQ(row("kalimba.layout").defaultNormalized, 0.3333333333333333);
    // Worked check: decay default 1 in 0.2..2.5 gives (1 - 0.2) / 2.3 = 0.34782608...; release 0.5
    // in 0.02..3 gives 0.48 / 2.98 = 0.16107...
    EXPECT_EQ(row("tine.decay").defaultNormalized, 0.3478260869565218);
    EXPECT_EQ(row("amp.release").defaultNormalized, 0.1610738255033557);
    EXPECT_STREQ(paramToText(row("kalimba.family"), 0.0).c_str(), "Voradez");
    // The layout default 1/3 times max 3 is index 1, whose label is shown.
    EXPECT_STREQ(paramToText(row("kalimba.layout"), row("kalimba.layout").defaultNormalized).c_str(), "Voradez 17");
}

TEST(ParamTable, FindsPathsExactly) {
    EXPECT_EQ(findParamByPath("kalimba.family"), 0);
    EXPECT_EQ(findParamByPath("master.level"), 9);
    for (std::string_view unknown : {"", "3", "Master.Level", "master.level ", "master"}) {
        EXPECT_EQ(findParamByPath(unknown), -1) << unknown;
    }
    // The view is 16 bytes, the 14-byte path plus a NUL and "x"; lookup compares the whole view,
    // not a C-string prefix.
    EXPECT_EQ(findParamByPath(std::string_view("kalimba.family\0x", 16)), -1);
}

TEST(ParamConvert, ToPlain) {
    // List rows round normalized times max to the nearest index: layout 0.16 * 3 = 0.48 gives 0,
    // 0.17 * 3 = 0.51 gives 1. Stepped 0.3 * 10 = 3.0 and 0.13 * 10 = 1.3 both snap to 2.5, while
    // 1.2 snaps to 0. Toggles switch at 0.5.
    const struct {
        const velto_param_desc& desc;
        double normalized;
        double plain;
    } cases[] = {
        {row("kalimba.layout"), 0.5, 2.0},
        {row("kalimba.layout"), 0.16, 0.0},
        {row("kalimba.layout"), 0.17, 1.0},
        {row("kalimba.layout"), 1.0, 3.0},
        {row("kalimba.layout"), 7.0, 3.0},
        {row("kalimba.layout"), -1.0, 0.0},
        {row("kalimba.family"), 0.49, 0.0},
        {row("kalimba.family"), 0.5, 1.0},
        {row("tine.decay"), 0.0, 0.2},
        {row("tine.decay"), 1.0, 2.5},
        {row("tine.decay"), 1.5, 2.5},
        {row("amp.release"), -0.5, 0.02},
        {row("tine.pluck"), 0.25, 0.25},
        {kToggleRow, 0.49, 0.0},
        {kToggleRow, 0.5, 1.0},
        {kStepped, 0.3, 2.5},   // 3.0 rounds to the nearest step
        {kStepped, 0.13, 2.5},  // 1.3 as well
        {kStepped, 0.12, 0.0},
        {row("tine.decay"), kNaN, 0.2},  // a NaN from the host counts as 0
        {row("kalimba.layout"), kNaN, 0.0},
        {kToggleRow, kNaN, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paramToPlain(c.desc, c.normalized), c.plain) << c.desc.path << " " << c.normalized;
}

// Normalized is (plain - min) / (max - min) clamped to 0..1; kStepped plain 1.3 stays 0.13 instead
// of snapping.
TEST(ParamConvert, ToNormalizedClampsAndNeverRoundsToSteps) {
    const struct {
        const velto_param_desc& desc;
        double plain;
        double normalized;
    } cases[] = {
        {row("kalimba.layout"), 2.0, 2.0 / 3.0},
        {row("kalimba.layout"), 9.0, 1.0},
        {row("kalimba.layout"), -2.0, 0.0},
        {row("tine.decay"), 2.5, 1.0},
        {row("tine.decay"), 0.1, 0.0},
        {row("tine.decay"), 40.0, 1.0},
        {row("amp.release"), 1.51, (1.51 - 0.02) / 2.98},
        {kToggleRow, 0.0, 0.0},
        {kToggleRow, -3.0, 1.0},
        {kStepped, 1.3, 0.13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paramToNormalized(c.desc, c.plain), c.normalized) << c.desc.path << " " << c.plain;
        EXPECT_EQ(velto_param_normalize(&c.desc, c.plain), c.normalized) << c.desc.path << " " << c.plain;
    }
    // A null descriptor answers 0.
    EXPECT_EQ(velto_param_normalize(nullptr, 0.5), 0.0);

    constexpr velto_param_desc flat = {0, "test.flat", "Flat", "Test", kContinuous, 1, 1, 0, 1, 0, "", 0, nullptr};
    constexpr velto_param_desc single = {0, "test.one", "One", "Test", kList, 0, 0, 0, 0, 0, "", 1, nullptr};
    // A zero-width range, whether min equals max or a single-option list, answers 0 rather than
    // dividing by zero.
    EXPECT_EQ(paramToNormalized(flat, 1.0), 0.0);
    EXPECT_EQ(paramToNormalized(single, 0.0), 0.0);
}

// Continuous rows print the plain value without trailing zeros, labelled lists print the option's
// label, unlabelled lists the index, toggles on or off split at 0.5.
TEST(ParamConvert, ToText) {
    const struct {
        const velto_param_desc& desc;
        double normalized;
        const char* text;
    } cases[] = {
        {row("tine.decay"), row("tine.decay").defaultNormalized, "1"},
        {row("amp.release"), row("amp.release").defaultNormalized, "0.5"},
        {row("tine.pluck"), 0.55, "0.55"},
        {row("master.level"), 1.0, "1"},
        {row("kalimba.family"), 1.0, "Music Box"},
        {row("kalimba.layout"), 0.5, "Voradez 8"},
        {row("kalimba.layout"), 1.0, "Music Box 18"},
        {row("kalimba.layout"), kNaN, "Chromatic"},  // NaN reads as 0, as everywhere else
        {kToggleRow, 0.7, "on"},
        {kToggleRow, 0.2, "off"},
        {kUnlabelledList, 0.5, "2"},
        {kStepped, 0.3, "2.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paramToText(c.desc, c.normalized), c.text) << c.desc.path << " " << c.normalized;
}

// Labels must match exactly, including case; numbers are read in plain units, may follow spaces
// and precede other text, and are clamped, so "inf" gives 1 while "nan" and a leading letter fail.
// Toggles accept on, true, off, false, or a number where nonzero means on. -7 marks that a failed
// parse left the output untouched.
TEST(ParamConvert, FromText) {
    const struct {
        const velto_param_desc& desc;
        const char* text;
        bool ok;
        double normalized;
    } cases[] = {
        {row("kalimba.layout"), "Music Box 18", true, 1.0},
        {row("kalimba.layout"), "Chromatic", true, 0.0},
        {row("kalimba.layout"), "music box 18", false, 0},
        {row("kalimba.layout"), "2", true, 2.0 / 3.0},
        {row("kalimba.layout"), "7", true, 1.0},
        {row("kalimba.family"), "Music Box", true, 1.0},
        {row("amp.release"), "5", true, 1.0},
        {row("tine.pluck"), "-1", true, 0.0},
        {row("tine.decay"), "1.25", true, (1.25 - 0.2) / 2.3},
        {row("tine.decay"), "  1.5 x", true, (1.5 - 0.2) / 2.3},
        {row("tine.decay"), "0.5", true, (0.5 - 0.2) / 2.3},  // plain units, never normalized
        {row("master.level"), "inf", true, 1.0},
        {row("master.level"), "nan", false, 0},
        {row("master.level"), "x1", false, 0},
        {kToggleRow, "on", true, 1.0},
        {kToggleRow, "true", true, 1.0},
        {kToggleRow, "off", true, 0.0},
        {kToggleRow, "false", true, 0.0},
        {kToggleRow, "ON", false, 0},
        {kToggleRow, "0", true, 0.0},
        {kToggleRow, "0.25", true, 1.0},
        {kUnlabelledList, "3", true, 0.75},
    };
    for (const auto& c : cases) {
        double normalized = -7.0;
        EXPECT_EQ(paramFromText(c.desc, c.text, normalized), c.ok) << c.desc.path << " '" << c.text << "'";
        EXPECT_EQ(normalized, c.ok ? c.normalized : -7.0) << c.desc.path << " '" << c.text << "'";
    }
}

TEST(ParamConvert, FromEmptyTextFailsForEveryRow) {
    for (const velto_param_desc& d : VELTO_PARAMS) {
        double normalized = 0.42;
        EXPECT_FALSE(paramFromText(d, "", normalized)) << d.path;
        EXPECT_EQ(normalized, 0.42);
    }
}

// 255 spaces plus "1" is 256 bytes, so the digit falls past the 255 read and only spaces remain;
// with 254 spaces it is byte 255 and is read.
TEST(ParamConvert, FromTextReadsOnlyTheFirst255Bytes) {
    double normalized = 0;
    EXPECT_FALSE(paramFromText(row("master.level"), std::string(255, ' ') + "1", normalized));
    EXPECT_TRUE(paramFromText(row("master.level"), std::string(254, ' ') + "1", normalized));
    EXPECT_EQ(normalized, 1.0);
}

TEST(ParamConvert, TextUsesTheDecimalPointWhateverTheProcessLocale) {
    // The German locale uses a comma decimal separator; "C" is restored before any assertion, so a
    // failing check cannot leave it set for later tests.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE locale not installed";
    double normalized = 0;
    const bool read = paramFromText(row("tine.decay"), "1.5", normalized);
    const std::string text = paramToText(row("tine.pluck"), 0.55);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(read);
    EXPECT_EQ(normalized, (1.5 - 0.2) / 2.3);
    EXPECT_EQ(text, "0.55");
}

// Lists report optionCount - 1 steps and toggles 1, continuous rows 0; a single-option list still
// reports 1.
TEST(ParamConvert, StepCounts) {
    EXPECT_EQ(paramStepCount(row("kalimba.family")), 1);
    EXPECT_EQ(paramStepCount(row("kalimba.layout")), 3);
    EXPECT_EQ(paramStepCount(row("tine.decay")), 0);
    EXPECT_EQ(paramStepCount(kToggleRow), 1);
    constexpr velto_param_desc single = {0, "test.one", "One", "Test", kList, 0, 0, 0, 0, 0, "", 1, nullptr};
    EXPECT_EQ(paramStepCount(single), 1);
}

}  // namespace
}  // namespace velto
