// The Voradez bundle as a host plays it: silence before a note and sound after,
// sample-accurate note starts and automation, repeatable output, program
// changes, latency, sample sizes, refused setups and the reports the
// controller receives, and the class records the factory creates from.
#include "voradez_fixture.h"

#include "diagnostics/host_facts.h"
#include "params/factory_presets.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::NoteEvent;
using velto::host::ParamPoint;

constexpr int32 kBlock = 512;
constexpr ParamID kProgramChange = 0x3F010001;
constexpr ParamID kMasterLevel = 9;

class VoradezHost : public ::testing::Test {
protected:
    void SetUp() override {
        voradez = loadVoradez();
        ASSERT_NE(voradez.plugin, nullptr);
        ASSERT_TRUE(voradez.plugin->configure(48000.0, kBlock, error)) << error;
    }

    host::Plugin& plugin() { return *voradez.plugin; }

    Voradez voradez;
    std::string error;
};

TEST_F(VoradezHost, SilentUntilANoteThenAudible) {
    std::vector<float> left(kBlock), right(kBlock);
    ASSERT_EQ(plugin().process(kBlock, {}, {}, left.data(), right.data()), kResultOk);
    EXPECT_EQ(peakOf(left), 0.0f);
    EXPECT_EQ(peakOf(right), 0.0f);
    EXPECT_EQ(plugin().lastSilenceFlags(), 3u);

    const NoteEvent note{200, true, 60, 0.8f};
    ASSERT_EQ(plugin().process(kBlock, {&note, 1}, {}, left.data(), right.data()), kResultOk);
    EXPECT_EQ(peakOf(left, 0, 200), 0.0f);
    EXPECT_GT(peakOf(left, 200), 0.01f);
    EXPECT_GT(peakOf(right, 200), 0.01f);
    EXPECT_EQ(plugin().lastSilenceFlags(), 0u);
}

// A note queued at offset 300 (inside the third 128-frame sub-block) sounds
// exactly like the same note at offset 0, shifted by 300 samples.
TEST_F(VoradezHost, NoteStartsAtItsExactSampleOffset) {
    const Rendering atStart = renderBlocks(plugin(), 4, kBlock, {{0, true, 64, 0.9f}});
    ASSERT_TRUE(plugin().configure(48000.0, kBlock, error)) << error;
    const Rendering shifted = renderBlocks(plugin(), 4, kBlock, {{300, true, 64, 0.9f}});

    EXPECT_EQ(peakOf(shifted.left, 0, 300), 0.0f);
    ASSERT_GT(peakOf(atStart.left), 0.0f);
    const std::vector<float> expected(atStart.left.begin(), atStart.left.end() - 300);
    const std::vector<float> actual(shifted.left.begin() + 300, shifted.left.end());
    EXPECT_EQ(actual, expected);
}

TEST_F(VoradezHost, TwoRunsRenderIdentically) {
    const std::vector<NoteEvent> notes = {
        {0, true, 60, 0.8f}, {37, true, 64, 0.6f}, {255, true, 67, 1.0f}, {400, false, 60, 0.0f}};
    const std::vector<ParamPoint> points = {{2, 0, 0.7}, {4, 129, 0.5}, {7, 300, 0.9}};
    const Rendering first = renderBlocks(plugin(), 8, kBlock, notes, points);

    Voradez other = loadVoradez();
    ASSERT_NE(other.plugin, nullptr);
    ASSERT_TRUE(other.plugin->configure(48000.0, kBlock, error)) << error;
    const Rendering second = renderBlocks(*other.plugin, 8, kBlock, notes, points);
    EXPECT_GT(peakOf(first.left), 0.0f);
    EXPECT_TRUE(first == second);
}

TEST_F(VoradezHost, AutomationPointTakesEffectAtItsOffset) {
    std::vector<float> left(kBlock), right(kBlock);
    const NoteEvent note{0, true, 60, 0.8f};
    ASSERT_EQ(plugin().process(kBlock, {&note, 1}, {}, left.data(), right.data()), kResultOk);

    const ParamPoint mute{kMasterLevel, 100, 0.0};
    ASSERT_EQ(plugin().process(kBlock, {}, {&mute, 1}, left.data(), right.data()), kResultOk);
    EXPECT_GT(peakOf(left, 0, 100), 0.0f);
    EXPECT_EQ(peakOf(left, 100), 0.0f);
    EXPECT_EQ(peakOf(right, 100), 0.0f);
}

