// The controller inside the built plug-in, driven by the test host as a Linux
// host drives it: created from the factory, polled on the host's run loop,
// presets reaching the processor as edits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstunits.h"
#include "tools/host/plugin.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace std::chrono_literals;

std::unique_ptr<host::Plugin> loadVoradez(bool offerRunLoop) {
    std::string error;
    host::LoadOptions options;
    options.offerRunLoop = offerRunLoop;
    auto plugin = host::Plugin::load(VELTO_TEST_BUNDLE, error, options);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

TEST(ControllerBundle, CadencePollsTheProcessorOnTheHostRunLoop) {
    auto plugin = loadVoradez(true);
    ASSERT_NE(plugin, nullptr);
    std::vector<std::string> toProcessor;
    plugin->setMessageObserver([&](host::MessageDirection direction, IMessage* message) {
        if (direction == host::MessageDirection::toProcessor) toProcessor.emplace_back(message->getMessageID());
    });
    ASSERT_EQ(plugin->runLoop().timerCount(), 1u);

    ASSERT_TRUE(plugin->runLoop().runUntil([&] { return toProcessor.size() >= 4; }, 2000ms));
    EXPECT_EQ(toProcessor[0], "velto.diag.transportPoll");
    EXPECT_EQ(toProcessor[1], "velto.diag.feedDrain");

    plugin->controller()->terminate();
    EXPECT_EQ(plugin->runLoop().timerCount(), 0u);
}

// A host may hold a lock of its own while it sets the program, so with a run
// loop the edits and the restart wait for its next tick; the controller's
// values change at once either way, and the calls keep their order. Through
// the bundle, with the test host's real run loop.
TEST(ControllerBundle, ProgramChangeReachesTheHostAsEdits) {
    for (bool offerRunLoop : {true, false}) {
        SCOPED_TRACE(offerRunLoop ? "with a run loop" : "without a run loop");
        auto plugin = loadVoradez(offerRunLoop);
        ASSERT_NE(plugin, nullptr);
        IEditController& controller = *plugin->controller();
        EXPECT_EQ(controller.getParameterCount(), 11);
        FUnknownPtr<IUnitInfo> units(&controller);
        ASSERT_TRUE(units);
        EXPECT_EQ(units->getProgramListCount(), 1);

        std::string error;
        ASSERT_TRUE(plugin->configure(48000.0, 256, error)) << error;
        plugin->componentHandler().clearRecords();
        ASSERT_EQ(controller.setParamNormalized(0x3F010001, 5.0 / 7.0), kResultOk);
        EXPECT_EQ(controller.getParamNormalized(0), 1.0);  // "Dream Box" is a music box
        EXPECT_EQ(plugin->componentHandler().records().empty(), offerRunLoop);
        if (offerRunLoop) {
            EXPECT_TRUE(plugin->runLoop().runUntil([&] { return !plugin->componentHandler().records().empty(); },
                                                   std::chrono::milliseconds(2000)));
        }
        // The restart request goes only where it can wait for the run loop.
        const std::vector<host::EditRecord> records = plugin->componentHandler().records();
        ASSERT_EQ(records.size(), offerRunLoop ? 31u : 30u);
        for (std::size_t i = 0; i < 30; ++i) {
            const host::EditKind expected[] = {host::EditKind::begin, host::EditKind::perform, host::EditKind::end};
            EXPECT_EQ(records[i].kind, expected[i % 3]) << i;
            EXPECT_EQ(records[i].id, i / 3) << i;
        }
        if (offerRunLoop) {
            EXPECT_EQ(records.back().kind, host::EditKind::restart);
        }

        std::vector<float> left(256), right(256);
        EXPECT_EQ(plugin->process(256, {}, {}, left.data(), right.data()), kResultOk);
    }
}

}  // namespace
}  // namespace velto::test
