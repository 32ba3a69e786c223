// The "Factory Presets" program list and applying presets through the host's
// program-change parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "controller/ascii_text.h"
#include "controller_test_host.h"
#include "params/factory_presets.h"
#include "params/param_convert.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::EditKind;

const char* const kPresetNames[] = {"Classic Voradez", "Buzzy Mbira", "Soft Thumb",        "Deep Marimbula-ish",
                                    "Wide Lullaby",    "Dream Box",   "Antique Music Box", "Toy Ballerina"};

TEST(FactoryPresets, TableMeansWhatItSays) {
    const struct {
        std::size_t preset;
        const char* board;
        double decay;
        double release;
    } rows[] = {
        {0, "Voradez 17", 1.0, 0.5},    {1, "Voradez 17", 1.25, 0.7},    {2, "Voradez 17", 1.15, 0.85},
        {3, "Voradez 8", 1.9, 1.1},     {4, "Voradez 8", 1.6, 1.4},      {5, "Music Box 18", 1.5, 1.2},
        {6, "Music Box 18", 0.85, 0.4}, {7, "Music Box 18", 0.45, 0.15},
    };
    for (const auto& row : rows) {
        const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[row.preset];
        EXPECT_EQ(preset.id, "factory-" + std::to_string(row.preset + 1));
        EXPECT_STREQ(preset.name, kPresetNames[row.preset]);
        EXPECT_EQ(paramToText(VELTO_PARAMS[1], preset.normalizedValues[1]), row.board);
        EXPECT_EQ(preset.normalizedValues[3], paramToNormalized(VELTO_PARAMS[3], row.decay)) << preset.name;
        EXPECT_EQ(preset.normalizedValues[8], paramToNormalized(VELTO_PARAMS[8], row.release)) << preset.name;
        for (std::size_t i = 0; i < kParamCount; ++i) {
            EXPECT_GE(preset.normalizedValues[i], 0.0);
            EXPECT_LE(preset.normalizedValues[i], 1.0);
        }
    }
    EXPECT_EQ(VELTO_FACTORY_PRESETS[0].normalizedValues[4], 0.22);
    EXPECT_EQ(VELTO_FACTORY_PRESETS[7].normalizedValues[5], 0.9);
}

