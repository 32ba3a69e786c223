#include "formats/bridge_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/formats/exact_text.h"

namespace velto {
namespace {

using test::ExactText;

bool parse(std::string_view json, BridgeMessage& message) {
    const ExactText text(json);
    return parseBridgeMessage(text.data(), text.size(), message);
}

TEST(BridgeMessage, AcceptsOnlyOneWellFormedObject) {
    struct Case {
        std::string json;
        bool ok;
    } const cases[] = {
        {"", false},
        {" \t\r\n", false},
        {"{}", true},
        {" \n{ } \r\n", true},
        {"{}{}", false},
        {"{} x", false},
        {R"({"type":"velto.ready"} {"type":"velto.ready"})", false},
        {"[]", false},
        {"\f{}", false},
        {R"({"type":"velto.ready",})", false},
        {R"({"type":"velto.ready")", false},
        {R"({type:"velto.ready"})", false},
        {R"({"type" "velto.ready"})", false},
        {R"({"type":5})", false},
        {R"({"path":null})", false},
        {R"({"value":"0.5"})", false},
        {R"({"note":true})", false},
        {R"({"hz":[30]})", false},
        {R"({"feeds":["host",1]})", false},
        {R"({"feeds":["host")", false},
        {R"({"feeds":["host",]})", false},
        {R"({"feeds":"host"})", true},
        {R"({"stimulus":{"kind":1}})", false},
        {R"({"stimulus":"sine"})", true},
        {R"({"state":{"params":null}})", false},
        {R"({"state":[1]})", true},
        {R"({"map":[{"cc":1,"path":2}]})", false},
        {R"({"map":5})", true},
        {R"({"pads":{"a":{"gain":}}})", false},
        {R"({"pads":[]})", true},
        {R"({"other":)" + test::nestedArrays(31) + "}", true},
        {R"({"other":)" + test::nestedArrays(32) + "}", false},
        {R"({"stimulus":{"x":)" + test::nestedArrays(30) + "}}", true},
        {R"({"stimulus":{"x":)" + test::nestedArrays(31) + "}}", false},
    };
    for (const Case& c : cases) {
        BridgeMessage message;
        EXPECT_EQ(parse(c.json, message), c.ok) << c.json;
    }
}

TEST(BridgeMessage, ReadsTextAndNumberMembers) {
    BridgeMessage message;
    ASSERT_TRUE(parse(R"({"type":"velto.loadBank","path":"caf\u00e9\n","id":"one","id":"two","source":"hosted",)"
                      R"("bankPath":"/b","url":"https://x","sha256":"ab","instrument":"kit","note":60.5,)"
                      R"("velocity":+1e2,"hz":0x10,"unknown":{"a":[true,false,null]}})",
                      message));
    EXPECT_EQ(message.type, "velto.loadBank");
    EXPECT_EQ(message.path, "caf?\n");
    EXPECT_EQ(message.id, "two");
    EXPECT_EQ(message.source, "hosted");
    EXPECT_EQ(message.bankPath, "/b");
    EXPECT_EQ(message.url, "https://x");
    EXPECT_EQ(message.sha256, "ab");
    EXPECT_EQ(message.instrument, "kit");
    EXPECT_EQ(message.note, 60.5);
    EXPECT_EQ(message.velocity, 100);
    EXPECT_EQ(message.hz, 16);
    EXPECT_FALSE(message.hasValue);
    EXPECT_EQ(message.diagCommand, kDiagCommandNone);

    BridgeMessage setParam;
    ASSERT_TRUE(parse(R"({"type":"velto.setParam","path":"tine.pluck","value":-0.25})", setParam));
    EXPECT_TRUE(setParam.hasValue);
    EXPECT_EQ(setParam.value, -0.25);
}

TEST(BridgeMessage, ANotANumberValueCountsAsAbsent) {
    struct Case {
        const char* json;
        bool hasValue;
        double value;
    } const cases[] = {
        {R"({"type":"velto.setParam","path":"tine.pluck","value":nan})", false, 0.0},
        {R"({"type":"velto.setParam","path":"tine.pluck","value":-nan(1)})", false, 0.0},
        {R"({"type":"velto.setParam","path":"tine.pluck","value":0.5,"value":nan})", true, 0.5},
        // Infinity is no worse than any out-of-range value: the range clamps it.
        {R"({"type":"velto.setParam","path":"tine.pluck","value":-inf})", true, -INFINITY},
    };
    for (const Case& c : cases) {
        BridgeMessage message;
        ASSERT_TRUE(parse(c.json, message)) << c.json;
        EXPECT_EQ(message.hasValue, c.hasValue) << c.json;
        EXPECT_EQ(message.value, c.value) << c.json;
    }
}

TEST(BridgeMessage, DerivesTheDiagnosticCommandFromTheType) {
    struct Case {
        const char* type;
        std::uint8_t command;
    } const cases[] = {
        {"velto.diag.subscribe", kDiagCommandSubscribe},
        {"velto.diag.unsubscribe", kDiagCommandUnsubscribe},
        {"velto.diag.stimulus", kDiagCommandStimulus},
        {"velto.diag.Stimulus", kDiagCommandNone},
        {"velto.ready", kDiagCommandNone},
    };
    for (const Case& c : cases) {
        BridgeMessage message;
        ASSERT_TRUE(parse(std::string(R"({"type":")") + c.type + "\"}", message));
        EXPECT_EQ(message.diagCommand, c.command) << c.type;
    }
}

TEST(BridgeMessage, ReadsFeedsAndTheStimulusKind) {
    BridgeMessage message;
    ASSERT_TRUE(parse(R"({"type":"velto.diag.subscribe","feeds":["host","lifecycle","Host","trasnport"],)"
                      R"("feeds":["clock"],"hz":30,"stimulus":{"level":[1],"kind":"sine"}})",
                      message));
    EXPECT_EQ(message.feeds, 1u | 64u | 1024u);
    EXPECT_EQ(message.stimulusKind, "sine");
    EXPECT_EQ(message.stimulus.frequencyHz, 440.0);

    const char* const names[] = {"host",      "transport", "midi",   "midiOut", "meters", "scope",
                                 "lifecycle", "counters",  "params", "presets", "clock"};
    std::uint32_t bit = 1;
    for (const char* name : names) {
        EXPECT_EQ(diagnosticFeedBit(name), bit) << name;
        bit <<= 1;
    }
    EXPECT_EQ(diagnosticFeedBit(""), 0u);
    EXPECT_EQ(diagnosticFeedBit("hosts"), 0u);
}

TEST(BridgeMessage, ReadsNestedDocumentsUnderTheirKeys) {
    BridgeMessage message;
    ASSERT_TRUE(parse(R"({"type":"velto.setState","state":{"params":{"master.level":0.5},"variation":2},)"
                      R"("map":[{"cc":7,"path":"master.level"}],"pads":{"kick":{"gain":2},"snare":{"gain":9}}})",
                      message));
    EXPECT_TRUE(message.hasState);
    EXPECT_TRUE(message.state.paramPresent[9]);
    EXPECT_EQ(message.state.params[9], 0.5);
    EXPECT_EQ(message.state.variation, 2);
    EXPECT_TRUE(message.hasMap);
    EXPECT_EQ(message.map.count, 1u);
    EXPECT_TRUE(message.hasPads);
    ASSERT_EQ(message.pads.size(), 1u);
    EXPECT_EQ(message.pads[0].id, "kick");

    struct Case {
        const char* json;
        bool hasState, hasMap, hasPads;
    } const cases[] = {
        {R"({"state":"x","map":{},"pads":[1]})", false, false, false},
        {R"({"state":{},"map":{"bindings":[]},"pads":{}})", true, true, true},
        {R"({"map":{"version":1}})", false, false, false},
        {R"({"map":[]})", false, true, false},
    };
    for (const Case& c : cases) {
        BridgeMessage m;
        ASSERT_TRUE(parse(c.json, m)) << c.json;
        EXPECT_EQ(m.hasState, c.hasState) << c.json;
        EXPECT_EQ(m.hasMap, c.hasMap) << c.json;
        EXPECT_EQ(m.hasPads, c.hasPads) << c.json;
    }
}

}  // namespace
}  // namespace velto
