// What the host offers the plug-in: the application context handed to
// initialize (name, message and attribute-list creation, supported interfaces,
// the run loop when there is one)
// and the controller's component handler, which records every edit and queues the
// performed values for the processor's next block, as a host does with automation.
#pragma once

#include "run_loop.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace velto::host {

class HostContext final : public Steinberg::Vst::HostApplication {
public:
    // `runLoop` may be null: the context then offers none.
    HostContext(std::string name, RunLoop* runLoop);

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // Creates this host's messages and attribute lists.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    std::string hostName;
    RunLoop* runLoop;
};

enum class EditKind {
    begin,
    perform,
    end,
    restart,
};

struct EditRecord {
    EditKind kind;
    Steinberg::Vst::ParamID id;  // unused for restart
    double value;                // the normalised value of perform, the flags of restart
};

class ComponentHandler final : public Steinberg::Vst::IComponentHandler {
public:
    ComponentHandler();

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // Every call so far, in order.
    std::vector<EditRecord> records() const;
    void clearRecords();

    // Moves the performed values not yet delivered into `out` (cleared first);
    // `out` keeps its capacity, so a reserved vector is filled without allocating.
    struct PendingValue {
        Steinberg::Vst::ParamID id;
        double value;
    };
    void takePending(std::vector<PendingValue>& out);

    static constexpr size_t kPendingCapacity = 256;

private:
    virtual ~ComponentHandler() = default;

    std::atomic<Steinberg::uint32> refCount{1};
    mutable std::mutex mutex;
    std::vector<EditRecord> history;
    std::vector<PendingValue> pending;
};

}  // namespace velto::host
