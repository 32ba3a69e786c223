#include "controller/velto_controller.h"

#include <cmath>
#include <cstring>
#include <new>

#include "controller/ascii_text.h"
#include "controller/editor_factory.h"
#include "controller/host_identity.h"
#include "controller/velto_parameter.h"
#include "formats/fixed_text.h"
#include "params/factory_presets.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr UnitID kRootUnitParent = -1;

}  // namespace

VeltoController::VeltoController() = default;

// A host that releases the controller without terminating it must not leave a
// timer behind that calls into freed memory.
VeltoController::~VeltoController() { stopCadenceClock(); }

FUnknown* VeltoController::createInstance(void* /*context*/) {
    try {
        return static_cast<IEditController*>(new VeltoController);
    } catch (...) {
        // An exception must never unwind into the host; no instance is the answer.
        return nullptr;
    }
}

tresult PLUGIN_API VeltoController::initialize(FUnknown* context) {
    // A second initialize would register every parameter twice.
    if (initialized) return kResultFalse;
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk) return result;
    initialized = true;

    captureHostIdentity(context);
    addParameters();
    addFactoryProgramList();
    refreshPresetState();

    lifecycle.record(DiagnosticLifecycleKind::kCreated);
    publishLastLifecycle();
    startCadenceClock();
    return result;
}

tresult PLUGIN_API VeltoController::terminate() {
    // Only a controller that was initialized is destroyed; a repeated
    // terminate must not log a second "destroyed".
    if (initialized) {
        lifecycle.record(DiagnosticLifecycleKind::kDestroyed);
        publishLastLifecycle();
        initialized = false;
    }
    stopCadenceClock();
    deferredHostCalls.clear();
    return EditControllerEx1::terminate();
}

void VeltoController::addParameters() {
    for (const velto_param_desc& row : VELTO_PARAMS) parameters.addParameter(new VeltoParameter(row));
}

void VeltoController::addFactoryProgramList() {
    String128 name{};
    asciiToUtf16("Root", name);
    addUnit(new Unit(name, kRootUnitId, kRootUnitParent, kFactoryProgramListId));

    asciiToUtf16("Factory Presets", name);
    auto* list = new ProgramList(name, kFactoryProgramListId, kRootUnitId);
    for (const velto_factory_preset& preset : VELTO_FACTORY_PRESETS) {
        asciiToUtf16(preset.name, name);
        list->addProgram(name);
    }
    addProgramList(list);

    // Choosing a program is the host's action, never a point of automation.
    Parameter* programChange = list->getParameter();
    programChange->getInfo().flags &= ~ParameterInfo::kCanAutomate;
    parameters.addParameter(programChange);
}

tresult PLUGIN_API VeltoController::setParamNormalized(ParamID id, ParamValue value) {
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (result != kResultOk) return result;

    if (id == kProgramChangeParamId) {
        // Eight programs over 0..1, ties rounded away from zero; anything
        // outside the first seven steps, a NaN included, selects the last.
        constexpr std::int32_t kLastPreset = static_cast<std::int32_t>(kFactoryPresetCount) - 1;
        const double step = std::round(value * kLastPreset);
        const bool belowLast = step >= 0.0 && step < kLastPreset;
        // Some hosts hold a lock of their own while they call this and take it
        // again when asked to restart (Ardour 7 freezes). The preset's values
        // change here at once; the calls into the host follow, in the same
        // order, on the next tick of the host's run loop where it lends one.
        // Without a run loop the edits go out now and the restart is left out:
        // the edits have already given the host every value that changed.
        const bool hostRunLoop = veltoCadenceClockIsLive(cadenceClock);
        deferringHostCalls = hostRunLoop;
        applyFactoryPreset(belowLast ? static_cast<std::int32_t>(step) : kLastPreset);
        if (hostRunLoop) restartComponent(kParamValuesChanged);
        deferringHostCalls = false;
        hostHoldsPresetValues = true;
    } else if (static_cast<std::int32_t>(id) == echoParamId && value == echoValue) {
        echoParamId = -1;
    } else {
        sendParamChanged(id, value);
    }
    return result;
}

IPlugView* PLUGIN_API VeltoController::createView(FIDString name) {
    const EditorViewFactory factory = editorViewFactory();
    if (factory == nullptr || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0) return nullptr;
    return factory(*this);
}

void VeltoController::captureHostIdentity(FUnknown* context) {
    FUnknownPtr<IHostApplication> host(context);
    if (host) {
        String128 name{};
        if (host->getName(name) == kResultOk) {
            copyFixedTextCut(facts.hostName, utf16ToAscii(name, sizeof facts.hostName - 1).c_str());
        }
    }
    facts.validatorHost = static_cast<std::uint8_t>(classifyValidatorHost(fixedText(facts.hostName)));
}

void VeltoController::restartComponent(int32 flags) { callHost({HostCall::kRestart, 0, static_cast<double>(flags)}); }

void VeltoController::callHost(const HostCall& call) {
    if (deferringHostCalls) {
        try {
            deferredHostCalls.push_back(call);
            return;
        } catch (const std::bad_alloc&) {
            // No room to keep it: the call goes out now rather than never.
        }
    }
    switch (call.kind) {
        case HostCall::kBeginEdit: beginEdit(call.id); break;
        case HostCall::kPerformEdit: performEdit(call.id, call.value); break;
        case HostCall::kEndEdit: endEdit(call.id); break;
        case HostCall::kRestart:
            if (componentHandler != nullptr) componentHandler->restartComponent(static_cast<int32>(call.value));
            break;
    }
}

void VeltoController::flushDeferredHostCalls() {
    if (deferredHostCalls.empty()) return;
    // A call may bring the host back with another program change, which
    // queues afresh.
    const std::vector<HostCall> calls = std::move(deferredHostCalls);
    deferredHostCalls.clear();
    for (const HostCall& call : calls) callHost(call);
}

tresult PLUGIN_API VeltoController::setComponentHandler(IComponentHandler* handler) {
    const tresult result = EditControllerEx1::setComponentHandler(handler);
    // Some hosts lend their run loop through the component handler rather
    // than the application context.
    if (result == kResultOk && initialized && !veltoCadenceClockIsLive(cadenceClock) && handler != nullptr)
        restartCadenceClockWith(handler);
    return result;
}

}  // namespace velto
