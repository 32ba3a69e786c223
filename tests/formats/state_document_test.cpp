#include "formats/state_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/fixed_text.h"
#include "formats/state_names.h"
#include "tests/formats/exact_text.h"

namespace velto {
namespace {

using test::ExactText;

constexpr double kDefaults[kParamCount] = {0, 1, 0.55, 1, 0, 0, 0.45, 0.4, 0.5, 0.8};
constexpr const char* kDefaultParams =
    R"({"params":{"kalimba.family":0,"kalimba.layout":1,"tine.pluck":0.55,"tine.decay":1,"tine.buzz":0,)"
    R"("box.tick":0,"body.resonance":0.45,"body.width":0.4,"amp.release":0.5,"master.level":0.8})";

bool parse(std::string_view json, StateChunk& chunk) {
    const ExactText text(json);
    return parseStateJson(text.data(), text.size(), chunk);
}

std::string writeParamsOnly(const double* params) {
    return writeStateJson(params, -1, nullptr, kSamplerAssetNone, kZoneLegacySingleZone, nullptr, nullptr, nullptr);
}

TEST(StateDocument, WritesTheMinimalDocument) {
    EXPECT_EQ(writeParamsOnly(kDefaults), std::string(kDefaultParams) + "}");

    double odd[kParamCount];
    std::copy(std::begin(kDefaults), std::end(kDefaults), odd);
    odd[2] = std::nan("");
    odd[3] = -INFINITY;
    odd[4] = 1e-5;
    EXPECT_EQ(writeParamsOnly(odd), R"({"params":{"kalimba.family":0,"kalimba.layout":1,"tine.pluck":null,)"
                                    R"("tine.decay":null,"tine.buzz":1e-05,"box.tick":0,"body.resonance":0.45,)"
                                    R"("body.width":0.4,"amp.release":0.5,"master.level":0.8}})");

    const std::string empty =
        writeStateJson(kDefaults, -1, nullptr, kSamplerAssetNone, kZoneLegacySingleZone, nullptr, nullptr, nullptr);
    const SamplerPadOverrides noPads;
    const BankStateRefOut noId{nullptr, "1", "ab", "hosted", nullptr, nullptr, nullptr};
    const BankStateRefOut emptyId{"", "1", "ab", "hosted", nullptr, nullptr, nullptr};
    const std::uint8_t byte = 1;
    const AuthoredStateOut noBytes{&byte, 0, 3};
    const AuthoredStateOut nullBytes{nullptr, 5, 3};
    EXPECT_EQ(
        writeStateJson(kDefaults, -1, nullptr, kSamplerAssetNone, kZoneLegacySingleZone, &noId, &noPads, &noBytes),
        empty);
    EXPECT_EQ(
        writeStateJson(kDefaults, -1, nullptr, kSamplerAssetNone, kZoneLegacySingleZone, &emptyId, nullptr, &nullBytes),
        empty);
}

TEST(StateDocument, WritesEveryBlockInOrder) {
    CcMap map;
    map.count = 1;
    map.bindings[0].param = 9;
    map.bindings[0].cc = 7;
    SamplerPadOverrides pads(1);
    pads[0].id = "kick";
    pads[0].flags = kPadGain;
    pads[0].gain = 2;
    const BankStateRefOut bank{"bank.one", "1.2", "ab12", "hosted", "p3", "kit", "/tmp/b"};
    const std::uint8_t bytes[] = {0, 1, 2, 255};
    const AuthoredStateOut authored{bytes, sizeof bytes, 3};

    EXPECT_EQ(
        writeStateJson(kDefaults, 2, &map, kSamplerAssetCorruptInMemory, kZoneOneShotDrum, &bank, &pads, &authored),
        std::string(kDefaultParams) +
            R"(,"variation":2,"ccMap":{"version":1,"bindings":[{"cc":7,"path":"master.level"}]})"
            R"(,"samplerAssetFault":"corrupt-in-memory-asset")"
            R"(,"samplerZoneAbi":"velto-dual-stack-sampler/zone-layer/v1","samplerZoneVersion":1,)"
            R"("samplerZoneProgram":"one-shot-drum","sampler":{"v":1,"pads":{"kick":{"gain":2}}},)"
            R"("bank":{"version":1,"id":"bank.one","bankVersion":"1.2","sha256":"ab12","locator":"/tmp/b",)"
            R"("source":"hosted","instrument":"kit","presetId":"p3"},"authoredState":{"v":3,"bytes":"AAEC/w=="}})");

    const BankStateRefOut bare{"b", "", nullptr, nullptr, "", nullptr, ""};
    EXPECT_EQ(
        writeStateJson(kDefaults, 0, nullptr, static_cast<SamplerAssetDiagnostic>(7),
                       static_cast<SamplerZoneProgram>(8), &bare, nullptr, nullptr),
        std::string(kDefaultParams) +
            R"(,"variation":0,"samplerAssetFault":"none","samplerZoneAbi":"velto-dual-stack-sampler/zone-layer/v1",)"
            R"("samplerZoneVersion":1,"samplerZoneProgram":"legacy-single-zone",)"
            R"("bank":{"version":1,"id":"b","source":"embedded"}})");
}

TEST(StateDocument, AcceptsOnlyWellFormedDocuments) {
    struct Case {
        std::string json;
        bool ok;
    } const cases[] = {
        {"", false},
        {"  ", false},
        {"{}", true},
        {" {} \t\r\n", true},
        {"{} x", false},
        {"{}{}", false},
        {"[]", false},
        {R"({"params":null})", false},
        {R"({"params":[1]})", false},
        {R"({"params":{"tine.pluck":tru}})", false},
        {R"({"params":{"tine.pluck":fals}})", false},
        {R"({"params":{"tine.pluck":1,}})", false},
        {R"({"variation":"2"})", false},
        {R"({"variation":null})", false},
        {R"({"samplerAssetFault":1})", false},
        {R"({"samplerZoneProgram":null})", false},
        {R"({"sampler":{"v":"1"}})", false},
        {R"({"sampler":{"v":1,"pads":{"a":1,}}})", false},
        {R"({"sampler":[1,2]})", true},
        {R"({"authoredState":{"v":[3]}})", false},
        {R"({"authoredState":{"v":3,"bytes":"AAEC)", false},
        {R"({"authoredState":{"v":3,"bytes":12}})", true},
        {R"({"ccMap":[{"cc":1,"path":5}]})", false},
        {R"({"ccMap":"none"})", true},
        {R"({"bank":{"id":5,"source":{}}})", true},
        {R"({"bank":{"id":"x")", false},
        {R"({"unknown":)" + test::nestedArrays(31) + "}", true},
        {R"({"unknown":)" + test::nestedArrays(32) + "}", false},
        {R"({"params":{"x":)" + test::nestedArrays(30) + "}}", true},
        {R"({"params":{"x":)" + test::nestedArrays(31) + "}}", false},
    };
    for (const Case& c : cases) {
        StateChunk chunk;
        EXPECT_EQ(parse(c.json, chunk), c.ok) << c.json;
    }
}

TEST(StateDocument, ReadsParameters) {
    StateChunk chunk;
    ASSERT_TRUE(parse(R"({"params":{"kalimba.family":true,"kalimba.layout":7,"tine.pluck":null,"tine.decay":false,)"
                      R"("tine.buzz":"0.5","box.tick":nan,"body.resonance":-inf,"body.width":[1],"nope":1,)"
                      R"("master.level":0.1,"master.level":0.2,"amp.release":+0x10}})",
                      chunk));
    const bool present[kParamCount] = {true, true, false, true, false, false, false, false, true, true};
    const double values[kParamCount] = {1, 7, 0, 0, 0, 0, 0, 0, 16, 0.2};
    for (std::size_t i = 0; i < kParamCount; ++i) {
        EXPECT_EQ(chunk.paramPresent[i], present[i]) << VELTO_PARAMS[i].path;
        EXPECT_EQ(chunk.params[i], values[i]) << VELTO_PARAMS[i].path;
    }
}

TEST(StateDocument, ReadsVariationTruncatedAndBounded) {
    struct Case {
        const char* value;
        std::int32_t variation;
    } const cases[] = {
        {"2.9", 2}, {"-2.9", -2}, {"0", 0}, {"1e20", INT32_MAX}, {"-1e20", INT32_MIN}, {"nan", -1},
    };
    for (const Case& c : cases) {
        StateChunk chunk;
        ASSERT_TRUE(parse(std::string(R"({"variation":)") + c.value + "}", chunk)) << c.value;
        EXPECT_EQ(chunk.variation, c.variation) << c.value;
    }
}

TEST(StateDocument, AdoptsACcMapOnlyWithABindingList) {
    StateChunk chunk;
    ASSERT_TRUE(parse(R"({"ccMap":{"version":1}})", chunk));
    EXPECT_FALSE(chunk.hasCcMap);
    ASSERT_TRUE(parse(R"({"ccMap":{"bindings":[{"cc":3,"path":"box.tick"}]}})", chunk));
    EXPECT_TRUE(chunk.hasCcMap);
    EXPECT_EQ(chunk.ccMap.count, 1u);
}

TEST(StateDocument, ReadsTheSamplerNames) {
    StateChunk chunk;
    ASSERT_TRUE(
        parse(R"({"samplerAssetFault":"moved-in-memory-asset","samplerZoneProgram":"voice-limit-steal"})", chunk));
    EXPECT_TRUE(chunk.hasSamplerAssetFault);
    EXPECT_EQ(chunk.samplerAssetFault, kSamplerAssetMovedInMemory);
    EXPECT_TRUE(chunk.hasSamplerZoneProgram);
    EXPECT_EQ(chunk.samplerZoneProgram, kZoneVoiceLimitSteal);

    ASSERT_TRUE(parse(R"({"samplerAssetFault":"none","samplerZoneProgram":"Legacy-Single-Zone"})", chunk));
    EXPECT_FALSE(chunk.hasSamplerAssetFault);
    EXPECT_EQ(chunk.samplerAssetFault, kSamplerAssetNone);
    EXPECT_TRUE(chunk.hasSamplerZoneProgram);  // an unknown program name is ignored
    EXPECT_EQ(chunk.samplerZoneProgram, kZoneVoiceLimitSteal);

    EXPECT_TRUE(bankSourceNameKnown("user-folder"));
    EXPECT_FALSE(bankSourceNameKnown("Hosted"));
    EXPECT_FALSE(bankSourceNameKnown(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(samplerZoneProgramNameKnown(static_cast<const char*>(nullptr)));
    EXPECT_EQ(samplerZoneProgramFromName("key-zones-pitch"), kZoneKeyZonesPitch);
    EXPECT_EQ(samplerZoneProgramFromName("other"), kZoneLegacySingleZone);
    EXPECT_EQ(samplerZoneProgramFromName(static_cast<const char*>(nullptr)), kZoneLegacySingleZone);
}

TEST(StateDocument, ReadsTheSamplerBlockOnlyInVersionOne) {
    struct Case {
        const char* json;
        bool adopted;
    } const cases[] = {
        {R"({"sampler":{"v":1,"pads":{"a":{"gain":2}}}})", true},
        {R"({"sampler":{"pads":{"a":{"gain":2}},"v":1}})", true},
        {R"({"sampler":{"v":2,"pads":{"a":{"gain":2}}}})", false},
        {R"({"sampler":{"pads":{"a":{"gain":2}}}})", false},
        {R"({"sampler":{"v":1,"pads":[]}})", false},
    };
    for (const Case& c : cases) {
        StateChunk chunk;
        ASSERT_TRUE(parse(c.json, chunk)) << c.json;
        EXPECT_EQ(chunk.hasSamplerPads, c.adopted) << c.json;
        EXPECT_EQ(chunk.samplerPads.size(), c.adopted ? 1u : 0u) << c.json;
    }
}

TEST(StateDocument, ReadsAuthoredBytesAndIgnoresUndecodableOnes) {
    StateChunk chunk;
    ASSERT_TRUE(parse(R"({"authoredState":{"bytes":"AAEC/w==","v":3.7}})", chunk));
    ASSERT_TRUE(chunk.hasAuthoredState);
    EXPECT_EQ(chunk.authoredVersion, 3u);
    EXPECT_EQ(chunk.authoredBytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));

    const std::string tooLong(0x100000 / 3 * 4 + 4, 'A');
    for (const std::string& bytes : {std::string("AAE"), std::string("A A="), std::string(""), tooLong}) {
        StateChunk ignored;
        ASSERT_TRUE(parse(R"({"authoredState":{"v":1,"bytes":")" + bytes + "\"}}", ignored));
        EXPECT_FALSE(ignored.hasAuthoredState);
        EXPECT_TRUE(ignored.authoredBytes.empty());
    }
}

std::string bankJson(const std::string& members) { return R"({"bank":{"version":1,)" + members + "}}"; }

TEST(StateDocument, ReadsTheBankReferenceWhenItsTextsFit) {
    StateChunk chunk;
    ASSERT_TRUE(parse(bankJson(R"("id":"b1","bankVersion":"2","sha256":"ff","source":"module-relative",)"
                               R"("locator":"/x","presetId":"p","instrument":"kit","extra":[1])"),
                      chunk));
    ASSERT_TRUE(chunk.bank.present);
    EXPECT_EQ(fixedText(chunk.bank.id), "b1");
    EXPECT_EQ(fixedText(chunk.bank.bankVersion), "2");
    EXPECT_EQ(fixedText(chunk.bank.sha256), "ff");
    EXPECT_EQ(fixedText(chunk.bank.source), "module-relative");
    EXPECT_EQ(fixedText(chunk.bank.locator), "/x");
    EXPECT_TRUE(chunk.bank.hasLocator);
    EXPECT_EQ(fixedText(chunk.bank.presetId), "p");
    EXPECT_TRUE(chunk.bank.hasPresetId);
    EXPECT_EQ(fixedText(chunk.bank.instrument), "kit");
    unsigned detail = 77;
    EXPECT_EQ(resolveBankStateRef(chunk, detail), 2u);
    EXPECT_EQ(detail, 77u);

    for (const std::string& id : {std::string(""), std::string(128, 'i')}) {
        StateChunk absent;
        ASSERT_TRUE(parse(bankJson(R"("id":")" + id + R"(","source":"hosted")"), absent));
        EXPECT_FALSE(absent.bank.present);
        EXPECT_EQ(resolveBankStateRef(absent, detail), 0u);
    }

    const std::string longest = R"("id":")" + std::string(127, 'i') + R"(","bankVersion":")" + std::string(31, 'v') +
                                R"(","sha256":")" + std::string(64, 'h') + R"(","locator":")" + std::string(1023, 'l') +
                                R"(","presetId":")" + std::string(63, 'p') + R"(","instrument":")" +
                                std::string(63, 'n') + R"(","source":"user-folder")";
    ASSERT_TRUE(parse(bankJson(longest), chunk));
    EXPECT_EQ(fixedText(chunk.bank.id).size(), 127u);
    EXPECT_EQ(fixedText(chunk.bank.bankVersion).size(), 31u);
    EXPECT_EQ(fixedText(chunk.bank.sha256).size(), 64u);
    EXPECT_EQ(fixedText(chunk.bank.locator).size(), 1023u);
    EXPECT_EQ(fixedText(chunk.bank.presetId).size(), 63u);
    EXPECT_EQ(fixedText(chunk.bank.instrument).size(), 63u);
    EXPECT_TRUE(chunk.bank.hasLocator && chunk.bank.hasPresetId);

