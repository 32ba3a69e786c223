// A controller with one parameter that follows the processor's state,
// acknowledges the processor's greeting and, when the host offers a run loop,
// sends the processor a tick from a timer.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

#include "pluginterfaces/gui/iplugview.h"

namespace velto::probe {

class ProbeController : public Steinberg::Vst::EditController {
public:
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> ticker;
};

}  // namespace velto::probe
