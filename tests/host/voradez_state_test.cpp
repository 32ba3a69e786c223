// Projects remember the instrument: the Voradez bundle in the test host saves
// its state, a fresh instance pair restores it and saves the same bytes and
// plays the same samples; the controller shows what was restored; a CC bound
// in the map reaches its parameter the way a host routes it; and state input
// that is not a whole document of ours is refused with nothing lost.
#include "voradez_fixture.h"

#include <atomic>
#include <cstring>
#include <random>

#include "params/factory_presets.h"
#include "params/param_convert.h"
#include "params/param_table.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tools/host/component_state.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::ComponentStates;
using velto::host::NoteEvent;
using velto::host::ParamPoint;

constexpr int32 kBlock = 256;
constexpr ParamID kProgramChange = 0x3F010001;

// A processor document with everything a project can carry besides the
// parameters: variation, CC map, pad overrides and a bank reference.
const std::string kSeedDocument =
    R"({"params":{"kalimba.family":1},"variation":7,)"
    R"("ccMap":{"version":1,"bindings":[{"cc":74,"path":"tine.pluck"},)"
    R"({"cc":1,"channel":3,"path":"body.width","curve":"exp","min":0.2,"max":0.8}]},)"
    R"("sampler":{"v":1,"pads":{"kick":{"transpose":-2,"gain":0.5},"snare":{"pan":0.25,"reverse":1}}},)"
    R"("bank":{"version":1,"id":"velto.demo-bank","bankVersion":"1.2.0","sha256":")"
    R"(00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",)"
    R"("locator":"/home/user/banks/demo","source":"user-folder","instrument":"tines","presetId":"warm"}})";

// Every parameter away from its default, as automation at the start of a block.
std::vector<ParamPoint> everyParameter() {
    const double normalized[kParamCount] = {1.0, 0.0, 0.8, 0.9, 0.35, 0.6, 0.75, 0.15, 0.3, 0.65};
    std::vector<ParamPoint> points;
    for (uint32 id = 0; id < kParamCount; ++id) points.push_back({id, 0, normalized[id]});
    return points;
}

const std::vector<NoteEvent> kPhrase = {
    {0, true, 60, 0.8f}, {40, true, 64, 0.6f}, {200, true, 67, 1.0f}, {230, false, 60, 0.0f}};

Voradez configuredVoradez() {
    Voradez voradez = loadVoradez();
    std::string error;
    if (voradez.plugin != nullptr) {
        EXPECT_TRUE(voradez.plugin->configure(48000.0, kBlock, error)) << error;
    }
    return voradez;
}

ComponentStates saved(host::Plugin& plugin) {
    ComponentStates states;
    std::string error;
    EXPECT_TRUE(plugin.saveState(states, error)) << error;
    return states;
}

std::string text(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

tresult setProcessorState(host::Plugin& plugin, const std::string& document) {
    return host::replayStream(bytes(document), [&](IBStream* s) { return plugin.component()->setState(s); });
}

// Hands out at most `piece` bytes per read, as some hosts' streams do.
class ShortReadStream final : public IBStream {
public:
    ShortReadStream(std::string data, int32 piece) : data(std::move(data)), piece(piece) {}

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const int32 left = static_cast<int32>(data.size() - position);
        const int32 count = std::max(0, std::min({numBytes, piece, left}));
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(count));
        position += static_cast<size_t>(count);
        if (numBytesRead != nullptr) *numBytesRead = count;
        return kResultOk;
    }
    tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos != nullptr) *pos = static_cast<int64>(position);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IBStream)
        QUERY_INTERFACE(iid, obj, IBStream::iid, IBStream)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }  // lives on the test's stack

private:
    std::string data;
    size_t position = 0;
    int32 piece;
    std::atomic<uint32> references{1};
};

