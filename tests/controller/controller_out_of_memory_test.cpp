// The controller's host entry points when the process is out of memory. This binary
// replaces the global allocation functions so that one allocation can be made
// to fail on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "controller/velto_controller.h"
#include "tools/host/host_message.h"

namespace {

bool failNextAllocation = false;

}  // namespace

void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace velto {
namespace {

TEST(ControllerOutOfMemory, CreateAnswersNoInstanceRatherThanAnException) {
    Steinberg::FUnknown* object = nullptr;
    failNextAllocation = true;
    EXPECT_NO_THROW(object = VeltoController::createInstance(nullptr));
    failNextAllocation = false;
    EXPECT_EQ(object, nullptr);

    object = VeltoController::createInstance(nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->release(), 0u);
}

TEST(ControllerOutOfMemory, ReportThatCannotBeKeptIsDroppedRatherThanThrown) {
    Steinberg::IPtr<VeltoController> controller = Steinberg::owned(new VeltoController);
    Steinberg::IPtr<Steinberg::Vst::IMessage> message = Steinberg::owned(new host::Message);
    message->setMessageID("velto.runtimeDiagnostics");
    const std::string report(1000, 'r');
    message->getAttributes()->setBinary("json", report.data(), static_cast<Steinberg::uint32>(report.size()));

    Steinberg::tresult result = Steinberg::kInternalError;
    failNextAllocation = true;
    EXPECT_NO_THROW(result = controller->notify(message));
    failNextAllocation = false;
    EXPECT_EQ(result, Steinberg::kResultOk);
    EXPECT_EQ(controller->runtimeHealthJson(), "");

    EXPECT_EQ(controller->notify(message), Steinberg::kResultOk);
    EXPECT_EQ(controller->runtimeHealthJson(), report);
}

TEST(ControllerOutOfMemory, PageMessageIsDroppedRatherThanThrown) {
    Steinberg::IPtr<VeltoController> controller = Steinberg::owned(new VeltoController);
    std::string delivered;
    controller->setBridgeSink([&delivered](const std::string& text) { delivered = text; });
    const std::string ready = R"({"type":"velto.ready"})";

    failNextAllocation = true;
    EXPECT_NO_THROW(controller->handleBridgeMessage(ready.data(), ready.size()));
    failNextAllocation = false;
    EXPECT_EQ(delivered, "");

    controller->handleBridgeMessage(ready.data(), ready.size());
    EXPECT_NE(delivered.find("velto.hello"), std::string::npos) << "the next message is served";
}

}  // namespace
}  // namespace velto
