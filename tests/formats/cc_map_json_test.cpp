#include "formats/cc_map_json.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/formats/exact_text.h"

namespace velto {
namespace {

using test::ExactText;

bool parse(std::string_view json, CcMap& map) {
    const ExactText text(json);
    return parseCcMapJson(text.data(), text.size(), map);
}

CcBinding binding(std::uint32_t param, std::uint8_t cc) {
    CcBinding b;
    b.param = param;
    b.cc = cc;
    return b;
}

CcMap mapOf(std::initializer_list<CcBinding> bindings) {
    CcMap map;
    for (const CcBinding& b : bindings) map.bindings[map.count++] = b;
    return map;
}

void expectSameBinding(const CcBinding& a, const CcBinding& b) {
    EXPECT_EQ(a.param, b.param);
    EXPECT_EQ(a.cc, b.cc);
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_EQ(a.curve, b.curve);
    EXPECT_EQ(a.valueMode, b.valueMode);
    EXPECT_EQ(a.takeover, b.takeover);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.hasMin, b.hasMin);
    EXPECT_EQ(a.hasMax, b.hasMax);
    EXPECT_EQ(a.hasMin ? a.min : 0.0, b.hasMin ? b.min : 0.0);
    EXPECT_EQ(a.hasMax ? a.max : 0.0, b.hasMax ? b.max : 0.0);
}

TEST(CcMapJson, WritesTheExactDocument) {
    CcBinding full = binding(3, 74);
    full.channel = 2;
    full.hasMin = true;
    full.min = 0.5;
    full.hasMax = true;
    full.max = 2;
    full.curve = kCcCurveSCurve;
    full.valueMode = kCcValueRelativeTwosComplement;
    full.takeover = kCcTakeoverScaled;
    full.enabled = false;
    const CcBinding outsideTable = binding(10, 5);

    struct Case {
        CcMap map;
        const char* json;
    } const cases[] = {
        {CcMap{}, R"({"version":1,"bindings":[]})"},
        {mapOf({binding(9, 7)}), R"({"version":1,"bindings":[{"cc":7,"path":"master.level"}]})"},
        {mapOf({outsideTable, full, binding(0, 0)}),
         R"({"version":1,"bindings":[{"cc":74,"path":"tine.decay","channel":2,"min":0.5,"max":2,"curve":"s-curve",)"
         R"("valueMode":"relative-twos-complement","takeover":"scaled","enabled":false},{"cc":0,"path":"kalimba.family"}]})"},
    };
    for (const Case& c : cases) {
        std::string text;
        writeCcMapJson(text, c.map);
        EXPECT_EQ(text, c.json);
    }
}

TEST(CcMapJson, WritesEveryEnumerationName) {
    const char* const curves[] = {"", R"(,"curve":"exp")", R"(,"curve":"log")", R"(,"curve":"s-curve")"};
    const char* const modes[] = {"", R"(,"valueMode":"relative-signed-bit")",
                                 R"(,"valueMode":"relative-binary-offset")",
                                 R"(,"valueMode":"relative-twos-complement")", R"(,"valueMode":"toggle")"};
    const char* const takeovers[] = {"", R"(,"takeover":"pickup")", R"(,"takeover":"scaled")"};
    for (std::uint8_t i = 0; i < 5; ++i) {
        CcBinding b = binding(2, 1);
        b.curve = i < 4 ? i : 0;
        b.valueMode = i;
        b.takeover = i < 3 ? i : 0;
        std::string text;
        writeCcMapJson(text, mapOf({b}));
        EXPECT_EQ(text, std::string(R"({"version":1,"bindings":[{"cc":1,"path":"tine.pluck")") + curves[b.curve] +
                            modes[i] + takeovers[b.takeover] + "}]}");
    }
}

TEST(CcMapJson, WritesTheEditorMessages) {
    std::string changed;
    writeCcMapChangedJson(changed, mapOf({binding(4, 1)}));
    EXPECT_EQ(changed, R"({"type":"velto.ccMapChanged","map":{"version":1,"bindings":[{"cc":1,"path":"tine.buzz"}]}})");

    std::string activity;
    writeMidiCcJson(activity, CcActivityRecord{74, 16, 127});
    EXPECT_EQ(activity, R"({"type":"velto.midiCc","cc":74,"channel":16,"value":127})");
}

TEST(CcMapJson, WriterNeverReadsBeyondTheSlots) {
    CcMap map = mapOf({binding(1, 9)});
    map.count = 1000;  // a record that arrived damaged
    std::string text;
    writeCcMapJson(text, map);
    CcMap back;
    ASSERT_TRUE(parse(text, back));
    EXPECT_EQ(back.count, kCcMapCapacity);
}

TEST(CcMapJson, BareArrayAndObjectReadTheSame) {
    const char* binding = R"({"cc":7,"path":"master.level","channel":3})";
    CcMap fromArray;
    CcMap fromObject;
    bool sawBindings = false;
    {
        const ExactText text(std::string("[") + binding + "]");
        Reader reader(text.data(), text.size());
        ASSERT_TRUE(parseCcMapValue(reader, fromArray, sawBindings));
        EXPECT_TRUE(sawBindings);
    }
    {
        const ExactText text(std::string(R"({"version":99,"bindings":[)") + binding + "]}");
        Reader reader(text.data(), text.size());
        ASSERT_TRUE(parseCcMapValue(reader, fromObject, sawBindings));
        EXPECT_TRUE(sawBindings);
    }
    ASSERT_EQ(fromArray.count, 1u);
    ASSERT_EQ(fromObject.count, 1u);
    expectSameBinding(fromArray.bindings[0], fromObject.bindings[0]);
}

TEST(CcMapJson, ReportsWhetherABindingListWasSeen) {
    struct Case {
        const char* json;
        bool sawBindings;
    } const cases[] = {
        {"{}", false}, {R"({"version":1})", false}, {R"({"bindings":{"cc":1}})", false}, {R"({"bindings":[]})", true},
        {"[]", true},
    };
    for (const Case& c : cases) {
        const ExactText text(c.json);
        Reader reader(text.data(), text.size());
        CcMap map = mapOf({binding(1, 1)});
        bool sawBindings = !c.sawBindings;
        ASSERT_TRUE(parseCcMapValue(reader, map, sawBindings)) << c.json;
        EXPECT_EQ(sawBindings, c.sawBindings) << c.json;
        EXPECT_EQ(map.count, 0u) << c.json;
    }
}

TEST(CcMapJson, RoundsAndClampsControllerAndChannel) {
    struct Case {
        const char* member;
        int cc;
        int channel;
    } const cases[] = {
        {R"("cc":127.5)", 127, 0},  {R"("cc":-3)", 0, 0},       {R"("cc":64.5)", 65, 0},
        {R"("cc":64.49)", 64, 0},   {R"("cc":1e300)", 127, 0},  {R"("channel":0)", 5, 1},
        {R"("channel":17)", 5, 16}, {R"("channel":2.5)", 5, 3}, {R"("channel":-1e300)", 5, 1},
    };
    for (const Case& c : cases) {
        const bool setsCc = std::string_view(c.member).starts_with("\"cc\"");
        const std::string json =
            std::string(R"([{"path":"tine.decay",)") + (setsCc ? "" : R"("cc":5,)") + c.member + "}]";
        CcMap map;
        ASSERT_TRUE(parse(json, map)) << json;
        ASSERT_EQ(map.count, 1u) << json;
        EXPECT_EQ(map.bindings[0].cc, c.cc) << json;
        EXPECT_EQ(map.bindings[0].channel, c.channel) << json;
    }
}

TEST(CcMapJson, DropsIncompleteBindingsAndKeepsTheirNeighbours) {
    CcMap map;
    ASSERT_TRUE(parse(R"({"bindings":[{"cc":1,"path":"tine.buzz"},)"
                      R"({"cc":2,"path":"tine.nope"},{"path":"box.tick"},{"cc":"3","path":"box.tick"},)"
                      R"({"cc":nan,"path":"box.tick"},7,"x",null,[1],{},)"
                      R"({"cc":4,"path":"body.width","curve":"wobble","enabled":"yes","extra":{"a":[1]}}]})",
                      map));
    ASSERT_EQ(map.count, 2u);
    EXPECT_EQ(map.bindings[0].cc, 1);
    EXPECT_EQ(map.bindings[0].param, 4u);
    EXPECT_EQ(map.bindings[1].cc, 4);
    EXPECT_EQ(map.bindings[1].param, 7u);
    EXPECT_EQ(map.bindings[1].curve, kCcCurveLinear);
    EXPECT_TRUE(map.bindings[1].enabled);
}

TEST(CcMapJson, LaterMembersOverrideEarlierOnes) {
    CcMap map;
    ASSERT_TRUE(parse(R"([{"cc":1,"path":"tine.buzz","path":"box.tick","enabled":false,"enabled":true,"cc":9},)"
                      R"({"cc":2,"path":"box.tick","path":"unknown"}])",
                      map));
    ASSERT_EQ(map.count, 1u);
    EXPECT_EQ(map.bindings[0].cc, 9);
    EXPECT_EQ(map.bindings[0].param, 5u);
    EXPECT_TRUE(map.bindings[0].enabled);
}

TEST(CcMapJson, NonFiniteRangeEndsAreNotTaken) {
    CcMap map;
    ASSERT_TRUE(parse(
        R"([{"cc":1,"path":"tine.buzz","min":nan,"max":inf},{"cc":2,"path":"tine.buzz","min":-0.5,"max":null}])", map));
    ASSERT_EQ(map.count, 2u);
    EXPECT_FALSE(map.bindings[0].hasMin);
    EXPECT_FALSE(map.bindings[0].hasMax);
    EXPECT_TRUE(map.bindings[1].hasMin);
    EXPECT_EQ(map.bindings[1].min, -0.5);
    EXPECT_FALSE(map.bindings[1].hasMax);
}

TEST(CcMapJson, KeepsTheFirst64Bindings) {
    for (const int given : {64, 70}) {
        std::string json = "[";
        for (int i = 0; i < given; ++i)
            json += (i ? "," : "") + std::string(R"({"path":"tine.pluck","cc":)") + std::to_string(i) + "}";
        json += "]";
        CcMap map;
        ASSERT_TRUE(parse(json, map));
        ASSERT_EQ(map.count, 64u);
        EXPECT_EQ(map.bindings[63].cc, 63);
    }
}

TEST(CcMapJson, AcceptsOnlyWellFormedWholeTexts) {
    struct Case {
        std::string json;
        bool ok;
    } const cases[] = {
        {"", false},
        {"   ", false},
        {"5", false},
        {R"("bindings")", false},
        {" {} \r\n\t", true},
        {"{} x", false},
        {"[] []", false},
        {"[", false},
        {"[{}", false},
        {"[1,]", false},
        {R"({"bindings":[]]})", false},
        {R"([{"cc":1,"path":7}])", false},
        {R"([{"cc":1,"path":"tine.buzz","curve":1}])", false},
        {R"([{"cc":1,"path":"tine.buzz","valueMode":true}])", false},
        {R"([{"cc":1,"path":"tine.buzz","takeover":null}])", false},
        {R"({"other":)" + test::nestedArrays(31) + "}", true},
        {R"({"other":)" + test::nestedArrays(32) + "}", false},
        {R"({"bindings":)" + test::nestedArrays(31) + "}", true},
    };
    for (const Case& c : cases) {
        CcMap map;
        EXPECT_EQ(parse(c.json, map), c.ok) << c.json;
    }
}

TEST(CcMapJson, WritingThenReadingGivesTheSameMap) {
    CcMap map;
    for (std::uint32_t i = 0; i < kCcMapCapacity; ++i) {
        CcBinding& b = map.bindings[map.count++];
        b.param = i % 10;
        b.cc = static_cast<std::uint8_t>((i * 37) % 128);
        b.channel = static_cast<std::uint8_t>(i % 17);
        b.curve = static_cast<std::uint8_t>(i % 4);
        b.valueMode = static_cast<std::uint8_t>(i % 5);
        b.takeover = static_cast<std::uint8_t>(i % 3);
        b.enabled = i % 2 == 0;
        b.hasMin = i % 3 == 0;
        b.min = b.hasMin ? 0.1 * i - 1.0 : 0.0;
        b.hasMax = i % 5 == 0;
        b.max = b.hasMax ? 1e-7 * i + 1.0 / 3.0 : 0.0;
    }
    std::string text;
    writeCcMapJson(text, map);
    CcMap back;
    ASSERT_TRUE(parse(text, back));
    ASSERT_EQ(back.count, map.count);
    for (std::uint32_t i = 0; i < map.count; ++i) expectSameBinding(back.bindings[i], map.bindings[i]);
}

}  // namespace
}  // namespace velto
