// The processor's reports as the controller receives them, and calls in
// orders a host may well use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller_test_host.h"
#include "diagnostics/host_facts.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string bytesOf(const HostFacts& facts) { return std::string(reinterpret_cast<const char*>(&facts), sizeof facts); }

HostFacts factsAt(double sampleRate, std::int32_t maxBlockFrames) {
    HostFacts facts;
    facts.sampleRate = sampleRate;
    facts.maxBlockFrames = maxBlockFrames;
    return facts;
}

TEST(ControllerFeeds, HostFactsAcceptedOnlyWhole) {
    ControllerRig rig(u"pluginval 1.0");
    VeltoController& controller = *rig.controller;
    const std::string good = bytesOf(factsAt(48000.0, 512));

    const struct {
        const char* label;
        std::optional<std::string> json;
        bool adopted;
    } cases[] = {
        {"missing", std::nullopt, false}, {"empty", std::string(), false}, {"one short", good.substr(0, 1311), false},
        {"one long", good + 'x', false},  {"whole", good, true},
    };
    for (const auto& c : cases) {
        IPtr<VeltoController> fresh = owned(new VeltoController);
        EXPECT_EQ(fresh->notify(processorMessage("velto.diag.hostFacts", c.json)), kResultOk) << c.label;
        EXPECT_EQ(fresh->hostFacts().sampleRate, c.adopted ? 48000.0 : 0.0) << c.label;
        EXPECT_EQ(fresh->lifecycleLog().count(), c.adopted ? 1u : 0u) << c.label;
    }

    ASSERT_EQ(controller.notify(processorMessage("velto.diag.hostFacts", good)), kResultOk);
    EXPECT_EQ(controller.hostFacts().maxBlockFrames, 512);
    EXPECT_EQ(lastEventText(controller),
              "\"kind\":\"sampleRateChanged\",\"detail\":{\"sampleRate\":48000,\"previous\":0}}");

    // The same record again is no change.
    const std::uint32_t events = controller.lifecycleLog().count();
    controller.notify(processorMessage("velto.diag.hostFacts", good));
    EXPECT_EQ(controller.lifecycleLog().count(), events);
}

TEST(ControllerFeeds, HostFactsKeepTheControllersIdentity) {
    ControllerRig rig(u"pluginval 1.0");
    HostFacts incoming = factsAt(44100.0, 256);
    std::strcpy(incoming.hostName, "processor's idea");
    std::strcpy(incoming.hostPath, "/opt/host");
    incoming.validatorHost = 2;
    incoming.latencySamples = 64;
    rig.controller->notify(processorMessage("velto.diag.hostFacts", bytesOf(incoming)));

    const HostFacts& facts = rig.controller->hostFacts();
    EXPECT_STREQ(facts.hostName, "pluginval 1.0");
    EXPECT_STREQ(facts.hostPath, "");
    EXPECT_EQ(facts.validatorHost, 1);
    EXPECT_EQ(facts.sampleRate, 44100.0);
    EXPECT_EQ(facts.latencySamples, 64);
}

TEST(ControllerFeeds, DamagedHostFactsAreReadSafely) {
    ControllerRig rig;
    const std::string bytes(sizeof(HostFacts), '\xff');
    ASSERT_EQ(rig.controller->notify(processorMessage("velto.diag.hostFacts", bytes)), kResultOk);

    const HostFacts& facts = rig.controller->hostFacts();
    EXPECT_LE(facts.busCount, kHostFactsMaxBuses);
    EXPECT_STREQ(facts.hostName, "Test Host");
    for (std::uint32_t i = 0; i < facts.busCount; ++i) {
        EXPECT_LT(strnlen(facts.buses[i].id, sizeof facts.buses[i].id), sizeof facts.buses[i].id);
    }
}

TEST(ControllerFeeds, RuntimeHealthReportsWithinBounds) {
    const struct {
        std::optional<std::string> json;
        bool stored;
    } cases[] = {
        {std::nullopt, false},           {std::string(), false},           {std::string("{"), true},
        {std::string(65536, 'r'), true}, {std::string(65537, 'r'), false}, {std::string("{\"a\":\"\0\"}", 9), true},
    };
    for (const auto& c : cases) {
        ControllerRig rig;
        rig.attachPage();
        const std::uint32_t events = rig.controller->lifecycleLog().count();
        EXPECT_EQ(rig.controller->notify(processorMessage("velto.runtimeDiagnostics", c.json)), kResultOk);
        if (!c.stored) {
            EXPECT_EQ(rig.controller->runtimeHealthJson(), "");
            EXPECT_EQ(rig.controller->lifecycleLog().count(), events);
            EXPECT_TRUE(rig.page.empty());
            continue;
        }
        EXPECT_EQ(rig.controller->runtimeHealthJson(), *c.json);
        EXPECT_EQ(lastEventText(*rig.controller), "\"kind\":\"runtimeDiagnostic\",\"detail\":{\"reportBytes\":" +
                                                      std::to_string(c.json->size()) + "}}");
        ASSERT_EQ(rig.page.size(), 1u);
        EXPECT_EQ(rig.page[0], "{\"type\":\"velto.runtimeDiagnostics\",\"report\":" + *c.json + "}");
    }
}

