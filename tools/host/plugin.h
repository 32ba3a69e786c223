// One plug-in instance driven as a Linux VST3 host drives it: the module is
// loaded, the processor and its controller are created from the factory's class
// records, initialised with a host context, connected through message relays and
// given the processor's state; configure sets the buses, the process setup and
// switches processing on; process renders blocks with note and parameter events;
// the run loop serves the plug-in's timers and descriptors while it is pumped;
// destruction tears everything down in order and leaves the module.
//
// The raw interfaces stay reachable so that tests can drive unusual call orders.
#pragma once

#include "component_state.h"
#include "host_context.h"
#include "message_relay.h"
#include "module.h"
#include "process_buffers.h"
#include "run_loop.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velto::host {

struct NoteEvent {
    int32_t sampleOffset = 0;
    bool on = true;  // note-on, or note-off when false
    int16_t pitch = 60;
    float velocity = 1.0f;
    int16_t channel = 0;
    int32_t busIndex = 0;
    int32_t noteId = -1;
};

struct ParamPoint {
    uint32_t id = 0;
    int32_t sampleOffset = 0;
    double normalized = 0.0;
};

struct LoadOptions {
    std::string hostName = "Velto Test Host";
    // Capacities of one block's event list and parameter changes.
    int maxEvents = 2048;
    int maxParameters = 64;
    int maxPointsPerParameter = 64;
    // Whether the host context offers the run loop (hosts that have none exist).
    bool offerRunLoop = true;
};

class Plugin {
public:
    static std::unique_ptr<Plugin> load(const std::string& bundlePath, std::string& error,
                                        const LoadOptions& options = {});
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Stereo output, no input; then process setup, activation and processing on.
    // A configured plug-in is first switched off. False with `error` when the
    // process setup or the activation is refused.
    bool configure(double sampleRate, int32_t maxBlock, std::string& error,
                   Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    // Processing off and deactivation, as before a reconfiguration.
    void deactivate();

    // Renders `frames` frames (0 is a parameter flush) into the two channels, with
    // the given events and the values the controller performed since the last
    // block (at offset 0, before `params`). Answers the processor's result, or
    // kInvalidArgument when not configured, `frames` exceeds the block size or an
    // event does not fit.
    Steinberg::tresult process(int32_t frames, std::span<const NoteEvent> notes, std::span<const ParamPoint> params,
                               float* outLeft, float* outRight);
    // The silence flags the processor reported for the output bus of the last block.
    uint64_t lastSilenceFlags() const { return outputBus.silenceFlags; }

    // The processor's state saved and handed to the controller, as hosts do after
    // loading and when they restore a project.
    bool saveState(ComponentStates& states, std::string& error);
    bool restoreState(const ComponentStates& states, std::string& error);

    // Called for every message either side sends, before it is delivered.
    void setMessageObserver(MessageObserver observer) { messageObserver = std::move(observer); }

    Steinberg::Vst::IComponent* component() const { return componentPtr; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processorPtr; }
    Steinberg::Vst::IEditController* controller() const { return controllerPtr; }
    ComponentHandler& componentHandler() const { return *handler; }
    HostContext& hostContext() const { return *context; }
    // Callbacks the plug-in registered run only while this is pumped.
    RunLoop& runLoop() const { return *loop; }
    Steinberg::Vst::ProcessContext& processContext() { return transport; }
    Module& module() const { return *loadedModule; }
    bool isActive() const { return active; }

private:
    explicit Plugin(const LoadOptions& options);
    bool createInstances(std::string& error);
    bool initializeAndConnect(std::string& error);
    bool fillEvents(std::span<const NoteEvent> notes, std::span<const ParamPoint> params);
    void tearDown();

    LoadOptions options;
    std::unique_ptr<Module> loadedModule;
    std::unique_ptr<RunLoop> loop;
    std::unique_ptr<HostContext> context;
    ComponentHandler* handler = nullptr;
    MessageObserver messageObserver;
    MessageRelay* relayToController = nullptr;
    MessageRelay* relayToProcessor = nullptr;

    Steinberg::Vst::IComponent* componentPtr = nullptr;
    Steinberg::Vst::IAudioProcessor* processorPtr = nullptr;
    Steinberg::Vst::IEditController* controllerPtr = nullptr;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    bool connected = false;

    bool configured = false;
    bool active = false;
    bool processing = false;
    Steinberg::Vst::ProcessSetup setup{};
    Steinberg::Vst::ProcessContext transport{};
    EventList events;
    ParameterChanges inputChanges;
    ParameterChanges outputChanges;
    std::vector<ComponentHandler::PendingValue> pendingValues;
    std::vector<std::vector<float>> extraChannels;
    std::vector<float*> channelPointers;
    Steinberg::Vst::AudioBusBuffers outputBus{};
};

}  // namespace velto::host
