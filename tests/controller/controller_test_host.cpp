#include "controller_test_host.h"

#include <cstring>

#include "diagnostics/lifecycle_json.h"
#include "tools/host/host_message.h"

namespace velto::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

IPtr<IMessage> processorMessage(const char* id, std::optional<std::string> json) {
    IPtr<IMessage> message = owned(static_cast<IMessage*>(new velto::host::Message));
    message->setMessageID(id);
    if (json) message->getAttributes()->setBinary("json", json->data(), static_cast<uint32>(json->size()));
    return message;
}

tresult PLUGIN_API TestRunLoop::registerEventHandler(Linux::IEventHandler*, int) { return kResultFalse; }

tresult PLUGIN_API TestRunLoop::unregisterEventHandler(Linux::IEventHandler*) { return kResultFalse; }

tresult PLUGIN_API TestRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    if (refuseTimers || handler == nullptr) return kResultFalse;
    timers.push_back({handler, milliseconds});
    return kResultOk;
}

tresult PLUGIN_API TestRunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->handler == handler) {
            timers.erase(it);
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult PLUGIN_API TestRunLoop::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IRunLoop)
    QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

void TestRunLoop::fire() {
    const std::vector<Timer> due = timers;
    for (const Timer& timer : due) timer.handler->onTimer();
}

tresult PLUGIN_API TestHost::getName(String128 out) {
    if (nameFails) return kResultFalse;
    const std::size_t units = std::min<std::size_t>(name.size(), 127);
    std::memcpy(out, name.data(), units * sizeof(TChar));
    out[units] = 0;
    return kResultOk;
}

tresult PLUGIN_API TestHost::createInstance(TUID cid, TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(cid, IMessage::iid) && FUnknownPrivate::iidEqual(iid, IMessage::iid)) {
        ++messagesAllocated;
        *obj = static_cast<IMessage*>(new velto::host::Message);
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API TestHost::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IHostApplication)
    QUERY_INTERFACE(iid, obj, IHostApplication::iid, IHostApplication)
    if (offerRunLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        *obj = static_cast<Linux::IRunLoop*>(&runLoop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

ControllerRig::ControllerRig(std::u16string hostName, bool offerRunLoop)
    : host(std::move(hostName), offerRunLoop),
      handler(owned(new velto::host::ComponentHandler)),
      controller(owned(new VeltoController)) {
    controller->initialize(&host);
    controller->setComponentHandler(handler);
    controller->connect(&peer);
}

ControllerRig::~ControllerRig() { controller->terminate(); }

void ControllerRig::attachPage() {
    controller->setBridgeSink([this](const std::string& text) { page.push_back(text); });
}

std::string lastEventText(const VeltoController& controller) {
    const DiagnosticLifecycleLog& log = controller.lifecycleLog();
    if (log.count() == 0) return "";
    std::string json;
    writeDiagnosticLifecycleEventJson(json, log.at(log.count() - 1));
    return json.substr(json.find("\"kind\""));
}

}  // namespace velto::test
