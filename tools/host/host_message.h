// The messages and attribute lists the host creates for a plug-in (through the
// application context) to send between its processor and controller. Attributes
// are typed: reading one with the wrong type answers false, and every value is a
// copy owned by the list.
#pragma once

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <map>
#include <string>
#include <variant>

namespace velto::host {

class AttributeList final : public Steinberg::Vst::IAttributeList {
public:
    AttributeList() = default;

    Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) override;
    Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) override;
    // Copies at most sizeInBytes bytes, always NUL-terminated when any fit.
    Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
    // The data stays valid until the attribute is replaced or the list is released.
    // A zero-byte binary is present like any other, with a valid (non-null) pointer.
    Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    ~AttributeList() = default;

    // Binaries are kept as byte strings, whose data pointer is never null.
    using Value = std::variant<Steinberg::int64, double, std::u16string, std::string>;
    template <typename T>
    const T* find(AttrID id) const;

    std::map<std::string, Value> values;
    std::atomic<Steinberg::uint32> refCount{1};
};

class Message final : public Steinberg::Vst::IMessage {
public:
    Message();

    Steinberg::FIDString PLUGIN_API getMessageID() override { return id.c_str(); }
    void PLUGIN_API setMessageID(Steinberg::FIDString messageId) override;
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    ~Message();

    std::string id;
    AttributeList* attributes;
    std::atomic<Steinberg::uint32> refCount{1};
};

}  // namespace velto::host
