// Component and controller state as the controller takes them, the CC map it
// adopts and the MIDI controller assignment answered from it.
#include <gtest/gtest.h>

#include <string>

#include "controller_test_host.h"
#include "params/factory_presets.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tools/host/component_state.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::EditKind;

tresult restoreComponent(VeltoController& controller, const std::string& document) {
    return host::replayStream({document.begin(), document.end()},
                              [&](IBStream* s) { return controller.setComponentState(s); });
}

tresult restoreOwn(VeltoController& controller, const std::string& document) {
    return host::replayStream({document.begin(), document.end()}, [&](IBStream* s) { return controller.setState(s); });
}

std::string ownState(VeltoController& controller) {
    std::vector<char> bytes;
    EXPECT_EQ(host::captureStream([&](IBStream* s) { return controller.getState(s); }, bytes), kResultOk);
    return {bytes.begin(), bytes.end()};
}

constexpr const char* kMapAndPads =
    R"({"ccMap":[{"cc":20,"path":"tine.buzz","enabled":false},{"cc":20,"path":"tine.decay"},)"
    R"({"cc":20,"path":"tine.pluck"}],"sampler":{"v":1,"pads":{"a":{"gain":2}}}})";

TEST(ControllerState, OwnStateHoldsTheMapAndThePads) {
    ControllerRig rig;
    EXPECT_EQ(ownState(*rig.controller), "{}");
    EXPECT_EQ(restoreOwn(*rig.controller, ""), kResultOk) << "hosts hand over an empty state";
    EXPECT_EQ(restoreOwn(*rig.controller, kMapAndPads), kResultOk);
    const std::string expected =
        R"({"ccMap":{"version":1,"bindings":[{"cc":20,"path":"tine.buzz","enabled":false},)"
        R"({"cc":20,"path":"tine.decay"},{"cc":20,"path":"tine.pluck"}]},"sampler":{"v":1,"pads":{"a":{"gain":2}}}})";
    EXPECT_EQ(ownState(*rig.controller), expected);
    for (const char* bad : {"{", "[]", R"({"ccMap":[{"cc":1,"path":5}]})"}) {
        EXPECT_EQ(restoreOwn(*rig.controller, bad), kResultFalse) << bad;
        EXPECT_EQ(ownState(*rig.controller), expected) << bad;
    }
    EXPECT_EQ(rig.controller->getState(nullptr), kResultFalse);
    EXPECT_EQ(rig.controller->setState(nullptr), kResultFalse);
}

// The first enabled binding of the controller number wins.
TEST(ControllerState, AssignmentSkipsDisabledBindings) {
    ControllerRig rig;
    FUnknownPtr<IMidiMapping> mapping(static_cast<IEditController*>(rig.controller.get()));
    ASSERT_TRUE(mapping);
    ParamID id = 99;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 20, id), kResultFalse) << "no map yet";
    ASSERT_EQ(restoreOwn(*rig.controller, kMapAndPads), kResultOk);
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 5, 20, id), kResultOk);
    EXPECT_EQ(id, 3u);
}

