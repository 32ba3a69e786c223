// A small host for driving the controller directly: an application context
// (name, the test host's messages, optionally a run loop), a peer that records
// what the controller sends to the processor, and helpers to build processor
// messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controller/velto_controller.h"
#include "diagnostics/lifecycle_log.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "tools/host/host_context.h"
#include "tools/host/message_recorder.h"

namespace velto::test {

// A processor message as the controller would receive it; without a "json"
// attribute when `json` holds no value.
Steinberg::IPtr<Steinberg::Vst::IMessage> processorMessage(const char* id, std::optional<std::string> json);

// Records the timers a plug-in registers and fires them on request.
class TestRunLoop final : public Steinberg::Linux::IRunLoop {
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*, int) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    void fire();

    struct Timer {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        Steinberg::Linux::TimerInterval milliseconds;
    };
    std::vector<Timer> timers;
    bool refuseTimers = false;
};

// The application context. Lives on the stack of a test, longer than the
// controller it is handed to.
class TestHost final : public Steinberg::Vst::IHostApplication {
public:
    explicit TestHost(std::u16string name, bool offerRunLoop = false)
        : name(std::move(name)), offerRunLoop(offerRunLoop) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 out) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::u16string name;
    bool offerRunLoop;
    bool nameFails = false;
    TestRunLoop runLoop;
    int messagesAllocated = 0;
};

// An initialized controller connected to a recording peer and a recording
// component handler, with a page sink that keeps every text.
struct ControllerRig {
    explicit ControllerRig(std::u16string hostName = u"Test Host", bool offerRunLoop = false);
    ~ControllerRig();

    void attachPage();

    TestHost host;
    velto::host::MessageRecorder peer;
    std::vector<std::string> page;
    Steinberg::IPtr<velto::host::ComponentHandler> handler;
    Steinberg::IPtr<VeltoController> controller;
};

// The newest lifecycle event from "kind" onwards, e.g.
// "kind":"presetLoaded","detail":{"id":"factory-1",...}} (sequence and time left out).
std::string lastEventText(const VeltoController& controller);

}  // namespace velto::test
