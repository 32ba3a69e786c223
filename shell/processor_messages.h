// The processor's side of its channel to the controller: every message carries
// its payload as one binary attribute "json", the bytes without a terminating
// zero, whatever they hold.
#pragma once

#include "public.sdk/source/vst/vstcomponentbase.h"

#include <cstddef>

namespace velto {

inline constexpr const char* kRuntimeDiagnosticsMessageId = "velto.runtimeDiagnostics";
inline constexpr const char* kHostFactsMessageId = "velto.diag.hostFacts";
inline constexpr const char* kJsonAttribute = "json";

// Sends `size` bytes as the "json" attribute of a message named `id`. Reports
// are best effort: without a host message factory, a peer, or memory for the
// message, the answer is kResultFalse and nothing is thrown.
Steinberg::tresult sendJsonMessage(const Steinberg::Vst::ComponentBase& sender, const char* id, const void* bytes,
                                   std::size_t size);

}  // namespace velto