// Save, restore into a fresh pair, save again: the same bytes, the same sound.
TEST(VoradezState, RoundTripIsByteIdenticalAndSoundsTheSame) {
    Voradez first = configuredVoradez();
    ASSERT_NE(first.plugin, nullptr);
    std::string error;
    // The controller's own state is the same kind of document; it keeps the
    // CC map and the pad overrides of it.
    ASSERT_TRUE(first.plugin->restoreState({bytes(kSeedDocument), bytes(kSeedDocument)}, error)) << error;
    renderBlocks(*first.plugin, 1, kBlock, {}, everyParameter());
    const ComponentStates before = saved(*first.plugin);

    const std::string document = text(before.processor);
    for (const char* part :
         {"\"variation\":7", "\"ccMap\":{", "\"sampler\":{\"v\":1,\"pads\":{\"kick\"",
          "\"bank\":{\"version\":1,\"id\":\"velto.demo-bank\"", "\"presetId\":\"warm\"", "\"tine.pluck\":0.8"})
        EXPECT_NE(document.find(part), std::string::npos) << part << " missing from " << document;

    Voradez second = configuredVoradez();
    ASSERT_NE(second.plugin, nullptr);
    ASSERT_TRUE(second.plugin->restoreState(before, error)) << error;
    const ComponentStates after = saved(*second.plugin);
    EXPECT_EQ(text(after.processor), document);
    EXPECT_EQ(text(after.controller), text(before.controller));
    EXPECT_NE(text(after.controller).find("\"ccMap\":"), std::string::npos);
    EXPECT_NE(text(after.controller).find("\"pads\":"), std::string::npos);

    // A fresh kernel on both sides: the original switched on again, the copy as restored.
    ASSERT_TRUE(first.plugin->configure(48000.0, kBlock, error)) << error;
    const Rendering original = renderBlocks(*first.plugin, 6, kBlock, kPhrase);
    const Rendering restored = renderBlocks(*second.plugin, 6, kBlock, kPhrase);
    Voradez untouched = configuredVoradez();
    ASSERT_NE(untouched.plugin, nullptr);
    const Rendering defaults = renderBlocks(*untouched.plugin, 6, kBlock, kPhrase);
    EXPECT_GT(peakOf(original.left), 0.0f);
    EXPECT_TRUE(original == restored);
    EXPECT_FALSE(original == defaults);
}

// The controller shows the restored values; the state names no program, so
// the program list keeps its selection.
TEST(VoradezState, ControllerFollowsTheRestoredState) {
    Voradez voradez = configuredVoradez();
    ASSERT_NE(voradez.plugin, nullptr);
    IEditController& controller = *voradez.plugin->controller();
    ASSERT_EQ(controller.setParamNormalized(kProgramChange, 3.0 / 7.0), kResultOk);
    const double program = controller.getParamNormalized(kProgramChange);

    const std::string document =
        R"({"params":{"tine.decay":2.5,"body.width":0.9,"kalimba.layout":2,"amp.release":9,"box.tick":true}})";
    ComponentStates states{bytes(document), bytes("{}")};
    std::string error;
    ASSERT_TRUE(voradez.plugin->restoreState(states, error)) << error;

    EXPECT_EQ(controller.getParamNormalized(3), velto_param_normalize(&VELTO_PARAMS[3], 2.5));
    EXPECT_EQ(controller.getParamNormalized(7), 0.9);
    EXPECT_EQ(controller.getParamNormalized(1), velto_param_normalize(&VELTO_PARAMS[1], 2.0));
    EXPECT_EQ(controller.getParamNormalized(8), 1.0) << "beyond the range: shown at its end";
    EXPECT_EQ(controller.getParamNormalized(5), 1.0);
    EXPECT_EQ(controller.getParamNormalized(kProgramChange), program);
    // Parameters the document does not carry keep the program's values.
    for (ParamID id : {0u, 2u, 4u, 6u, 9u})
        EXPECT_EQ(controller.getParamNormalized(id), VELTO_FACTORY_PRESETS[3].normalizedValues[id]) << id;
}

