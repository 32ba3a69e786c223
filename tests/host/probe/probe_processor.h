// A small processor for exercising the host: its left channel carries the
// velocity of the sounding note, its right channel the value of parameter 0, each
// changing at the event's frame; it greets the controller when switched on and
// answers its acknowledgement.
#pragma once

#include "shell/sdk/audio_effect.h"

namespace velto::probe {

inline constexpr const char* kActivatedMessage = "probe.activated";
inline constexpr const char* kAckMessage = "probe.ack";
inline constexpr const char* kTickMessage = "probe.tick";
inline constexpr Steinberg::uint64 kTickMilliseconds = 5;
inline constexpr double kInitialLevel = 0.75;

class ProbeProcessor : public Steinberg::Vst::AudioEffect {
public:
    ProbeProcessor();
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

private:
    float gate = 0.0f;
    double level = kInitialLevel;
    int acknowledgements = 0;
};

}  // namespace velto::probe
