// A controller with one parameter that follows the processor's state and
// acknowledges the processor's greeting.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace velto::probe {

class ProbeController : public Steinberg::Vst::EditController
{
public:
	static Steinberg::FUnknown* createInstance (void* context);

	Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
	Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;
	Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
	Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
	Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
};

} // namespace velto::probe
