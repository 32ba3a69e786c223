#include "message_relay.h"

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

MessageRelay::MessageRelay(MessageDirection direction, IConnectionPoint* destination, const MessageObserver* observer)
    : direction(direction), destination(destination), observer(observer) {
    if (destination != nullptr) destination->addRef();
}

MessageRelay::~MessageRelay() { detach(); }

void MessageRelay::detach() {
    if (destination != nullptr) destination->release();
    destination = nullptr;
}

tresult PLUGIN_API MessageRelay::connect(IConnectionPoint* other) {
    return other != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API MessageRelay::disconnect(IConnectionPoint* other) {
    return other != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API MessageRelay::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (destination == nullptr) return kResultFalse;
    if (observer != nullptr && *observer) (*observer)(direction, message);
    return destination->notify(message);
}

tresult PLUGIN_API MessageRelay::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IConnectionPoint)
    QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API MessageRelay::addRef() { return ++refCount; }

uint32 PLUGIN_API MessageRelay::release() {
    const uint32 remaining = --refCount;
    if (remaining == 0) delete this;
    return remaining;
}

}  // namespace velto::host
