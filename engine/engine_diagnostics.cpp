// The engine's two diagnostic channels: the store of full records (main thread)
// and the realtime ring of compact records (audio thread), joined by the drain.
#include <cstdio>

#include "diagnostics_store.h"
#include "formats/state_chunk.h"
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

void KernelEngine::recordBankRecallFailure(BankRecallOutcome outcome, const char* bankId) {
    DiagnosticCode code;
    const char* message;
    switch (outcome) {
        case kBankRecallMissing:
            code = DiagnosticCode::kBankMissing;
            message =
                "state recall named a bank this build does not contain; parameters kept, output silent, no bank "
                "substituted";
            break;
        case kBankRecallHashMismatch:
            code = DiagnosticCode::kBankHashMismatch;
            message =
                "state recall named a bank whose manifest hash differs from the one compiled in; parameters kept, "
                "output silent";
            break;
        default: return;
    }
    // This build contains no banks, hence "banks":0.
    char detail[kRuntimeDiagnosticDetailSize];
    std::snprintf(detail, sizeof detail, "{\"bank\":\"%s\",\"banks\":%u}", bankId != nullptr ? bankId : "", 0u);
    recordDiagnostic(static_cast<unsigned>(code), static_cast<std::uint8_t>(DiagnosticSeverity::kError),
                     static_cast<std::uint8_t>(DiagnosticPhase::kState), message, detail);
}

BankRecallOutcome KernelEngine::recallSampleBank(const StateChunk& chunk) {
    if (!chunk.bank.present || chunk.bank.id[0] == '\0') return kBankRecallNone;
    recordBankRecallFailure(kBankRecallMissing, chunk.bank.id);
    return kBankRecallMissing;
}

}  // namespace velto