    const std::string tooLong = R"("id":"b","bankVersion":")" + std::string(32, 'v') + R"(","sha256":")" +
                                std::string(65, 'h') + R"(","locator":")" + std::string(1024, 'l') +
                                R"(","presetId":")" + std::string(64, 'p') + R"(","instrument":")" +
                                std::string(64, 'n') + R"(","source":"somewhere")";
    ASSERT_TRUE(parse(bankJson(tooLong), chunk));
    EXPECT_TRUE(chunk.bank.present);
    EXPECT_EQ(fixedText(chunk.bank.id), "b");
    for (const std::string_view text :
         {fixedText(chunk.bank.bankVersion), fixedText(chunk.bank.sha256), fixedText(chunk.bank.locator),
          fixedText(chunk.bank.presetId), fixedText(chunk.bank.instrument), fixedText(chunk.bank.source)}) {
        EXPECT_TRUE(text.empty());
    }
    EXPECT_FALSE(chunk.bank.hasLocator);
    EXPECT_FALSE(chunk.bank.hasPresetId);
}

TEST(StateDocument, WritingThenReadingGivesTheSameState) {
    const double params[kParamCount] = {1, 3, 0.123456789, 2.5, 1.0 / 3.0, 0, 1, 0.75, 0.02, -0.0};
    CcMap map;
    map.count = 2;
    map.bindings[0].param = 2;
    map.bindings[0].cc = 20;
    map.bindings[1].param = 8;
    map.bindings[1].cc = 21;
    map.bindings[1].channel = 16;
    map.bindings[1].enabled = false;
    SamplerPadOverrides pads(2);
    pads[0].id = "a";
    pads[0].flags = kPadTranspose | kPadVelocitySensitivity;
    pads[0].transpose = -3;
    pads[0].velocitySensitivity = 0.5;
    pads[1].id = "b";
    pads[1].flags = kPadRoundRobinGroup;
    pads[1].roundRobinGroup = 2;
    const BankStateRefOut bank{"id \"q\"", "3", "00ff", "user-folder", "pre", "inst", "/banks/x"};
    const std::uint8_t bytes[] = {9, 8, 7, 6, 5};
    const AuthoredStateOut authored{bytes, sizeof bytes, 12};

    const std::string text = writeStateJson(params, 5, &map, kSamplerAssetUnsupportedStereoSource, kZoneStereoMultiMic,
                                            &bank, &pads, &authored);
    StateChunk chunk;
    ASSERT_TRUE(parse(text, chunk));
    for (std::size_t i = 0; i < kParamCount; ++i) {
        EXPECT_TRUE(chunk.paramPresent[i]);
        EXPECT_EQ(std::signbit(chunk.params[i]), std::signbit(params[i]));
        EXPECT_EQ(chunk.params[i], params[i]);
    }
    EXPECT_EQ(chunk.variation, 5);
    ASSERT_TRUE(chunk.hasCcMap);
    ASSERT_EQ(chunk.ccMap.count, 2u);
    EXPECT_EQ(chunk.ccMap.bindings[1].channel, 16);
    EXPECT_FALSE(chunk.ccMap.bindings[1].enabled);
    EXPECT_EQ(chunk.samplerAssetFault, kSamplerAssetUnsupportedStereoSource);
    EXPECT_EQ(chunk.samplerZoneProgram, kZoneStereoMultiMic);
    ASSERT_TRUE(chunk.hasSamplerPads);
    ASSERT_EQ(chunk.samplerPads.size(), 2u);
    EXPECT_EQ(chunk.samplerPads[0].transpose, -3);
    EXPECT_EQ(chunk.samplerPads[1].roundRobinGroup, 2);
    EXPECT_EQ(fixedText(chunk.bank.id), "id \"q\"");
    EXPECT_EQ(fixedText(chunk.bank.source), "user-folder");
    EXPECT_EQ(fixedText(chunk.bank.locator), "/banks/x");
    EXPECT_EQ(fixedText(chunk.bank.presetId), "pre");
    EXPECT_EQ(fixedText(chunk.bank.instrument), "inst");
    ASSERT_TRUE(chunk.hasAuthoredState);
    EXPECT_EQ(chunk.authoredVersion, 12u);
    EXPECT_EQ(chunk.authoredBytes, std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));

    double withGap[kParamCount];
    std::copy(std::begin(params), std::end(params), withGap);
    withGap[4] = NAN;
    StateChunk gap;
    ASSERT_TRUE(parse(writeParamsOnly(withGap), gap));
    EXPECT_FALSE(gap.paramPresent[4]);
    EXPECT_TRUE(gap.paramPresent[5]);
}

TEST(StateDocument, ReadsTheControllerState) {
    StateChunk chunk;
    ASSERT_TRUE(parse(R"({"ccMap":{"version":1,"bindings":[]},"sampler":{"v":1,"pads":{"p":{"muted":1}}}})", chunk));
    EXPECT_TRUE(chunk.hasCcMap);
    EXPECT_TRUE(chunk.hasSamplerPads);
    for (const bool present : chunk.paramPresent) EXPECT_FALSE(present);
    EXPECT_EQ(chunk.variation, -1);
}

}  // namespace
}  // namespace velto
