// The plug-in's audio processor component. It owns one KernelEngine: on the
// host's audio thread it turns the block's parameter changes and note events
// into engine events and lets the engine render the stereo output; on the main
// thread it answers the bus, setup and activation calls and reports its
// configuration (host facts) and failures (runtime health) to the controller.
//
// It has no audio input, reads no transport and produces no output events.
//
// The component state is the plug-in state document; the controller reaches
// the processor only through connection-point messages (notify).
#pragma once

#include <string>

#include "diagnostics/host_facts.h"
#include "engine/kernel_engine.h"
#include "formats/cc_map.h"
#include "formats/sampler_pad_overrides.h"
#include "formats/state_chunk.h"
#include "shell/sdk/audio_effect.h"

namespace velto {

class VeltoProcessor : public Steinberg::Vst::AudioEffect {
public:
    VeltoProcessor();

    // The factory's create function: a new processor holding one reference, or
    // null when none can be made. Never throws into the host.
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;

    // The component state and the controller's messages (main thread).
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    const HostFacts& hostFacts() const { return facts; }
    const KernelEngine& kernelEngine() const { return engine; }

    OBJ_METHODS(VeltoProcessor, AudioEffect)

protected:
    // Rebuilds the host facts from the current setup and buses and sends them.
    void refreshHostFacts();
    // Moves the engine's realtime diagnostics into its store and sends the
    // health report; `failed` when the processor could not be made ready.
    void sendRuntimeDiagnostics(bool failed);

private:
    // The engine's setup with the stored process setup; false also when it
    // could not get the memory it needs.
    bool setupEngine();
    Steinberg::tresult flushParameters(Steinberg::Vst::ProcessData& data);

    std::string writeState() const;
    void applyState(const StateChunk& chunk);

    // Messages from the controller; false for an id that is not one of them.
    bool handleControllerMessage(Steinberg::Vst::IMessage& message, const char* id, Steinberg::tresult& result);
    void adoptCcMapMessage(Steinberg::Vst::IMessage& message);
    void adoptPadOverridesMessage(Steinberg::Vst::IMessage& message);
    void answerRuntimeBankRequest(Steinberg::Vst::IMessage& message);

    // Runtime banks: loaded on the controller's request or recalled from a
    // restored state, and offered to the engine. A failed load is recorded on
    // the engine and reported to the controller with the health report.
    std::string loadRuntimeBankFromPath(const std::string& locator, const std::string& source,
                                        const std::string& instrument);
    void recallBank(const StateChunk& chunk);
    void publishPadOverrides(SamplerPadOverrides overrides);

    KernelEngine engine;
    HostFacts facts;

    // Main thread only: what the controller sent or a state restored.
    CcMap ccMap;
    bool hasCcMap = false;
    std::string bankSource;   // of the runtime bank the engine took; empty when none
    std::string bankLocator;  // as the request or the state named it
    // A restored reference to a bank the engine could not take. It is written
    // back while present, so saving a project does not lose the bank it names.
    BankStateRef bankReference;
    std::string bankPresetId;  // the last preset the controller named
};

}  // namespace velto
