// The processor's reports as the controller receives them when the two are
// connected the way a host connects them: a refused setup becomes a stored
// failed health report and a "runtimeDiagnostic" lifecycle event, and every
// accepted configuration becomes the controller's host facts. The page's bank
// requests and pad overrides travel to the processor and back.
#include "bank_fixture.h"
#include "controller/velto_controller.h"
#include "engine/runtime_bank_handoff.h"
#include "shell/velto_processor.h"
#include "tools/host/component_state.h"
#include "tools/host/host_context.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ProcessorAndController : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(processor->initialize(&context), kResultOk);
        ASSERT_EQ(controller->initialize(&context), kResultOk);
        ASSERT_EQ(processor->connect(controller), kResultOk);
        ASSERT_EQ(controller->connect(processor), kResultOk);
    }

    void TearDown() override {
        processor->disconnect(controller);
        controller->disconnect(processor);
        controller->terminate();
        processor->terminate();
        controller->release();
        processor->release();
    }

    tresult setup(double rate, int32 maxBlock) {
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->activateBus(kAudio, kOutput, 0, true);
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        return processor->setupProcessing(setup);
    }

    const DiagnosticLifecycleEvent& lastEvent() const {
        const DiagnosticLifecycleLog& log = controller->lifecycleLog();
        return log.at(log.count() - 1);
    }

    // Page messages that reach the controller's bank control.
    bool fromPage(const std::string& json) {
        BridgeMessage message;
        return parseBridgeMessage(json.data(), json.size(), message) && controller->handleBankMessage(message);
    }

    std::vector<std::string> bankStates() const {
        std::vector<std::string> states;
        for (const std::string& text : page)
            if (text.find(R"({"type":"velto.bankState")") == 0) states.push_back(text);
        return states;
    }

    static std::vector<char> save(const host::StreamCall& write) {
        std::vector<char> bytes;
        EXPECT_EQ(host::captureStream(write, bytes), kResultOk);
        return bytes;
    }
    std::vector<char> saveProcessor() {
        return save([this](IBStream* s) { return processor->getState(s); });
    }
    std::vector<char> saveController() {
        return save([this](IBStream* s) { return controller->getState(s); });
    }

    host::HostContext context{"Velto Test Host", nullptr};
    std::vector<std::string> page;
    VeltoProcessor* processor = new VeltoProcessor;
    VeltoController* controller = new VeltoController;
};

TEST_F(ProcessorAndController, RefusedSetupLeavesAFailedReportWithTheController) {
    EXPECT_EQ(setup(48000.0, 32768), kResultFalse);

    const std::string& report = controller->runtimeHealthJson();
    EXPECT_NE(report.find(R"("lifecycle":"failed")"), std::string::npos) << report;
    const DiagnosticLifecycleEvent& event = lastEvent();
    EXPECT_EQ(event.kind, DiagnosticLifecycleKind::kRuntimeDiagnostic);
    ASSERT_EQ(event.detailCount, 1u);
    EXPECT_STREQ(event.details[0].name, "reportBytes");
    EXPECT_EQ(event.details[0].number, static_cast<double>(report.size()));
}

TEST_F(ProcessorAndController, ActivationGivesTheControllerTheHostFacts) {
    ASSERT_EQ(setup(44100.0, 256), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);

    const HostFacts& facts = controller->hostFacts();
    EXPECT_EQ(facts.sampleRate, 44100.0);
    EXPECT_EQ(facts.maxBlockFrames, 256);
    ASSERT_EQ(facts.busCount, 1u);
    EXPECT_STREQ(facts.buses[0].id, "out0");
    EXPECT_STREQ(facts.hostName, "Velto Test Host") << "the controller's own identity stands";
}