// The controller applies the program's values through the host, which hands
// them to the processor with the next block.
TEST_F(VoradezHost, ProgramChangeAppliesThePresetsValues) {
    constexpr int kPreset = 5;
    const double* values = VELTO_FACTORY_PRESETS[kPreset].normalizedValues;
    plugin().componentHandler().clearRecords();
    ASSERT_EQ(plugin().controller()->setParamNormalized(kProgramChange, kPreset / 7.0), kResultOk);
    // The edits reach the host on its run loop's next tick.
    ASSERT_TRUE(plugin().runLoop().runUntil([&] { return plugin().componentHandler().records().size() == 31; },
                                            std::chrono::milliseconds(2000)));

    std::vector<double> performed(kParamCount, -1.0);
    for (const host::EditRecord& record : plugin().componentHandler().records())
        if (record.kind == host::EditKind::perform && record.id < kParamCount) performed[record.id] = record.value;
    for (ParamID id = 0; id < kParamCount; ++id) EXPECT_DOUBLE_EQ(performed[id], values[id]) << "parameter " << id;

    const std::vector<NoteEvent> notes = {{0, true, 72, 0.8f}};
    const Rendering afterProgram = renderBlocks(plugin(), 8, kBlock, notes);

    Voradez other = loadVoradez();
    ASSERT_NE(other.plugin, nullptr);
    ASSERT_TRUE(other.plugin->configure(48000.0, kBlock, error)) << error;
    const Rendering defaults = renderBlocks(*other.plugin, 8, kBlock, notes);
    ASSERT_TRUE(other.plugin->configure(48000.0, kBlock, error)) << error;
    std::vector<ParamPoint> presetPoints;
    for (ParamID id = 0; id < kParamCount; ++id) presetPoints.push_back({id, 0, values[id]});
    const Rendering explicitValues = renderBlocks(*other.plugin, 8, kBlock, notes, presetPoints);

    EXPECT_GT(peakOf(afterProgram.left), 0.0f);
    EXPECT_TRUE(afterProgram == explicitValues);
    EXPECT_FALSE(afterProgram == defaults);
}

TEST_F(VoradezHost, NoLatencyAndOnlyThirtyTwoBitSamples) {
    EXPECT_EQ(plugin().processor()->getLatencySamples(), 0u);
    EXPECT_EQ(plugin().processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin().processor()->canProcessSampleSize(kSample64), kResultFalse);
    plugin().deactivate();
    ProcessSetup setup64{kRealtime, kSample64, kBlock, 48000.0};
    EXPECT_EQ(plugin().processor()->setupProcessing(setup64), kResultFalse);
}

TEST_F(VoradezHost, RefusedSetupReportsAFailureToTheController) {
    voradez.messages->clear();
    EXPECT_FALSE(plugin().configure(48000.0, 32768, error));
    const std::vector<ObservedMessage> reports = voradez.toController("velto.runtimeDiagnostics");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].json.find(R"("lifecycle":"failed")"), std::string::npos) << reports[0].json;
    EXPECT_NE(reports[0].json.find(R"("maxBlockFrames":512)"), std::string::npos)
        << "a refused format keeps the last accepted one";

    EXPECT_TRUE(plugin().configure(48000.0, 16384, error)) << error;
}

TEST_F(VoradezHost, HostFactsReachTheControllerAfterActivation) {
    voradez.messages->clear();
    ASSERT_TRUE(plugin().configure(96000.0, 256, error, kOffline)) << error;
    const std::vector<ObservedMessage> sent = voradez.toController("velto.diag.hostFacts");
    ASSERT_FALSE(sent.empty());
    HostFacts facts;
    ASSERT_TRUE(hostFactsFromBytes(sent.back().json.data(), sent.back().json.size(), facts));
    EXPECT_EQ(facts.sampleRate, 96000.0);
    EXPECT_EQ(facts.maxBlockFrames, 256);
    EXPECT_EQ(facts.processMode, static_cast<std::uint8_t>(HostProcessMode::kOffline));
    ASSERT_EQ(facts.busCount, 1u);
    EXPECT_STREQ(facts.buses[0].layout, "stereo");
    EXPECT_EQ(facts.buses[0].active, 1);
}

TEST_F(VoradezHost, TheProcessorNamesTheControllerOfTheClassTable) {
    IPluginFactory* factory = plugin().module().factory();
    PClassInfo processorInfo, controllerInfo;
    ASSERT_EQ(factory->getClassInfo(0, &processorInfo), kResultOk);
    ASSERT_EQ(factory->getClassInfo(1, &controllerInfo), kResultOk);

    TUID named = {};
    ASSERT_EQ(plugin().component()->getControllerClassId(named), kResultTrue);
    EXPECT_EQ(FUID::fromTUID(named), FUID::fromTUID(controllerInfo.cid));

    // Every instance is independent; the factory answers the processor in each
    // of its interfaces.
    for (const FUID* iid : {&IComponent::iid, &IAudioProcessor::iid, &IConnectionPoint::iid}) {
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance(processorInfo.cid, *iid, &object), kResultOk);
        ASSERT_NE(object, nullptr);
        static_cast<FUnknown*>(object)->release();
    }
}

}  // namespace
}  // namespace velto::test
