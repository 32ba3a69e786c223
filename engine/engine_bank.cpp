// The engine's side of sound banks: it refuses every runtime bank (the kernel
// has no sample player), keeps the published pad overrides with their velocity
// sensitivity table, and records failed bank loads.
#include <cstdio>

#include "kernel_engine.h"

namespace velto {

bool KernelEngine::publishRuntimeBank(std::shared_ptr<const StagedBank>) { return false; }

bool KernelEngine::publishSamplerPadOverrides(const SamplerPadOverrides& overrides) {
    if (!padOverrides_.publish(overrides)) return false;
    refreshSamplerPadVelocitySensitivity(padOverrides_.current().get(), runtimeBank_.get());
    return true;
}

// Sensitivities other than 1 would come from the zones of a held runtime bank;
// this engine never holds one.
void KernelEngine::refreshSamplerPadVelocitySensitivity(const SamplerPadOverrides*, const StagedBank*) {
    velocitySensitivity_ = unitVelocitySensitivity();
}

void KernelEngine::recordRuntimeBankFailure(RuntimeBankOutcome outcome, const char* detail, const char* source) {
    if (outcome == kRuntimeBankOk) return;
    const DiagnosticCode code =
        outcome == kRuntimeBankHashMismatch ? DiagnosticCode::kBankHashMismatch : DiagnosticCode::kBankMissing;
    const char* name = runtimeBankOutcomeName(outcome);
    char message[kRuntimeDiagnosticMessageSize];
    std::snprintf(message, sizeof message, "runtime bank load refused (%s): %s", name, detail != nullptr ? detail : "");
    char detailJson[kRuntimeDiagnosticDetailSize];
    std::snprintf(detailJson, sizeof detailJson, "{\"reason\":\"%s\",\"source\":\"%s\"}", name,
                  source != nullptr ? source : "");
    recordDiagnostic(static_cast<unsigned>(code), static_cast<std::uint8_t>(DiagnosticSeverity::kError),
                     static_cast<std::uint8_t>(DiagnosticPhase::kLoad), message, detailJson);
}

}  // namespace velto
