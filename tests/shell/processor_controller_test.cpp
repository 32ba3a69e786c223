// The processor's reports as the controller receives them when the two are
// connected the way a host connects them: a refused setup becomes a stored
// failed health report and a "runtimeDiagnostic" lifecycle event, and every
// accepted configuration becomes the controller's host facts.
#include "controller/velto_controller.h"
#include "shell/velto_processor.h"
#include "tools/host/host_context.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <string>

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

    host::HostContext context{"Velto Test Host", nullptr};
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

}  // namespace
}  // namespace velto