// As a host routes a MIDI controller: it asks which parameter the CC drives and
// sends the value as automation of that parameter.
TEST(VoradezState, BoundControllerReachesItsParameter) {
    Voradez voradez = configuredVoradez();
    ASSERT_NE(voradez.plugin, nullptr);
    ComponentStates states{bytes(kSeedDocument), bytes("{}")};
    std::string error;
    ASSERT_TRUE(voradez.plugin->restoreState(states, error)) << error;
    FUnknownPtr<IMidiMapping> mapping(voradez.plugin->controller());
    ASSERT_TRUE(mapping);

    const struct {
        int32 bus;
        int16 channel;
        CtrlNumber cc;
        bool bound;
        ParamID id;
    } cases[] = {
        {0, 0, 74, true, 2},  {0, 15, 74, true, 2},  // any channel
        {0, 2, 1, true, 7},   {0, 0, 1, false, 0},   // channel 3 only
        {1, 0, 74, false, 0}, {0, 0, 75, false, 0}, {0, 0, 128, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " channel " << c.channel << " cc " << c.cc);
        ParamID id = 999;
        ASSERT_EQ(mapping->getMidiControllerAssignment(c.bus, c.channel, c.cc, id), c.bound ? kResultOk : kResultFalse);
        if (c.bound) {
            EXPECT_EQ(id, c.id);
        }
    }

    ParamID id = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultOk);
    renderBlocks(*voradez.plugin, 1, kBlock, {}, {{id, 10, 0.25}});
    EXPECT_NE(text(saved(*voradez.plugin).processor).find("\"tine.pluck\":0.25"), std::string::npos);
}

// Input that is not one whole document of ours is refused by both classes and
// the instrument keeps its state; a document with members it does not know,
// or numbers out of range, is taken as the reader allows.
TEST(VoradezState, BadStateInputIsRefusedAndLosesNothing) {
    Voradez voradez = configuredVoradez();
    ASSERT_NE(voradez.plugin, nullptr);
    host::Plugin& plugin = *voradez.plugin;
    ASSERT_EQ(setProcessorState(plugin, kSeedDocument), kResultOk);
    renderBlocks(plugin, 1, kBlock, {}, everyParameter());
    const ComponentStates before = saved(plugin);
    const std::string document = text(before.processor);
    auto controllerValues = [&] {
        std::vector<double> values;
        for (ParamID id = 0; id < kParamCount; ++id) values.push_back(plugin.controller()->getParamNormalized(id));
        return values;
    };
    const std::vector<double> shown = controllerValues();

    std::string random(3000, '\0');
    std::mt19937 generator(7);
    for (char& c : random) c = static_cast<char>(generator());
    std::string huge = document;
    huge.insert(huge.size() - 1, std::string(2 * 1024 * 1024, ' '));

    const struct {
        const char* name;
        std::string input;
    } refused[] = {
        {"empty", ""},
        {"truncated", document.substr(0, document.size() / 2)},
        {"random bytes", random},
        {"over the size limit", huge},
        {"params not an object", R"({"params":null})"},
        {"variation not a number", R"({"variation":"7"})"},
        {"trailing bytes", document + "x"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setProcessorState(plugin, c.input), kResultFalse);
        EXPECT_EQ(
            host::replayStream(bytes(c.input), [&](IBStream* s) { return plugin.controller()->setComponentState(s); }),
            kResultFalse);
        renderBlocks(plugin, 1, kBlock, {});
        EXPECT_EQ(text(saved(plugin).processor), document);
        EXPECT_EQ(text(saved(plugin).controller), text(before.controller));
        EXPECT_EQ(controllerValues(), shown);
    }

    // A stream that stops short of a whole piece ends the input there.
    ShortReadStream shortReads(document, 100);
    EXPECT_EQ(plugin.component()->setState(&shortReads), kResultFalse);
    EXPECT_EQ(text(saved(plugin).processor), document);
    EXPECT_EQ(plugin.component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(plugin.controller()->setComponentState(nullptr), kResultFalse);

    // Unknown members are passed over; values beyond a range are kept by the
    // processor as given and clamped where they are used; the variation is
    // held to its 20 values.
    ASSERT_EQ(setProcessorState(plugin, R"({"future":{"x":[1,2]},"params":{"tine.pluck":7,"other":1},"variation":99})"),
              kResultOk);
    const std::string taken = text(saved(plugin).processor);
    EXPECT_NE(taken.find("\"tine.pluck\":7,"), std::string::npos) << taken;
    EXPECT_NE(taken.find("\"variation\":19"), std::string::npos) << taken;
    EXPECT_EQ(taken.find("future"), std::string::npos);
}

}  // namespace
}  // namespace velto::test
