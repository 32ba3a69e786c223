// The reference counting and interface lookup every object handed to the
// host's run loop needs. The run loop holds its own reference and may keep it
// after we let go, so the object frees itself on its last release.
#pragma once

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace velto {

template <typename Interface>
class RunLoopHandler : public Interface {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Interface)
        QUERY_INTERFACE(iid, obj, Interface::iid, Interface)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 remaining = --references;
        if (remaining == 0) delete this;
        return remaining;
    }

protected:
    virtual ~RunLoopHandler() = default;

private:
    std::atomic<Steinberg::uint32> references{1};
};

}  // namespace velto
