#include "controller_test_host.h"

#include <cstring>

#include "diagnostics/lifecycle_json.h"

namespace velto::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API TestAttributeList::setInt(AttrID id, int64 value) {
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::getInt(AttrID id, int64& value) {
    auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<int64>(it->second)) return kResultFalse;
    value = std::get<int64>(it->second);
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::setFloat(AttrID id, double value) {
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::getFloat(AttrID id, double& value) {
    auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<double>(it->second)) return kResultFalse;
    value = std::get<double>(it->second);
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::setString(AttrID id, const TChar* text) {
    values[id] = std::u16string(text != nullptr ? text : u"");
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::getString(AttrID id, TChar* text, uint32 sizeInBytes) {
    auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::u16string>(it->second) || sizeInBytes < sizeof(TChar)) {
        return kResultFalse;
    }
    const std::u16string& value = std::get<std::u16string>(it->second);
    const std::size_t units = std::min<std::size_t>(value.size(), sizeInBytes / sizeof(TChar) - 1);
    std::memcpy(text, value.data(), units * sizeof(TChar));
    text[units] = 0;
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    values[id] = std::string(static_cast<const char*>(data), sizeInBytes);
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return kResultFalse;
    const std::string& bytes = std::get<std::string>(it->second);
    data = bytes.data();
    sizeInBytes = static_cast<uint32>(bytes.size());
    return kResultOk;
}

tresult PLUGIN_API TestAttributeList::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IAttributeList)
    QUERY_INTERFACE(iid, obj, IAttributeList::iid, IAttributeList)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API TestAttributeList::release() {
    const uint32 remaining = --references;
    if (remaining == 0) delete this;
    return remaining;
}

TestMessage::TestMessage() : attributes(owned(new TestAttributeList)) {}

TestMessage::~TestMessage() = default;

void PLUGIN_API TestMessage::setMessageID(FIDString newId) {
    hasId = newId != nullptr;
    id = hasId ? newId : "";
}

tresult PLUGIN_API TestMessage::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IMessage)
    QUERY_INTERFACE(iid, obj, IMessage::iid, IMessage)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API TestMessage::release() {
    const uint32 remaining = --references;
    if (remaining == 0) delete this;
    return remaining;
}

IPtr<IMessage> processorMessage(const char* id, std::optional<std::string> json) {
    IPtr<IMessage> message = owned(static_cast<IMessage*>(new TestMessage));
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
        *obj = static_cast<IMessage*>(new TestMessage);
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

tresult PLUGIN_API RecordingPeer::notify(IMessage* message) {
    SentMessage record;
    record.id = message->getMessageID() != nullptr ? message->getMessageID() : "";
    if (IAttributeList* attributes = message->getAttributes()) {
        const void* data = nullptr;
        uint32 size = 0;
        if (attributes->getBinary("json", data, size) == kResultOk) {
            record.json = std::string(static_cast<const char*>(data), size);
        }
        int64 reset = 0;
        if (attributes->getInt("reset", reset) == kResultOk) record.reset = reset;
    }
    sent.push_back(std::move(record));
    return kResultOk;
}

tresult PLUGIN_API RecordingPeer::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IConnectionPoint)
    QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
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
