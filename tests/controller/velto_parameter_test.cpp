// The ten parameters and the program-change parameter as a host sees them
// through the edit controller interface.
#include <gtest/gtest.h>

#include <string>

#include "controller/ascii_text.h"
#include "controller/velto_parameter.h"
#include "controller_test_host.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string ascii(const TChar* text) { return utf16ToAscii(text, 128); }

TEST(VeltoParameter, InfoMatchesTheTable) {
    ControllerRig rig;
    IEditController& host = *rig.controller;
    ASSERT_EQ(host.getParameterCount(), 11);

    const struct {
        const char* title;
        const char* units;
        int32 stepCount;
        double defaultNormalized;
    } rows[] = {
        {"Family", "", 1, 0.0},
        {"Board", "", 3, 0.3333333333333333},
        {"Pluck", "", 0, 0.55},
        {"Decay", "x", 0, 0.3478260869565218},
        {"Buzz", "", 0, 0.0},
        {"Mechanism", "", 0, 0.0},
        {"Body", "", 0, 0.45},
        {"Width", "", 0, 0.4},
        {"Release", "s", 0, 0.1610738255033557},
        {"Level", "", 0, 0.8},
    };
    for (int32 i = 0; i < 10; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(host.getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(ascii(info.title), rows[i].title);
        EXPECT_EQ(ascii(info.shortTitle), rows[i].title);
        EXPECT_EQ(ascii(info.units), rows[i].units);
        EXPECT_EQ(info.stepCount, rows[i].stepCount) << rows[i].title;
        EXPECT_EQ(info.defaultNormalizedValue, rows[i].defaultNormalized) << rows[i].title;
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate) << rows[i].title;
        EXPECT_EQ(host.getParamNormalized(info.id), rows[i].defaultNormalized) << rows[i].title;
    }

    ParameterInfo program{};
    ASSERT_EQ(host.getParameterInfo(10, program), kResultOk);
    EXPECT_EQ(program.id, kProgramChangeParamId);
    EXPECT_EQ(ascii(program.title), "Factory Presets");
    EXPECT_EQ(program.stepCount, 7);
    EXPECT_EQ(program.flags, ParameterInfo::kIsList | ParameterInfo::kIsProgramChange);
}

TEST(VeltoParameter, TextBothWays) {
    ControllerRig rig;
    IEditController& host = *rig.controller;

    const struct {
        ParamID id;
        double normalized;
        const char* text;
    } toText[] = {
        {0, 1.0, "Music Box"},
        {1, 0.5, "Voradez 8"},
        {1, 0.16, "Chromatic"},
        {1, 0.17, "Voradez 17"},
        {3, 0.3478260869565218, "1"},
        {8, 0.1610738255033557, "0.5"},
        {2, 0.55, "0.55"},
        {9, 2.0, "1"},
        {kProgramChangeParamId, 1.0, "Toy Ballerina"},
    };
    for (const auto& c : toText) {
        String128 text{};
        ASSERT_EQ(host.getParamStringByValue(c.id, c.normalized, text), kResultOk);
        EXPECT_EQ(ascii(text), c.text) << c.id << " " << c.normalized;
    }

    constexpr double kUnchanged = -7.0;
    const struct {
        ParamID id;
        const char16_t* text;
        bool ok;
        double normalized;
    } fromText[] = {
        {1, u"Music Box 18", true, 1.0},
        {1, u"music box 18", false, kUnchanged},
        {1, u"2", true, 2.0 / 3.0},
        {0, u"Music Box", true, 1.0},
        {8, u"5", true, 1.0},
        {2, u"-1", true, 0.0},
        {3, u" 1.25 x", true, (1.25 - 0.2) / (2.5 - 0.2)},
        {3, u"x", false, kUnchanged},
        {0, u"", false, kUnchanged},
        {5, u"", false, kUnchanged},
        {9, u"0.5\u00e9", true, 0.5},
        {9, u"\u00e9", false, kUnchanged},
    };
    for (const auto& c : fromText) {
        double normalized = kUnchanged;
        std::u16string text(c.text);
        const tresult result = host.getParamValueByString(c.id, text.data(), normalized);
        EXPECT_EQ(result == kResultOk, c.ok) << c.id;
        EXPECT_EQ(normalized, c.normalized) << c.id;
    }

    String128 text{};
    EXPECT_EQ(host.getParamStringByValue(99, 0.5, text), kResultFalse);
}

TEST(VeltoParameter, PlainConversionsClampAndRound) {
    ControllerRig rig;
    IEditController& host = *rig.controller;
    EXPECT_EQ(host.normalizedParamToPlain(1, 0.5), 2.0);
    EXPECT_EQ(host.normalizedParamToPlain(3, 0.3478260869565218), 1.0);
    EXPECT_EQ(host.normalizedParamToPlain(8, 1.5), 3.0);
    EXPECT_EQ(host.plainParamToNormalized(3, 5.0), 1.0);
    EXPECT_EQ(host.plainParamToNormalized(8, -1.0), 0.0);
    EXPECT_EQ(host.plainParamToNormalized(1, 9.0), 1.0);
    EXPECT_EQ(host.plainParamToNormalized(0, 1.0), 1.0);
}

TEST(VeltoParameter, LongTextIsCutNotOverrun) {
    const velto_param_desc longRow = {
        0,
        "test.long",
        "A title far longer than the host's one hundred and twenty-eight "
        "unit fields can hold, so that the copy must be cut before it runs over and on and on",
        "Test",
        kContinuous,
        0,
        1,
        0,
        0,
        0,
        nullptr,
        0,
        nullptr};
    IPtr<VeltoParameter> parameter = owned(new VeltoParameter(longRow));
    const ParameterInfo& info = parameter->getInfo();
    EXPECT_EQ(ascii(info.title).size(), 127u);
    EXPECT_EQ(ascii(info.units), "");

    std::u16string typed(400, u'9');
    double normalized = 0.0;
    EXPECT_TRUE(parameter->fromString(typed.data(), normalized));
    EXPECT_EQ(normalized, 1.0);
    EXPECT_FALSE(parameter->fromString(nullptr, normalized));
}

}  // namespace
}  // namespace velto::test
