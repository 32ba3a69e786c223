// The page bridge driven through the module's C functions, with no web view:
// what a probe sees of the hello, edits, state and diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/page_delivery.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tools/host/plugin.h"

namespace {

using namespace Steinberg;
using velto::host::EditKind;

// cc 74 carries no channel and is found on host channel 0. cc 20 names channel 2 and is found only
// on host channel 1, so channels in the document count from 1 and the host's from 0.
constexpr char kMapDocument[] =
    R"({"version":1,"bindings":[{"cc":74,"path":"tine.decay"},{"cc":20,"path":"body.width","channel":2}]})";

using Callback = void (*)(void*, const char*, std::size_t);
using AbiVersionFn = std::int32_t (*)();
using InstallFn = std::int32_t (*)(FUnknown*, Callback, void*);
using DeliverFn = std::int32_t (*)(FUnknown*, const char*, std::size_t);
using TickFn = std::int32_t (*)(FUnknown*);
using UiRootFn = const char* (*)();

// Entry points looked up by name in the loaded module; the tests need every one of them to
// resolve.
struct Bridge {
    AbiVersionFn abiVersion;
    InstallFn install;
    DeliverFn deliver;
    TickFn tick;
    UiRootFn uiRoot;
};

// The sink that install registers. Its context pointer is the test's sent vector, and it copies by
// explicit length, so messages need not be terminated.
void keep(void* sent, const char* bytes, std::size_t length) {
    static_cast<std::vector<std::string>*>(sent)->emplace_back(bytes, length);
}

class DiagnosticBridgeTest : public ::testing::Test {
protected:
    void load(const std::string& hostName = "Velto Test Host") {
        std::string error;
        velto::host::LoadOptions options;
        options.hostName = hostName;
        // The host name given here is what the plug-in later reports about its host.
        plugin = velto::host::Plugin::load(VELTO_VORADEZ_BUNDLE, error, options);
        ASSERT_TRUE(plugin) << error;
        auto& module = plugin->module();
        bridge = {reinterpret_cast<AbiVersionFn>(module.symbol("veltoDiagnosticBridgeAbiVersion")),
                  reinterpret_cast<InstallFn>(module.symbol("veltoInstallDiagnosticBridgeSink")),
                  reinterpret_cast<DeliverFn>(module.symbol("veltoDeliverDiagnosticBridgeMessage")),
                  reinterpret_cast<TickFn>(module.symbol("veltoTickDiagnosticCadence")),
                  reinterpret_cast<UiRootFn>(module.symbol("veltoPluginUiRootForDiagnostics"))};
        ASSERT_TRUE(bridge.abiVersion && bridge.install && bridge.deliver && bridge.tick && bridge.uiRoot);
        // The sink goes onto the edit controller; install returns 1 once it is in place.
        ASSERT_EQ(bridge.install(plugin->controller(), &keep, &sent), 1);
    }
    void SetUp() override { load(); }

    // A return of 1 means the bridge took the message. Malformed JSON is also taken and dropped,
    // so 1 does not mean the message parsed.
    void say(const std::string& json) { ASSERT_EQ(bridge.deliver(plugin->controller(), json.data(), json.size()), 1); }

    std::vector<std::string> ofType(const std::string& type) const {
        std::vector<std::string> found;
        for (const std::string& text : sent) {
            // Matches the type text anywhere in a message, in the order the messages were sent.
            if (text.find("\"type\":\"" + type + "\"") != std::string::npos) found.push_back(text);
        }
        return found;
    }

    // The parameter the host is told controller `cc` on `channel` moves, or -1.
    int assignedParam(Steinberg::int16 channel, Vst::CtrlNumber cc) const {
        // Asks about bus 0. Both a controller without IMidiMapping and a missing assignment give
        // -1.
        FUnknownPtr<Vst::IMidiMapping> mapping(plugin->controller());
        Vst::ParamID id = 0;
        if (!mapping || mapping->getMidiControllerAssignment(0, channel, cc, id) != kResultOk) return -1;
        return static_cast<int>(id);
    }

