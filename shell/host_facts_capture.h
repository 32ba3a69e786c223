// How the host runs a processor, as a HostFacts record: the stored process
// setup, the reported latency and the audio buses. The processor never learns
// who its host is; the identity fields it carries stay as they were.
#pragma once

#include "diagnostics/host_facts.h"
#include "shell/sdk/audio_effect.h"

namespace velto {

// A fresh record at its defaults with the identity (host name, host version,
// validator kind) of `previous`, the facts of `setup`, `latencySamples`, an
// unreported tail and the audio buses of `component`: inputs, then outputs,
// at most eight in all.
HostFacts captureHostFacts(const HostFacts& previous, const Steinberg::Vst::ProcessSetup& setup,
                           Steinberg::int32 latencySamples, Steinberg::Vst::AudioEffect& component);

}  // namespace velto