// The processor's document shows its values without edit calls, adopts its CC
// map (host, processor, page and log told), tells the page the restored bank
// state, and is logged as restored.
TEST(ControllerState, ComponentStateIsShownAndItsMapAdopted) {
    ControllerRig rig;
    rig.attachPage();
    rig.handler->clearRecords();
    const std::string document =
        R"({"params":{"tine.pluck":0.25,"amp.release":9},"ccMap":[{"cc":3,"path":"master.level"}]})";
    const double untouched = rig.controller->getParamNormalized(4);
    ASSERT_EQ(restoreComponent(*rig.controller, document), kResultOk);

    EXPECT_EQ(rig.controller->getParamNormalized(2), 0.25);
    EXPECT_EQ(rig.controller->getParamNormalized(8), 1.0);
    EXPECT_EQ(rig.controller->getParamNormalized(4), untouched);
    const std::vector<host::EditRecord> records = rig.handler->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, EditKind::restart);
    EXPECT_EQ(records[0].value, kMidiCCAssignmentChanged);
    ASSERT_EQ(rig.peer.named("velto.ccMap").size(), 1u);
    EXPECT_EQ(rig.peer.named("velto.ccMap")[0].json,
              std::optional<std::string>(R"({"version":1,"bindings":[{"cc":3,"path":"master.level"}]})"));
    ASSERT_EQ(rig.page.size(), 4u);
    EXPECT_EQ(rig.page[0].rfind(R"({"type":"velto.paramChanged","path":"tine.pluck",)", 0), 0u);
    EXPECT_EQ(rig.page[2].rfind(R"({"type":"velto.ccMapChanged","map":)", 0), 0u);
    EXPECT_EQ(rig.page[3].rfind(R"({"type":"velto.bankState","reason":"restore","stateVersion":1,"pads":{},)", 0), 0u);
    EXPECT_EQ(lastEventText(*rig.controller), "\"kind\":\"stateRestored\",\"detail\":{\"stateBytes\":" +
                                                  std::to_string(document.size()) + ",\"source\":\"component\"}}");
    EXPECT_EQ(rig.controller->presetState().lastStateBytes, static_cast<std::int64_t>(document.size()));

    EXPECT_EQ(restoreComponent(*rig.controller, R"({"params":{"tine.pluck":0.5})"), kResultFalse);
    EXPECT_EQ(rig.controller->getParamNormalized(2), 0.25);
}

// After a program change the dirty mark compares restored values with the
// program's; a host that selects the saved program before restoring the
// state (Ardour 7 does) is handed the restored values over the program's.
TEST(ControllerState, RestoreAfterAProgramChange) {
    ControllerRig rig;
    const velto_factory_preset& preset = VELTO_FACTORY_PRESETS[7];
    ASSERT_EQ(rig.controller->setParamNormalized(kProgramChangeParamId, 1.0), kResultOk);
    rig.handler->clearRecords();

    ASSERT_EQ(restoreComponent(*rig.controller, R"({"params":{"tine.pluck":0.5}})"), kResultOk);
    EXPECT_TRUE(rig.controller->presetState().dirty);
    const std::vector<host::EditRecord> records = rig.handler->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, EditKind::begin);
    EXPECT_EQ(records[1].kind, EditKind::perform);
    EXPECT_EQ(records[1].id, 2u);
    EXPECT_EQ(records[1].value, 0.5);
    EXPECT_EQ(records[2].kind, EditKind::end);

    rig.handler->clearRecords();
    ASSERT_EQ(restoreComponent(*rig.controller, R"({"params":{"tine.pluck":0.92}})"), kResultOk);
    EXPECT_EQ(preset.normalizedValues[2], 0.92);
    EXPECT_FALSE(rig.controller->presetState().dirty);
    EXPECT_TRUE(rig.handler->records().empty()) << "only the first restore after a program change";
    EXPECT_STREQ(rig.controller->presetState().currentPresetId, preset.id);
}

// With a run loop, a restore that arrives before the tick drops the
// program's pending host calls.
TEST(ControllerState, RestoreBeforeTheTickDropsTheProgramsCalls) {
    ControllerRig rig(u"Test Host", true);
    rig.handler->clearRecords();
    ASSERT_EQ(rig.controller->setParamNormalized(kProgramChangeParamId, 0.0), kResultOk);
    ASSERT_GT(rig.controller->deferredHostCallCount(), 0u);
    ASSERT_EQ(restoreComponent(*rig.controller, R"({"params":{"tine.pluck":0.5}})"), kResultOk);
    EXPECT_EQ(rig.controller->deferredHostCallCount(), 0u);
    rig.host.runLoop.fire();
    EXPECT_TRUE(rig.handler->records().empty());
    EXPECT_EQ(rig.controller->getParamNormalized(2), 0.5);
}

}  // namespace
}  // namespace velto::test