TEST(ControllerFeeds, BadReportKeepsThePreviousOne) {
    ControllerRig rig;
    const std::string report = "{\"format\":\"velto-runtime-health/v1\"}";
    rig.controller->notify(processorMessage("velto.runtimeDiagnostics", report));
    rig.controller->notify(processorMessage("velto.runtimeDiagnostics", std::string()));
    rig.controller->notify(processorMessage("velto.runtimeDiagnostics", std::string(70000, 'x')));
    EXPECT_EQ(rig.controller->runtimeHealthJson(), report);
}

TEST(ControllerFeeds, ProcessorLifecycleNames) {
    const struct {
        std::optional<std::string> json;
        const char* recorded;
    } cases[] = {
        {std::string("activated"), "activated"},
        {std::string("presetSaved"), "presetSaved"},
        {std::string("stimulus"), "stimulus"},
        {std::string("Activated"), nullptr},
        {std::string("activated "), nullptr},
        {std::string("bogus"), nullptr},
        {std::string(), nullptr},
        {std::string(64, 'a'), nullptr},
        {std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        ControllerRig rig;
        const std::uint32_t events = rig.controller->lifecycleLog().count();
        EXPECT_EQ(rig.controller->notify(processorMessage("velto.diag.lifecycle", c.json)), kResultOk);
        if (c.recorded == nullptr) {
            EXPECT_EQ(rig.controller->lifecycleLog().count(), events) << c.json.value_or("(missing)");
        } else {
            EXPECT_EQ(lastEventText(*rig.controller), std::string("\"kind\":\"") + c.recorded + "\"}");
        }
    }
}

TEST(ControllerFeeds, OtherMessagesGoToTheBase) {
    ControllerRig rig;
    VeltoController& controller = *rig.controller;
    EXPECT_EQ(controller.notify(processorMessage("velto.diag.signal", std::string("anything"))), kResultOk);
    EXPECT_EQ(controller.notify(processorMessage("velto.diag.signal", std::nullopt)), kResultOk);
    EXPECT_EQ(controller.notify(processorMessage("velto.somethingElse", std::string("{}"))), kResultFalse);
    EXPECT_EQ(controller.notify(processorMessage(nullptr, std::string("{}"))), kResultFalse);
    EXPECT_EQ(controller.notify(nullptr), kInvalidArgument);
}

TEST(ControllerOrder, MessagesBeforeInitializeAreKept) {
    TestHost host(u"Velto Probe");
    IPtr<VeltoController> controller = owned(new VeltoController);
    controller->notify(processorMessage("velto.diag.hostFacts", bytesOf(factsAt(96000.0, 64))));
    controller->notify(processorMessage("velto.runtimeDiagnostics", std::string("{}")));
    controller->notify(processorMessage("velto.diag.lifecycle", std::string("activated")));
    controller->tickCadence();
    controller->applyFactoryPreset(2);

    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->hostFacts().sampleRate, 96000.0);
    EXPECT_STREQ(controller->hostFacts().hostName, "Velto Probe");
    EXPECT_EQ(controller->runtimeHealthJson(), "{}");
    EXPECT_EQ(lastEventText(*controller), "\"kind\":\"created\"}");
    EXPECT_EQ(controller->getParameterCount(), 11);
    controller->terminate();
}

TEST(ControllerOrder, InitializeAndTerminateTwice) {
    TestHost host(u"Test Host");
    IPtr<VeltoController> controller = owned(new VeltoController);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->initialize(&host), kResultFalse);
    EXPECT_EQ(controller->initialize(nullptr), kResultFalse);
    EXPECT_EQ(controller->getParameterCount(), 11);

    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(lastEventText(*controller), "\"kind\":\"destroyed\"}");
    const std::uint32_t events = controller->lifecycleLog().count();
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(controller->lifecycleLog().count(), events);
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->setParamNormalized(kProgramChangeParamId, 0.5), kResultFalse);
    controller->applyFactoryPreset(3);

    // A terminated controller may be initialized again.
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 11);
    EXPECT_EQ(controller->getProgramListCount(), 1);
    EXPECT_EQ(controller->getUnitCount(), 1);
    controller->terminate();
}

TEST(ControllerOrder, TerminateWithoutInitialize) {
    IPtr<VeltoController> controller = owned(new VeltoController);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(controller->lifecycleLog().count(), 0u);
}

TEST(ControllerOrder, CreatedThroughTheFactoryFunction) {
    FUnknown* object = VeltoController::createInstance(nullptr);
    ASSERT_NE(object, nullptr);
    for (const char* iid : {IEditController::iid.toTUID(), IUnitInfo::iid.toTUID(), IConnectionPoint::iid.toTUID(),
                            IPluginBase::iid.toTUID()}) {
        void* interface = nullptr;
        EXPECT_EQ(object->queryInterface(iid, &interface), kResultOk);
        if (interface != nullptr) static_cast<FUnknown*>(interface)->release();
    }
    {
        FUnknownPtr<IEditController> controller(object);
        EXPECT_EQ(controller->createView("editor"), nullptr);
        const VeltoController* concrete = FCast<VeltoController>(object);
        ASSERT_NE(concrete, nullptr);
        EXPECT_STREQ(concrete->isA(), "VeltoController");
    }
    EXPECT_EQ(object->release(), 0u);
}

}  // namespace
}  // namespace velto::test