    std::size_t ccRestarts() const {
        const auto records = plugin->componentHandler().records();
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const auto& r) {
            // Counts the restart requests the test host recorded that carry the
            // CC-assignment-changed flag.
            return r.kind == EditKind::restart && r.value == static_cast<double>(Vst::kMidiCCAssignmentChanged);
        }));
    }

    velto::host::ComponentStates saved() const {
        velto::host::ComponentStates states;
        std::string error;
        // EXPECT instead of ASSERT, so a failed save still returns (possibly empty) states and the
        // test goes on.
        EXPECT_TRUE(plugin->saveState(states, error)) << error;
        return states;
    }

    // The state document of the page's last "velto.state".
    std::string pageState() const {
        const auto states = ofType("velto.state");
        if (states.empty()) return {};
        const std::string prefix = R"({"type":"velto.state","state":)";
        // Strips the envelope prefix and the final closing brace, which assumes "state" is the
        // last member of the message.
        return states.back().substr(prefix.size(), states.back().size() - prefix.size() - 1);
    }

    std::unique_ptr<velto::host::Plugin> plugin;
    Bridge bridge{};
    // Every message the bridge sent through keep, in order.
    std::vector<std::string> sent;
};

TEST_F(DiagnosticBridgeTest, HelloDescribesThePlugInAndItsUiBundle) {
    // The module must report bridge ABI version 2.
    EXPECT_EQ(bridge.abiVersion(), 2);
    say(R"({"type":"velto.ready"})");
    const auto hellos = ofType("velto.hello");
    // "velto.ready" is answered with exactly one hello.
    ASSERT_EQ(hellos.size(), 1u);
    const std::string& hello = hellos[0];
    EXPECT_EQ(hello.rfind(R"({"type":"velto.hello","plugin":{"id":"com.veltomusic.voradez","name":"Voradez")", 0), 0u);
    EXPECT_NE(hello.find(R"({"path":"kalimba.layout","value":1,"normalized":0.3333333333333333})"), std::string::npos);
    EXPECT_NE(hello.find(R"({"path":"master.level","value":0.8,"normalized":0.8})"), std::string::npos);
    EXPECT_NE(hello.find(R"("factoryPresets":[{"id":"factory-1")"), std::string::npos);
    // The build writes the manifest into the bundle, so its facts show.
    EXPECT_NE(hello.find(R"("ui":{"buildTime":")"), std::string::npos);
    EXPECT_NE(hello.find(R"("presetState":{"factoryCount":8)"), std::string::npos);
    // Not configured and no report yet: neither a host block nor health nor a CC map.
    EXPECT_EQ(hello.find("\"host\":"), std::string::npos);
    EXPECT_EQ(hello.find("\"runtimeHealth\""), std::string::npos);
    EXPECT_EQ(hello.find("\"ccMap\""), std::string::npos);

    const std::string root = bridge.uiRoot();
    // The UI root is the ui folder under the bundle's Contents/Resources.
    EXPECT_EQ(root, std::string(VELTO_VORADEZ_BUNDLE) + "/Contents/Resources/ui");
}

TEST_F(DiagnosticBridgeTest, PageEditsReachTheHostWithoutAnEcho) {
    say(R"({"type":"velto.beginEdit","path":"tine.decay"})");
    say(R"({"type":"velto.setParam","path":"tine.decay","value":1.25})");
    say(R"({"type":"velto.endEdit","path":"tine.decay"})");
    const auto records = plugin->componentHandler().records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, EditKind::begin);
    EXPECT_EQ(records[1].kind, EditKind::perform);
    EXPECT_EQ(records[1].id, 3u);
    // The normalized value maps the parameter's 0.2 to 2.5 range linearly, so 1.25 gives 1.05 /
    // 2.3.
    EXPECT_EQ(records[1].value, (1.25 - 0.2) / (2.5 - 0.2));
    EXPECT_EQ(records[2].kind, EditKind::end);
    // Edits that came from the page are not echoed back to it.
    EXPECT_TRUE(ofType("velto.paramChanged").empty());

    // The host's own change of the same parameter is reported.
    plugin->controller()->setParamNormalized(3, 0.5);
    const auto changed = ofType("velto.paramChanged");
    ASSERT_EQ(changed.size(), 1u);
    // 0.5 normalized gives 0.2 + 0.5 × 2.3 = 1.35, which is written with the 17 digits of the
    // nearest double.
    EXPECT_EQ(changed[0],
              R"({"type":"velto.paramChanged","path":"tine.decay","value":1.3499999999999999,"normalized":0.5})");
}

