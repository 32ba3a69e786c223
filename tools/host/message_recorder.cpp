#include "message_recorder.h"

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API MessageRecorder::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    RecordedMessage record;
    const char* id = message->getMessageID();
    record.id = id != nullptr ? id : "";
    if (IAttributeList* attributes = message->getAttributes()) {
        const void* data = nullptr;
        uint32 size = 0;
        if (attributes->getBinary("json", data, size) == kResultOk)
            record.json = size > 0 ? std::string(static_cast<const char*>(data), size) : std::string();
        int64 reset = 0;
        if (attributes->getInt("reset", reset) == kResultOk) record.reset = reset;
    }
    messages.push_back(std::move(record));
    return kResultOk;
}

tresult PLUGIN_API MessageRecorder::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IConnectionPoint)
    QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
    *obj = nullptr;
    return kNoInterface;
}

std::vector<RecordedMessage> MessageRecorder::named(const std::string& id) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& message : messages)
        if (message.id == id) found.push_back(message);
    return found;
}

}  // namespace velto::host
