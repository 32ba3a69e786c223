// The engine's bounded store of full diagnostic records. It only grows: once it
// holds its 32 records every further record is counted as dropped, so the first
// failures of a session stay readable.
#pragma once

#include <cstdint>

#include "diagnostics/runtime_diagnostic.h"

namespace velto {

// Appends one record; texts are cut to their fields and a null text is empty.
// Every call consumes a sequence number, also one that is dropped.
void appendRuntimeDiagnostic(velto_runtime_diagnostic_ring& store, std::uint32_t code, std::uint8_t severity,
                             std::uint8_t phase, const char* message, const char* detail);

// The message stored for a compact record from the audio thread.
const char* realtimeDiagnosticMessage(std::uint32_t code);

// Appends the record that reports `dropped` audio-thread records lost to a full
// realtime ring.
void appendRealtimeOverflow(velto_runtime_diagnostic_ring& store, std::uint32_t dropped);

}  // namespace velto