// The processor loads the folder the page named; the engine refuses the bank,
// and the page hears the refusal as a bank state with the folder as the
// requested id, while the controller keeps the health report.
TEST_F(ProcessorAndController, PageBankRequestIsAnsweredWithTheEnginesRefusal) {
    const test::SampleBank bank;
    controller->setBridgeSink([this](const std::string& text) { page.push_back(text); });
    ASSERT_TRUE(fromPage(R"({"type":"velto.loadBank","source":"user-folder","bankPath":")" + bank.path() + R"("})"));

    const std::vector<std::string> states = bankStates();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].find(R"({"type":"velto.bankState","reason":"loadBank",)"), 0u) << states[0];
    EXPECT_NE(states[0].find(R"("error":{"code":"bank-too-large","requestedId":")" + bank.path() + R"("}})"),
              std::string::npos)
        << states[0];
    EXPECT_EQ(states[0].find(R"("runtime")"), std::string::npos);
    EXPECT_FALSE(controller->bankState().runtimeLoaded());
    EXPECT_NE(controller->runtimeHealthJson().find("bank-too-large"), std::string::npos);
}

// Without a processor to ask, the controller answers as the processor would
// for a folder it cannot find.
TEST_F(ProcessorAndController, BankRequestWithoutAProcessorIsAnsweredMissing) {
    ASSERT_EQ(controller->disconnect(processor), kResultOk);
    controller->setBridgeSink([this](const std::string& text) { page.push_back(text); });
    ASSERT_TRUE(fromPage(R"({"type":"velto.loadBank","source":"user-folder","bankPath":"/banks/demo"})"));
    ASSERT_EQ(bankStates().size(), 1u);
    EXPECT_NE(bankStates()[0].find(R"("error":{"code":"missing","requestedId":"/banks/demo"}})"), std::string::npos)
        << bankStates()[0];
}

// Pad overrides set on the page reach the engine, are saved by both sides and
// come back with a restore, which the page hears as a "restore" bank state.
TEST_F(ProcessorAndController, PagePadOverridesReachTheEngineAndSurviveARestore) {
    controller->setBridgeSink([this](const std::string& text) { page.push_back(text); });
    ASSERT_TRUE(fromPage(R"({"type":"velto.setPadOverrides","pads":{"p1":{"gain":2},"p2":{"pan":-0.5}}})"));
    ASSERT_NE(processor->kernelEngine().currentPadOverrides(), nullptr);
    EXPECT_EQ(processor->kernelEngine().currentPadOverrides()->size(), 2u);
    ASSERT_EQ(bankStates().size(), 1u);
    EXPECT_NE(bankStates()[0].find(R"("reason":"setPadOverrides",)"), std::string::npos);

    const std::vector<char> processorState = saveProcessor();
    const std::vector<char> controllerState = saveController();
    const std::string pads = R"("sampler":{"v":1,"pads":{"p1":{"gain":2},"p2":{"pan":-0.5}}})";
    EXPECT_NE(std::string(processorState.begin(), processorState.end()).find(pads), std::string::npos);
    EXPECT_EQ(std::string(controllerState.begin(), controllerState.end()), "{" + pads + "}");

    const std::vector<char> empty{'{', '}'};
    ASSERT_EQ(host::replayStream(empty, [&](IBStream* s) { return processor->setState(s); }), kResultOk);
    ASSERT_EQ(host::replayStream(empty, [&](IBStream* s) { return controller->setComponentState(s); }), kResultOk);
    EXPECT_TRUE(processor->kernelEngine().currentPadOverrides()->empty());
    EXPECT_TRUE(controller->bankState().pads().empty());

    page.clear();
    ASSERT_EQ(host::replayStream(processorState, [&](IBStream* s) { return processor->setState(s); }), kResultOk);
    ASSERT_EQ(host::replayStream(processorState, [&](IBStream* s) { return controller->setComponentState(s); }),
              kResultOk);
    EXPECT_EQ(processor->kernelEngine().currentPadOverrides()->size(), 2u);
    EXPECT_EQ(saveProcessor(), processorState);
    EXPECT_EQ(saveController(), controllerState);
    ASSERT_EQ(bankStates().size(), 1u);
    EXPECT_NE(bankStates()[0].find(R"("reason":"restore","stateVersion":1,"pads":{"p1":{"gain":2},)"),
              std::string::npos)
        << bankStates()[0];
}

}  // namespace
}  // namespace velto
