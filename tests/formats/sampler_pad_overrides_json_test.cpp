#include "formats/sampler_pad_overrides_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/formats/exact_text.h"

namespace velto {
namespace {

using test::ExactText;

bool parse(std::string_view json, SamplerPadOverrides& pads) {
    const ExactText text(json);
    return parseSamplerPadOverridesJson(text.data(), text.size(), pads);
}

std::string write(const SamplerPadOverrides& pads) {
    std::string text;
    writeSamplerPadOverridesJson(text, pads);
    return text;
}

std::string padMap(int count, const char* body = R"({"gain":2})") {
    std::string json = "{";
    for (int i = 0; i < count; ++i) json += (i ? ",\"p" : "\"p") + std::to_string(i) + "\":" + body;
    return json + "}";
}

TEST(PadOverridesJson, WritesTheExactMap) {
    SamplerPadOverride all;
    all.id = "kick \"1\"";
    all.flags = 0x7FFF;
    all.transpose = -24;
    all.fineTune = 12.5;
    all.gain = 4;
    all.pan = -1;
    all.start = 0.1;
    all.end = 0.9;
    all.attack = 0;
    all.release = 0.001;
    all.filterHz = 20000;
    all.resonance = 18;
    all.reverse = 1;
    all.muted = 0;
    all.chokeGroup = 8;
    all.roundRobinGroup = 3;
    all.velocitySensitivity = 0.25;
    SamplerPadOverride some;
    some.id = "snare";
    some.flags = kPadGain | kPadMuted;
    some.gain = std::nan("");
    some.muted = 1;
    SamplerPadOverride noValues;
    noValues.id = "quiet";
    SamplerPadOverride noId;
    noId.flags = kPadPan;

    EXPECT_EQ(write({}), "{}");
    EXPECT_EQ(write({noValues, noId}), "{}");
    EXPECT_EQ(write({noValues, all, noId, some}),
              R"({"kick \"1\"":{"transpose":-24,"fineTune":12.5,"gain":4,"pan":-1,"start":0.1,"end":0.9,"attack":0,)"
              R"("release":0.001,"filterHz":20000,"resonance":18,"reverse":1,"muted":0,"chokeGroup":8,)"
              R"("roundRobinGroup":3,"velocitySensitivity":0.25},"snare":{"gain":null,"muted":1}})");
}

TEST(PadOverridesJson, TakesOnlyValuesInRangeAndOfTheRightKind) {
    struct Case {
        const char* member;
        std::uint32_t bit;  // 0: the value is ignored
    } const cases[] = {
        {R"("transpose":12)", kPadTranspose},
        {R"("transpose":12.5)", 0},
        {R"("transpose":25)", 0},
        {R"("transpose":-24)", kPadTranspose},
        {R"("gain":4)", kPadGain},
        {R"("gain":4.01)", 0},
        {R"("muted":1)", kPadMuted},
        {R"("muted":true)", 0},
        {R"("muted":0.5)", 0},
        {R"("reverse":0)", kPadReverse},
        {R"("release":0.001)", kPadRelease},
        {R"("release":0.0009)", 0},
        {R"("filterHz":20000)", kPadFilterHz},
        {R"("filterHz":19.99)", 0},
        {R"("chokeGroup":8)", kPadChokeGroup},
        {R"("chokeGroup":9)", 0},
        {R"("roundRobinGroup":2.5)", 0},
        {R"("resonance":0.1)", kPadResonance},
        {R"("pan":nan)", 0},
        {R"("end":inf)", 0},
        {R"("end":"1")", 0},
        {R"("volume":1)", 0},
        {R"("fineTune":-100)", kPadFineTune},
        {R"("attack":[2])", 0},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"pad":{)") + c.member + "}}";
        SamplerPadOverrides pads;
        ASSERT_TRUE(parse(json, pads)) << json;
        if (c.bit == 0) {
            EXPECT_TRUE(pads.empty()) << json;  // an override with no accepted value is not stored
        } else {
            ASSERT_EQ(pads.size(), 1u) << json;
            EXPECT_EQ(pads[0].flags, c.bit) << json;
        }
    }
}

