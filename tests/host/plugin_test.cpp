// The test host against a module built from the real entry and factory with probe
// classes: loading and its failures, the message relay, state hand-over,
// configuration, block processing with events and performed edits, teardown.
#include "tools/host/plugin.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Steinberg;
using velto::host::MessageDirection;
using velto::host::NoteEvent;
using velto::host::ParamPoint;
using velto::host::Plugin;

const std::string kProbe = VELTO_PROBE_BUNDLE;

struct LoadFailure {
    const char* label;
    std::string path;
    const char* expectedError;
};

std::string writeTempFile(const char* text) {
    char path[] = "/tmp/velto-host-XXXXXX.so";
    const int fd = mkstemps(path, 3);
    if (fd < 0) return {};
    const ssize_t written = write(fd, text, std::char_traits<char>::length(text));
    close(fd);
    return written > 0 ? path : std::string{};
}

TEST(PluginLoad, FailuresAreReportedNotCrashed) {
    const std::string junk = writeTempFile("not an ELF file");
    ASSERT_FALSE(junk.empty());
    const LoadFailure cases[] = {
        {"missing bundle", "/nonexistent/Nothing.vst3", "no plug-in binary at"},
        {"bundle without binary", "/tmp", "no plug-in binary at /tmp/Contents/x86_64-linux/tmp.so"},
        {"binary without entry points", VELTO_NO_ENTRY_BUNDLE, "lacks ModuleEntry"},
        {"file that is no library", junk, "cannot open"},
    };
    for (const LoadFailure& failure : cases) {
        SCOPED_TRACE(failure.label);
        std::string error;
        EXPECT_EQ(Plugin::load(failure.path, error), nullptr);
        EXPECT_NE(error.find(failure.expectedError), std::string::npos) << error;
    }
    std::remove(junk.c_str());
}

struct SeenMessage {
    MessageDirection direction;
    std::string id;
};

class ProbeHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        plugin = Plugin::load(kProbe, error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->setMessageObserver([this](MessageDirection direction, Vst::IMessage* message) {
            seen.push_back({direction, message->getMessageID()});
        });
    }

    void configure(double rate = 48000.0, int32_t block = 256) {
        std::string error;
        ASSERT_TRUE(plugin->configure(rate, block, error)) << error;
    }

    tresult render(int32_t frames, std::vector<NoteEvent> notes = {}, std::vector<ParamPoint> params = {}) {
        left.assign(static_cast<size_t>(frames), -1.0f);
        right.assign(static_cast<size_t>(frames), -1.0f);
        return plugin->process(frames, notes, params, left.data(), right.data());
    }

    std::unique_ptr<Plugin> plugin;
    std::vector<SeenMessage> seen;
    std::vector<float> left, right;
};

TEST_F(ProbeHost, ControllerStartsFromTheProcessorState) {
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(0), 0.75);
    TUID cid;
    ASSERT_EQ(plugin->component()->getControllerClassId(cid), kResultTrue);
}

TEST_F(ProbeHost, MessagesTravelBothWaysThroughTheRelay) {
    configure();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].direction, MessageDirection::toController);
    EXPECT_EQ(seen[0].id, "probe.activated");
    // The controller answers only what reached it.
    EXPECT_EQ(seen[1].direction, MessageDirection::toProcessor);
    EXPECT_EQ(seen[1].id, "probe.ack");
}

TEST_F(ProbeHost, ControllerTimerRunsFromTheOfferedRunLoop) {
    EXPECT_EQ(plugin->runLoop().timerCount(), 1u);
    const auto ticked = [this] {
        for (const SeenMessage& message : seen)
            if (message.id == "probe.tick") return true;
        return false;
    };
    EXPECT_FALSE(ticked()) << "nothing runs unless the loop is pumped";
    EXPECT_TRUE(plugin->runLoop().runUntil(ticked, std::chrono::seconds(2)));
    EXPECT_EQ(seen.back().direction, MessageDirection::toProcessor);
}

TEST(PluginLoad, HostWithoutRunLoopOffersNone) {
    velto::host::LoadOptions options;
    options.offerRunLoop = false;
    std::string error;
    auto plugin = Plugin::load(kProbe, error, options);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->runLoop().timerCount(), 0u);
}