TEST_F(DiagnosticBridgeTest, FactoryPresetsLoadOnlyByTheirIds) {
    // None of these is accepted: "factory-9" and "factory-10" are beyond the 8 factory presets,
    // "factory-0" is below the first, and "preset-1" has the wrong prefix.
    for (const char* id : {"factory-9", "factory-10", "preset-1", "factory-0"}) {
        say(std::string(R"({"type":"velto.loadFactoryPreset","id":")") + id + "\"}");
    }
    EXPECT_TRUE(plugin->componentHandler().records().empty());
    say(R"({"type":"velto.loadFactoryPreset","id":"factory-1"})");
    const auto records = plugin->componentHandler().records();
    const bool programChanged = std::any_of(records.begin(), records.end(), [](const auto& r) {
        // Loading factory-1 shows up as a perform on that parameter id with the value 0.0.
        return r.kind == EditKind::perform && r.id == 0x3F010001 && r.value == 0.0;
    });
    EXPECT_TRUE(programChanged);
}

TEST_F(DiagnosticBridgeTest, StateAndDiagnosticsTraffic) {
    say(R"({"type":"velto.diag.subscribe","feeds":["lifecycle","transport"],"hz":120})");
    // The subscription replays the lifecycle so far.
    const auto replay = ofType("velto.lifecycle");
    ASSERT_FALSE(replay.empty());
    // Subscribing replays the lifecycle recorded so far, starting with the "created" event.
    EXPECT_NE(replay[0].find("\"created\""), std::string::npos);

    say(R"({"type":"velto.getState"})");
    const auto states = ofType("velto.state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].rfind(R"({"type":"velto.state","state":{)", 0), 0u);
    EXPECT_NE(states[0].find(R"("tine.decay":1)"), std::string::npos);
    // Saving is itself a lifecycle event the subscribed page hears of.
    EXPECT_NE(ofType("velto.lifecycle").back().find("stateSaved"), std::string::npos);
    // A tick on the edit controller is accepted.
    EXPECT_EQ(bridge.tick(plugin->controller()), 1);

    say(R"({"type":"velto.diag.unsubscribe"})");
    const std::size_t before = sent.size();
    say(R"({"type":"velto.getState"})");
    // After unsubscribing, a state request produces only the state message.
    EXPECT_EQ(sent.size(), before + 1);  // the state, and no lifecycle event
}

TEST_F(DiagnosticBridgeTest, CcMapFromThePageReachesHostProcessorAndPage) {
    say(std::string(R"({"type":"velto.setCcMap","map":)") + kMapDocument + "}");

    EXPECT_EQ(assignedParam(0, 74), 3);
    // The host sees both bindings, each on its own channel, as the map document describes.
    EXPECT_EQ(assignedParam(1, 20), 7);
    EXPECT_EQ(assignedParam(0, 20), -1);  // bound to channel 2 only
    // Applying the map asks the host for exactly one CC-assignment restart.
    EXPECT_EQ(ccRestarts(), 1u);
    const auto changed = ofType("velto.ccMapChanged");
    ASSERT_EQ(changed.size(), 1u);
    // The page is told of the change with the map document exactly as it was given.
    EXPECT_EQ(changed[0], std::string(R"({"type":"velto.ccMapChanged","map":)") + kMapDocument + "}");

    const velto::host::ComponentStates states = saved();
    const std::string member = std::string(R"("ccMap":)") + kMapDocument;
    EXPECT_NE(std::string(states.processor.begin(), states.processor.end()).find(member), std::string::npos);
    // The map is saved in both the processor state and the controller state.
    EXPECT_NE(std::string(states.controller.begin(), states.controller.end()).find(member), std::string::npos);

    say(R"({"type":"velto.ready"})");
    const auto hellos = ofType("velto.hello");
    ASSERT_EQ(hellos.size(), 1u);
    // The next hello carries the map after the preset list and before "identity".
    EXPECT_NE(hellos[0].find(std::string(R"(}}],"ccMap":)") + kMapDocument + R"(,"identity":)"), std::string::npos);
}

TEST_F(DiagnosticBridgeTest, AMalformedCcMapChangesNothing) {
    say(std::string(R"({"type":"velto.setCcMap","map":)") + kMapDocument + "}");
    const velto::host::ComponentStates before = saved();
    const std::size_t pageMessages = sent.size();
    // Each bad map is refused as a whole, including one that arrives inside a setState.
    for (const char* bad : {
             R"({"type":"velto.setCcMap","map":[{"cc":5,"path":7}]})",                       // path not a string
             R"({"type":"velto.setCcMap","map":[{"cc":5,"path":"tine.pluck","curve":1}]})",  // curve not a string
             R"({"type":"velto.setCcMap","map":[{"cc":5,"path":"tine.pluck"})",              // unfinished
             R"({"type":"velto.setCcMap","map":{"version":1}})",                             // no binding list
             R"({"type":"velto.setCcMap","map":"none"})",
             R"({"type":"velto.setCcMap"})",
             R"({"type":"velto.setState","state":{"ccMap":[{"cc":5,"path":null}]}})",
         }) {
        say(bad);
    }
    // No message reaches the page for any of them.
    EXPECT_EQ(sent.size(), pageMessages);
    EXPECT_EQ(assignedParam(0, 74), 3);
    EXPECT_EQ(assignedParam(0, 5), -1);
    // The earlier binding is kept, and no further restart is requested.
    EXPECT_EQ(ccRestarts(), 1u);
    const velto::host::ComponentStates after = saved();
    EXPECT_EQ(after.processor, before.processor);
    // Both saved states match the ones taken before the bad maps.
    EXPECT_EQ(after.controller, before.controller);
}

TEST_F(DiagnosticBridgeTest, PageStateCarriesCcMapAndPadOverridesBothWays) {
    const std::string given = std::string(R"({"params":{"tine.decay":2},"ccMap":)") + kMapDocument +
                              R"(,"sampler":{"v":1,"pads":{"p1":{"gain":2},"p2":{"pan":-0.5}}}})";
    // A single page state sets a parameter, the CC map and the pad overrides at once.
    say(R"({"type":"velto.setState","state":)" + given + "}");
    EXPECT_EQ(assignedParam(1, 20), 7);
    EXPECT_EQ(ofType("velto.ccMapChanged").size(), 1u);
    const std::vector<std::string> bankStates = ofType("velto.bankState");
    // The restored pads reach the page as one bank state whose reason is "restore".
    ASSERT_EQ(bankStates.size(), 1u) << "the page learns the restored pads through the bank state";
    EXPECT_NE(bankStates[0].find(R"("reason":"restore")"), std::string::npos) << bankStates[0];
    const std::string pads = R"("sampler":{"v":1,"pads":{"p1":{"gain":2},"p2":{"pan":-0.5}}})";
    const velto::host::ComponentStates states = saved();
    EXPECT_NE(std::string(states.processor.begin(), states.processor.end()).find(pads), std::string::npos);
    // The pad overrides are saved in both the processor state and the controller state.
    EXPECT_NE(std::string(states.controller.begin(), states.controller.end()).find(pads), std::string::npos);

    say(R"({"type":"velto.getState"})");
    // The document the page receives carries all three parts it set.
    const std::string document = pageState();
    EXPECT_NE(document.find(R"("tine.decay":2)"), std::string::npos);
    EXPECT_NE(document.find(std::string(R"("ccMap":)") + kMapDocument), std::string::npos);
    EXPECT_NE(document.find(pads), std::string::npos);

    // What the page was given restores a fresh instance to the same state.
    plugin.reset();
    sent.clear();
    load();
    // Giving that document to a fresh instance reproduces the same document and the same binding.
    say(R"({"type":"velto.setState","state":)" + document + "}");
    say(R"({"type":"velto.getState"})");
    EXPECT_EQ(pageState(), document);
    EXPECT_EQ(assignedParam(0, 74), 3);

    // A state without pad overrides clears them; the CC map it does not name stays.
    say(R"({"type":"velto.setState","state":{"params":{}}})");
    say(R"({"type":"velto.getState"})");
    EXPECT_EQ(pageState().find("sampler"), std::string::npos);
    EXPECT_NE(pageState().find(R"("ccMap":)"), std::string::npos);
    const velto::host::ComponentStates cleared = saved();
    EXPECT_EQ(std::string(cleared.processor.begin(), cleared.processor.end()).find("sampler"), std::string::npos);
}

TEST_F(DiagnosticBridgeTest, BadInputIsRefusedOrDropped) {
    // Malformed JSON returns 1 and is dropped, while null bytes return 0.
    EXPECT_EQ(bridge.deliver(plugin->controller(), "{not json", 9), 1);
    EXPECT_EQ(bridge.deliver(plugin->controller(), nullptr, 0), 0);
    EXPECT_EQ(bridge.install(nullptr, &keep, &sent), 0);
    EXPECT_EQ(bridge.tick(nullptr), 0);
    // The processor is no edit controller.
    EXPECT_EQ(bridge.install(plugin->component(), &keep, &sent), 0);
    EXPECT_EQ(bridge.deliver(plugin->component(), "{}", 2), 0);
    EXPECT_EQ(bridge.tick(plugin->component()), 0);

    // Installing a null callback replaces the earlier sink, so nothing more reaches sent.
    ASSERT_EQ(bridge.install(plugin->controller(), nullptr, nullptr), 1);
    say(R"({"type":"velto.ready"})");
    EXPECT_TRUE(sent.empty());
}

TEST_F(DiagnosticBridgeTest, AHostNameWithLineBreaksArrivesAsValidJson) {
    plugin.reset();
    sent.clear();
    load("Velto\nTest\tHost");
    std::string error;
    // Configuring the plug-in makes the hello carry a host block with the host name in it.
    ASSERT_TRUE(plugin->configure(48000.0, 512, error)) << error;
    say(R"({"type":"velto.ready"})");
    const auto hellos = ofType("velto.hello");
    ASSERT_EQ(hellos.size(), 1u);
    // The hello as sent still holds the raw newline and tab.
    ASSERT_NE(hellos[0].find("Velto\nTest\tHost"), std::string::npos);
    const std::string delivered = velto::escapeControlBytesInStrings(hellos[0]);
    EXPECT_NE(delivered.find("Velto\\u000aTest\\u0009Host"), std::string::npos);
    // The c >= 0 test skips bytes that are negative when char is signed, so only the bytes 0 to
    // 0x1F are checked.
    EXPECT_TRUE(std::none_of(delivered.begin(), delivered.end(), [](char c) { return c >= 0 && c < 0x20; }));
}

}  // namespace