TEST(FactoryPresets, UnitAndProgramList) {
    ControllerRig rig;
    IUnitInfo& units = *rig.controller;

    ASSERT_EQ(units.getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units.getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(utf16ToAscii(unit.name, 128), "Root");
    EXPECT_EQ(unit.programListId, 1057030145);

    ASSERT_EQ(units.getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units.getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, kFactoryProgramListId);
    EXPECT_EQ(utf16ToAscii(list.name, 128), "Factory Presets");
    ASSERT_EQ(list.programCount, 8);
    for (int32 i = 0; i < 8; ++i) {
        String128 name{};
        ASSERT_EQ(units.getProgramName(kFactoryProgramListId, i, name), kResultOk);
        EXPECT_EQ(utf16ToAscii(name, 128), kPresetNames[i]);
    }
}

// The edit sequences of a preset, parameter by parameter in id order.
void expectPresetEdits(const std::vector<velto::host::EditRecord>& edits, const velto_factory_preset& preset) {
    ASSERT_GE(edits.size(), 3 * kParamCount);
    for (ParamID id = 0; id < kParamCount; ++id) {
        EXPECT_EQ(edits[3 * id].kind, EditKind::begin);
        EXPECT_EQ(edits[3 * id + 1].kind, EditKind::perform);
        EXPECT_EQ(edits[3 * id + 1].id, id);
        EXPECT_EQ(edits[3 * id + 1].value, preset.normalizedValues[id]);
        EXPECT_EQ(edits[3 * id + 2].kind, EditKind::end);
    }
}

// Every case runs on a fresh controller so that each checks a whole
// application: values, edits, restart, processor message and lifecycle event.
TEST(FactoryPresets, ProgramChangeAppliesThePreset) {
    const struct {
        double value;
        int preset;
    } cases[] = {
        {0.0, 0},       {1.0 / 7.0, 1}, {0.0714, 0}, {0.0715, 1},
        {0.5, 4},  // 3.5 rounds away from zero
        {6.0 / 7.0, 6}, {0.92, 6},      {0.93, 7},   {1.0, 7},
        {1.5, 7},       {-0.05, 0},     {-0.2, 7},   {std::numeric_limits<double>::quiet_NaN(), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ControllerRig rig;
        rig.attachPage();
        rig.handler->clearRecords();

        ASSERT_EQ(rig.controller->setParamNormalized(kProgramChangeParamId, c.value), kResultOk);

        const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[c.preset];
        for (ParamID id = 0; id < kParamCount; ++id) {
            EXPECT_EQ(rig.controller->getParamNormalized(id), preset.normalizedValues[id]) << id;
        }
        EXPECT_STREQ(rig.controller->presetState().currentPresetId, preset.id);
        EXPECT_STREQ(rig.controller->presetState().currentPresetName, preset.name);

        // Without a run loop to defer to, the edits go out at once and the
        // restart request, which some hosts cannot take here, is left out.
        const std::vector<velto::host::EditRecord> edits = rig.handler->records();
        ASSERT_EQ(edits.size(), 3 * kParamCount);
        expectPresetEdits(edits, preset);

        ASSERT_EQ(rig.peer.messages.size(), 1u);
        EXPECT_EQ(rig.peer.messages[0].id, "velto.diag.presetLoaded");
        EXPECT_EQ(rig.peer.messages[0].json, std::optional<std::string>(""));

        EXPECT_EQ(lastEventText(*rig.controller),
                  std::string("\"kind\":\"presetLoaded\",\"detail\":{\"id\":\"") + preset.id + "\",\"name\":\"" +
                      preset.name + "\",\"index\":" + std::to_string(c.preset) + ",\"origin\":\"factory\"}}");

        // Each value change reaches the page, in parameter order.
        ASSERT_EQ(rig.page.size(), kParamCount);
        EXPECT_EQ(rig.page[0].rfind("{\"type\":\"velto.paramChanged\",\"path\":\"kalimba.family\",", 0), 0u);
        EXPECT_EQ(rig.page[9].rfind("{\"type\":\"velto.paramChanged\",\"path\":\"master.level\",", 0), 0u);
    }
}

// A host may hold a lock while it sets the program and take it again in the
// calls the controller makes back (Ardour 7 froze). With a run loop, the
// values change at once and the host calls wait for its next tick, in order.
TEST(FactoryPresets, ProgramChangeCallsTheHostOnTheNextRunLoopTick) {
    ControllerRig rig(u"Test Host", true);
    rig.attachPage();
    rig.handler->clearRecords();
    rig.peer.messages.clear();
    const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[2];

    ASSERT_EQ(rig.controller->setParamNormalized(kProgramChangeParamId, 2.0 / 7.0), kResultOk);
    EXPECT_TRUE(rig.handler->records().empty());
    for (ParamID id = 0; id < kParamCount; ++id)
        EXPECT_EQ(rig.controller->getParamNormalized(id), preset.normalizedValues[id]) << id;
    EXPECT_STREQ(rig.controller->presetState().currentPresetId, preset.id);
    EXPECT_EQ(rig.page.size(), kParamCount);

    // A second choice before the tick queues behind the first.
    ASSERT_EQ(rig.controller->setParamNormalized(kProgramChangeParamId, 1.0), kResultOk);
    EXPECT_EQ(rig.controller->deferredHostCallCount(), 2 * (3 * kParamCount + 1));

    rig.host.runLoop.fire();
    const std::vector<velto::host::EditRecord> edits = rig.handler->records();
    ASSERT_EQ(edits.size(), 2 * (3 * kParamCount + 1));
    expectPresetEdits(edits, preset);
    EXPECT_EQ(edits[3 * kParamCount].kind, EditKind::restart);
    EXPECT_EQ(edits[3 * kParamCount].value, kParamValuesChanged);
    expectPresetEdits({edits.begin() + 3 * kParamCount + 1, edits.end()}, VELTO_FACTORY_PRESETS[7]);
    EXPECT_EQ(edits.back().kind, EditKind::restart);
    EXPECT_EQ(rig.controller->deferredHostCallCount(), 0u);

    rig.handler->clearRecords();
    rig.host.runLoop.fire();
    EXPECT_TRUE(rig.handler->records().empty());
}

TEST(FactoryPresets, DirtyFollowsTheBaseline) {
    ControllerRig rig;
    VeltoController& controller = *rig.controller;
    EXPECT_FALSE(controller.presetDirty());  // no preset applied yet
    controller.setParamNormalized(4, 0.9);
    EXPECT_FALSE(controller.presetDirty());

    controller.applyFactoryPreset(1);
    EXPECT_FALSE(controller.presetDirty());
    controller.refreshPresetState();
    EXPECT_FALSE(controller.presetState().dirty);
    EXPECT_EQ(controller.presetState().factoryPresetCount, 8);

    const double stored = VELTO_FACTORY_PRESETS[1].normalizedValues[6];
    controller.setParamNormalized(6, std::nextafter(stored, 1.0));
    EXPECT_TRUE(controller.presetDirty());
    controller.refreshPresetState();
    EXPECT_TRUE(controller.presetState().dirty);

    controller.setParamNormalized(6, stored);
    EXPECT_FALSE(controller.presetDirty());
}

TEST(FactoryPresets, OutOfRangeIndexChangesNothing) {
    ControllerRig rig;
    rig.handler->clearRecords();
    const std::uint32_t events = rig.controller->lifecycleLog().count();
    for (std::int32_t index : {-1, 8, 1000}) rig.controller->applyFactoryPreset(index);
    EXPECT_TRUE(rig.handler->records().empty());
    EXPECT_TRUE(rig.peer.messages.empty());
    EXPECT_EQ(rig.controller->lifecycleLog().count(), events);
    EXPECT_STREQ(rig.controller->presetState().currentPresetId, "");
}

TEST(FactoryPresets, HostChangesReachThePage) {
    ControllerRig rig;
    rig.attachPage();
    EXPECT_EQ(rig.controller->setParamNormalized(3, (1.25 - 0.2) / (2.5 - 0.2)), kResultOk);
    EXPECT_EQ(rig.controller->setParamNormalized(1, 1.0), kResultOk);
    EXPECT_EQ(rig.controller->setParamNormalized(777, 0.5), kResultFalse);
    ASSERT_EQ(rig.page.size(), 2u);
    EXPECT_EQ(
        rig.page[0],
        "{\"type\":\"velto.paramChanged\",\"path\":\"tine.decay\",\"value\":1.25,\"normalized\":0.4565217391304348}");
    EXPECT_EQ(rig.page[1],
              "{\"type\":\"velto.paramChanged\",\"path\":\"kalimba.layout\",\"value\":3,\"normalized\":1}");
}

}  // namespace
}  // namespace velto::test
