#include "shell/processor_messages.h"

#include <limits>

namespace velto {

using namespace Steinberg;

tresult sendJsonMessage(const Vst::ComponentBase& sender, const char* id, const void* bytes, std::size_t size) {
    if (size > std::numeric_limits<uint32>::max()) return kResultFalse;
    try {
        IPtr<Vst::IMessage> message = owned(sender.allocateMessage());
        if (message == nullptr) return kResultFalse;
        message->setMessageID(id);
        Vst::IAttributeList* attributes = message->getAttributes();
        if (attributes == nullptr ||
            attributes->setBinary(kJsonAttribute, bytes, static_cast<uint32>(size)) != kResultOk)
            return kResultFalse;
        return sender.sendMessage(message);
    } catch (...) {
        // The peer or the host's message objects ran out of memory; the report
        // is lost, the processor goes on.
        return kResultFalse;
    }
}

}  // namespace velto
