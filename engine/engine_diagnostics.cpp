// The engine's two diagnostic channels: the store of full records (main thread)
// and the realtime ring of compact records (audio thread), joined by the drain.
#include "diagnostics_store.h"
#include "kernel_engine.h"

namespace velto {

namespace {
constexpr const char* kRealtimeDetail = "audio callback";
}

void KernelEngine::recordDiagnostic(unsigned code, std::uint8_t severity, std::uint8_t phase, const char* message,
                                    const char* detail) {
  appendRuntimeDiagnostic(diagnostics_, code, severity, phase, message, detail);
}

void KernelEngine::recordRealtimeDiagnostic(unsigned code, std::uint8_t severity, std::uint8_t phase) {
  realtime_.record(code, severity, phase);
}

void KernelEngine::drainRuntimeDiagnostics() {
  const std::uint32_t dropped = realtime_.drain([this](const RealtimeDiagnosticEntry& entry) {
    appendRuntimeDiagnostic(diagnostics_, entry.code, entry.severity, entry.phase,
                            realtimeDiagnosticMessage(entry.code), kRealtimeDetail);
  });
  if (dropped != 0) appendRealtimeOverflow(diagnostics_, dropped);
}

} // namespace velto