TEST(PadOverridesJson, ALaterObjectForTheSameIdReplacesTheEntryOnlyWhenItHasValues) {
    SamplerPadOverrides pads;
    ASSERT_TRUE(parse(R"({"a":{"gain":2,"pan":0.5},"b":{"gain":1},"a":{"pan":-0.5},"b":{"gain":9}})", pads));
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0].id, "a");
    EXPECT_EQ(pads[0].flags, kPadPan);
    EXPECT_EQ(pads[0].pan, -0.5);
    EXPECT_EQ(pads[0].gain, 1.0);  // replaced whole: back to the default
    EXPECT_EQ(pads[1].id, "b");
    EXPECT_EQ(pads[1].gain, 1.0);
}

TEST(PadOverridesJson, LimitsIdLengthAndEntryCount) {
    SamplerPadOverrides pads;
    const std::string id160(160, 'x');
    const std::string id161(161, 'y');
    ASSERT_TRUE(parse("{\"" + id161 + R"(":{"gain":2},")" + id160 + R"(":{"gain":2},"":{"gain":3}})", pads));
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0].id, id160);
    EXPECT_EQ(pads[1].id, "");  // kept here; the writer leaves it out

    ASSERT_TRUE(parse(padMap(256), pads));
    EXPECT_EQ(pads.size(), 256u);
    ASSERT_TRUE(parse(padMap(257), pads));
    EXPECT_TRUE(pads.empty());
    ASSERT_TRUE(parse(padMap(256).insert(1, R"("x":1,)"), pads));
    EXPECT_TRUE(pads.empty());  // members of every kind count
}

TEST(PadOverridesJson, AddsToTheGivenSetAndClearsItWhenTooLarge) {
    SamplerPadOverrides pads;
    ASSERT_TRUE(parse(R"({"keep":{"gain":3},"swap":{"pan":1}})", pads));
    {
        const ExactText text(R"({"swap":{"muted":1},"new":{"gain":0}})");
        Reader reader(text.data(), text.size());
        ASSERT_TRUE(parsePadOverrideMap(reader, pads));
    }
    ASSERT_EQ(pads.size(), 3u);
    EXPECT_EQ(pads[0].id, "keep");
    EXPECT_EQ(pads[1].flags, kPadMuted);
    EXPECT_EQ(pads[2].id, "new");

    const std::string tooLarge = padMap(257);
    const ExactText text(tooLarge);
    Reader reader(text.data(), text.size());
    ASSERT_TRUE(parsePadOverrideMap(reader, pads));
    EXPECT_TRUE(pads.empty());
}

TEST(PadOverridesJson, MalformedTextFailsAndLeavesTheSetUnchanged) {
    const std::string bad[] = {
        "",
        "[]",
        R"({"a":{"gain":2}} x)",
        R"({"a":{"gain":2},})",
        R"({"a":{"gain":2})",
        R"({"a":{"gain"2}})",
        R"({"a":{"gain":-}})",
        R"({"a":{"gain":[1,]}})",
        R"({a:{}})",
        R"({"a":)" + test::nestedArrays(32) + "}",
        R"({"a":{"b":)" + test::nestedArrays(31) + "}}",
    };
    for (const std::string& json : bad) {
        SamplerPadOverrides pads(1);
        pads[0].id = "held";
        EXPECT_FALSE(parse(json, pads)) << json;
        ASSERT_EQ(pads.size(), 1u);
        EXPECT_EQ(pads[0].id, "held");
    }
    SamplerPadOverrides pads;
    EXPECT_TRUE(parse(R"( {"a":)" + test::nestedArrays(31) + R"(,"b":{"c":)" + test::nestedArrays(30) + "}} ", pads));
}

TEST(PadOverridesJson, WritingThenReadingGivesTheSameSet) {
    SamplerPadOverrides pads;
    for (std::uint32_t bit = 0; bit < 15; ++bit) {
        SamplerPadOverride entry;
        entry.id = "pad-" + std::to_string(bit) + "\t\xC3\xA9\\";
        entry.flags = (1u << bit) | kPadGain;
        entry.gain = 0.1 * bit;
        entry.pan = -1.0 / 3.0;
        entry.release = 4;
        entry.chokeGroup = 8;
        entry.velocitySensitivity = 1e-9;
        pads.push_back(entry);
    }
    SamplerPadOverrides back;
    ASSERT_TRUE(parse(write(pads), back));
    ASSERT_EQ(back.size(), pads.size());
    for (std::size_t i = 0; i < pads.size(); ++i) {
        EXPECT_EQ(back[i].id, pads[i].id);
        EXPECT_EQ(back[i].flags, pads[i].flags);
        EXPECT_EQ(write({back[i]}), write({pads[i]}));
    }
}

}  // namespace
}  // namespace velto
