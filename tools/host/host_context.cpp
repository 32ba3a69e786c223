#include "host_context.h"

#include "host_message.h"

#include "base/source/fstring.h"

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

HostContext::HostContext(std::string name, RunLoop* runLoop) : hostName(std::move(name)), runLoop(runLoop) {}

tresult PLUGIN_API HostContext::getName(String128 name) {
    String text(hostName.c_str(), kCP_Utf8);
    text.copyTo16(name, 0, 127);
    return kResultTrue;
}

tresult PLUGIN_API HostContext::createInstance(TUID cid, TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    const FUID classId = FUID::fromTUID(cid);
    const FUID interfaceId = FUID::fromTUID(iid);
    if (classId == IMessage::iid && interfaceId == IMessage::iid)
        *obj = static_cast<IMessage*>(new Message);
    else if (classId == IAttributeList::iid && interfaceId == IAttributeList::iid)
        *obj = static_cast<IAttributeList*>(new AttributeList);
    return *obj != nullptr ? kResultOk : kResultFalse;
}

// The base class asks its interface-support object with the wrong id, so a
// plug-in could never reach it; this asks with the id the plug-in gave.
tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IHostApplication)
    QUERY_INTERFACE(iid, obj, IHostApplication::iid, IHostApplication)
    if (runLoop != nullptr && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return runLoop->queryInterface(iid, obj);
    if (mPlugInterfaceSupport && mPlugInterfaceSupport->queryInterface(iid, obj) == kResultOk) return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

ComponentHandler::ComponentHandler() { pending.reserve(kPendingCapacity); }

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID id) {
    std::lock_guard<std::mutex> lock(mutex);
    history.push_back({EditKind::begin, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
    std::lock_guard<std::mutex> lock(mutex);
    history.push_back({EditKind::perform, id, valueNormalized});
    for (PendingValue& value : pending) {
        if (value.id == id) {
            value.value = valueNormalized;
            return kResultOk;
        }
    }
    if (pending.size() == kPendingCapacity) return kOutOfMemory;
    pending.push_back({id, valueNormalized});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID id) {
    std::lock_guard<std::mutex> lock(mutex);
    history.push_back({EditKind::end, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
    std::lock_guard<std::mutex> lock(mutex);
    history.push_back({EditKind::restart, 0, static_cast<double>(flags)});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ComponentHandler::addRef() { return ++refCount; }

uint32 PLUGIN_API ComponentHandler::release() {
    const uint32 remaining = --refCount;
    if (remaining == 0) delete this;
    return remaining;
}

std::vector<EditRecord> ComponentHandler::records() const {
    std::lock_guard<std::mutex> lock(mutex);
    return history;
}

void ComponentHandler::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex);
    history.clear();
}

void ComponentHandler::takePending(std::vector<PendingValue>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (const PendingValue& value : pending) {
        if (out.size() == out.capacity()) break;
        out.push_back(value);
    }
    pending.clear();
}

}  // namespace velto::host
