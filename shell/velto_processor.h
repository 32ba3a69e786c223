// The plug-in's audio processor component. It owns one KernelEngine: on the
// host's audio thread it turns the block's parameter changes and note events
// into engine events and lets the engine render the stereo output; on the main
// thread it answers the bus, setup and activation calls and reports its
// configuration (host facts) and failures (runtime health) to the controller.
//
// It has no audio input, reads no transport and produces no output events.
#pragma once

#include "diagnostics/host_facts.h"
#include "engine/kernel_engine.h"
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

    KernelEngine engine;
    HostFacts facts;
};

}  // namespace velto
