#include "diagnostics/runtime_diagnostic.h"

namespace velto {

namespace {

constexpr const char* kCodeNames[] = {
    "runtime.kernel-create-failed",
    "runtime.rate-adapter-init-failed",
    "runtime.unsupported-processing-configuration",
    "runtime.process-failed",
    "runtime.suspicious-silence",
    "preset.bank-mismatch",
    "preset.processor-apply-failed",
    "state.decode-failed",
    "state.restore-failed",
    "editor.bundle-identity-mismatch",
    "editor.bridge-timeout",
    "install.artifact-stale",
    "install.duplicate-scan-candidate",
    "runtime.invalid-configuration",
    "runtime.engine-unavailable",
    "build.dependency-missing",
    "build.artifact-missing",
    "host.validator-missing",
    "runtime.realtime-violation",
    "runtime.nonfinite-audio",
    "runtime.callback-missing",
    "runtime.event-rejected",
    "runtime.host-connection-failed",
    "runtime.closed",
    "runtime.diagnostics-overflow",
    "runtime.unknown",
    "bank.missing",
    "bank.hash-mismatch",
};

constexpr const char* kSeverityNames[] = {"info", "warning", "error", "fatal"};

constexpr const char* kPhaseNames[] = {
    "build",    "package", "install", "scan",  "load",   "configure",
    "activate", "process", "preset",  "state", "editor", "shutdown",
};

template <std::size_t N>
const char* nameOr(const char* const (&names)[N], std::size_t index, const char* fallback) {
    return index < N ? names[index] : fallback;
}

}  // namespace

const char* diagnosticCodeName(std::uint32_t code) {
    if (code == 0) return "runtime.unknown";
    return nameOr(kCodeNames, code - 1u, "runtime.unknown");
}

const char* diagnosticSeverityName(std::uint8_t severity) { return nameOr(kSeverityNames, severity, "error"); }

const char* diagnosticPhaseName(std::uint8_t phase) { return nameOr(kPhaseNames, phase, "process"); }

}  // namespace velto
