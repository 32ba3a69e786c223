#include "diagnostics_store.h"

#include <cstdio>

#include "formats/fixed_text.h"

namespace velto {

namespace {
bool isErrorSeverity(std::uint8_t severity) {
    return severity == static_cast<std::uint8_t>(DiagnosticSeverity::kError) ||
           severity == static_cast<std::uint8_t>(DiagnosticSeverity::kFatal);
}
}  // namespace

void appendRuntimeDiagnostic(velto_runtime_diagnostic_ring& store, std::uint32_t code, std::uint8_t severity,
                             std::uint8_t phase, const char* message, const char* detail) {
    const std::uint32_t sequence = store.nextSequence++;
    if (store.count >= kRuntimeDiagnosticCapacity) {
        ++store.dropped;
        return;
    }
    velto_runtime_diagnostic& record = store.records[store.count++];
    record.sequence = sequence;
    record.code = code;
    record.severity = severity;
    record.phase = phase;
    record.reserved[0] = 0;
    record.reserved[1] = 0;
    copyFixedTextCut(record.message, message);
    copyFixedTextCut(record.detail, detail);
    if (isErrorSeverity(severity) && store.firstErrorSequence == 0) store.firstErrorSequence = sequence;
}

const char* realtimeDiagnosticMessage(std::uint32_t code) {
    switch (static_cast<DiagnosticCode>(code)) {
        case DiagnosticCode::kProcessFailed: return "audio process callback failed; output was cleared";
        case DiagnosticCode::kRateAdapterInitFailed: return "sample-rate adapter failed; output was cleared";
        default: return "runtime diagnostic observed on the audio callback";
    }
}

void appendRealtimeOverflow(velto_runtime_diagnostic_ring& store, std::uint32_t dropped) {
    char detail[kRuntimeDiagnosticDetailSize];
    std::snprintf(detail, sizeof detail, "dropped=%u; source=audio callback", dropped);
    appendRuntimeDiagnostic(store, static_cast<std::uint32_t>(DiagnosticCode::kDiagnosticsOverflow),
                            static_cast<std::uint8_t>(DiagnosticSeverity::kWarning),
                            static_cast<std::uint8_t>(DiagnosticPhase::kProcess), "audio diagnostic queue overflowed",
                            detail);
}

}  // namespace velto
