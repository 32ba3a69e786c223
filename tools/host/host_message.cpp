#include "host_message.h"

#include <algorithm>
#include <cstring>

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

template <typename T>
const T* AttributeList::find(AttrID id) const {
    if (id == nullptr) return nullptr;
    const auto it = values.find(id);
    return it != values.end() ? std::get_if<T>(&it->second) : nullptr;
}

tresult PLUGIN_API AttributeList::setInt(AttrID id, int64 value) {
    if (id == nullptr) return kInvalidArgument;
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getInt(AttrID id, int64& value) {
    const int64* stored = find<int64>(id);
    if (stored == nullptr) return kResultFalse;
    value = *stored;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setFloat(AttrID id, double value) {
    if (id == nullptr) return kInvalidArgument;
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getFloat(AttrID id, double& value) {
    const double* stored = find<double>(id);
    if (stored == nullptr) return kResultFalse;
    value = *stored;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setString(AttrID id, const TChar* string) {
    if (id == nullptr || string == nullptr) return kInvalidArgument;
    values[id] = std::u16string(reinterpret_cast<const char16_t*>(string));
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
    const std::u16string* stored = find<std::u16string>(id);
    if (stored == nullptr || string == nullptr) return kResultFalse;
    const size_t capacity = sizeInBytes / sizeof(TChar);
    if (capacity == 0) return kResultFalse;
    const size_t length = std::min(stored->size(), capacity - 1);
    std::memcpy(string, stored->data(), length * sizeof(TChar));
    string[length] = 0;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    if (id == nullptr || (data == nullptr && sizeInBytes > 0)) return kInvalidArgument;
    values[id] = sizeInBytes > 0 ? std::string(static_cast<const char*>(data), sizeInBytes) : std::string();
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    const std::string* stored = find<std::string>(id);
    if (stored == nullptr) {
        data = nullptr;
        sizeInBytes = 0;
        return kResultFalse;
    }
    data = stored->data();
    sizeInBytes = static_cast<uint32>(stored->size());
    return kResultOk;
}

tresult PLUGIN_API AttributeList::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IAttributeList)
    QUERY_INTERFACE(iid, obj, IAttributeList::iid, IAttributeList)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API AttributeList::addRef() { return ++refCount; }

uint32 PLUGIN_API AttributeList::release() {
    const uint32 remaining = --refCount;
    if (remaining == 0) delete this;
    return remaining;
}

Message::Message() : attributes(new AttributeList) {}

Message::~Message() { attributes->release(); }

void PLUGIN_API Message::setMessageID(FIDString messageId) { id = messageId != nullptr ? messageId : ""; }

tresult PLUGIN_API Message::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IMessage)
    QUERY_INTERFACE(iid, obj, IMessage::iid, IMessage)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Message::addRef() { return ++refCount; }

uint32 PLUGIN_API Message::release() {
    const uint32 remaining = --refCount;
    if (remaining == 0) delete this;
    return remaining;
}

}  // namespace velto::host