TEST_F(ProbeHost, BlocksCarryNotesAndParameterPointsAtTheirFrames) {
    configure();
    ASSERT_EQ(render(64, {{10, true, 60, 0.5f}, {40, false, 60, 0.0f}}, {{0, 20, 0.25}}), kResultOk);
    EXPECT_EQ(left[9], 0.0f);
    EXPECT_EQ(left[10], 0.5f);
    EXPECT_EQ(left[39], 0.5f);
    EXPECT_EQ(left[40], 0.0f);
    EXPECT_EQ(right[19], 0.75f);
    EXPECT_EQ(right[20], 0.25f);
    EXPECT_EQ(plugin->lastSilenceFlags(), 0u);

    ASSERT_EQ(render(32), kResultOk);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[31], 0.25f);
    EXPECT_EQ(plugin->lastSilenceFlags(), 1u) << "left silent, right not";
    EXPECT_EQ(plugin->processContext().projectTimeSamples, 96);
}

TEST_F(ProbeHost, PerformedEditsReachTheNextBlockOnce) {
    configure();
    auto& handler = plugin->componentHandler();
    handler.beginEdit(0);
    handler.performEdit(0, 0.3);
    handler.performEdit(0, 0.9);
    handler.endEdit(0);
    ASSERT_EQ(render(8, {}, {{0, 4, 0.1}}), kResultOk);
    EXPECT_EQ(right[0], 0.9f) << "the last performed value, at the block start";
    EXPECT_EQ(right[4], 0.1f) << "then the block's own point";
    ASSERT_EQ(render(8), kResultOk);
    EXPECT_EQ(right[0], 0.1f) << "an edit is delivered once";

    const auto records = handler.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, velto::host::EditKind::begin);
    EXPECT_EQ(records[2].value, 0.9);
    EXPECT_EQ(records[3].kind, velto::host::EditKind::end);
}

TEST_F(ProbeHost, RefusedCallsAreReported) {
    EXPECT_EQ(render(16), kInvalidArgument) << "not configured yet";

    std::string error;
    EXPECT_FALSE(plugin->configure(0.0, 256, error));
    EXPECT_NE(error.find("setupProcessing refused"), std::string::npos) << error;
    EXPECT_FALSE(plugin->isActive());

    configure(44100.0, 128);
    EXPECT_EQ(render(129), kInvalidArgument) << "more frames than the block size";
    EXPECT_EQ(render(0), kResultOk) << "a parameter flush";
    EXPECT_EQ(render(128), kResultOk);
}

TEST_F(ProbeHost, ReconfiguringSwitchesOffFirst) {
    configure();
    configure(96000.0, 64);
    EXPECT_TRUE(plugin->isActive());
    // Each activation greets the controller again.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].id, "probe.activated");
}

TEST_F(ProbeHost, StateRoundTrip) {
    configure();
    ASSERT_EQ(render(4, {}, {{0, 0, 0.4}}), kResultOk);
    velto::host::ComponentStates states;
    std::string error;
    ASSERT_TRUE(plugin->saveState(states, error)) << error;
    ASSERT_EQ(states.processor.size(), sizeof(double));

    ASSERT_EQ(render(4, {}, {{0, 0, 0.8}}), kResultOk);
    ASSERT_TRUE(plugin->restoreState(states, error)) << error;
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(0), 0.4);
    ASSERT_EQ(render(4), kResultOk);
    EXPECT_EQ(right[0], 0.4f);

    states.processor.resize(3);
    EXPECT_FALSE(plugin->restoreState(states, error)) << "a truncated state";
    EXPECT_NE(error.find("setState failed"), std::string::npos) << error;
}

TEST(PluginLoad, TwoInstancesShareTheModuleAndUnloadInAnyOrder) {
    std::string error;
    auto first = Plugin::load(kProbe, error);
    ASSERT_NE(first, nullptr) << error;
    auto second = Plugin::load(kProbe, error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(first->module().handle(), second->module().handle());

    first.reset();
    ASSERT_TRUE(second->configure(48000.0, 32, error)) << error;
    std::vector<float> l(32), r(32);
    EXPECT_EQ(second->process(32, {}, {}, l.data(), r.data()), kResultOk);
    EXPECT_EQ(r[0], 0.75f);
}

}  // namespace
