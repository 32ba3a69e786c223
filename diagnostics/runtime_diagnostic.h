// Runtime diagnostic records: what went wrong in the audio processor, as plain
// fixed-size records that can be copied between threads and across the
// processor/controller boundary without allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velto {

inline constexpr std::size_t kRuntimeDiagnosticMessageSize = 192;  // with the NUL
inline constexpr std::size_t kRuntimeDiagnosticDetailSize = 128;   // with the NUL
inline constexpr std::uint32_t kRuntimeDiagnosticCapacity = 32;

struct velto_runtime_diagnostic {
    std::uint32_t sequence;  // the store's nextSequence when the record was made
    std::uint32_t code;      // a DiagnosticCode
    std::uint8_t severity;   // a DiagnosticSeverity
    std::uint8_t phase;      // a DiagnosticPhase
    std::uint8_t reserved[2];
    char message[kRuntimeDiagnosticMessageSize];
    char detail[kRuntimeDiagnosticDetailSize];  // empty when none
};

// The processor's bounded store of full records, oldest first. A value-
// initialised store is a fresh one.
struct velto_runtime_diagnostic_ring {
    std::uint32_t version = 1;
    std::uint32_t nextSequence = 1;
    std::uint32_t dropped = 0;             // records that found the store full
    std::uint32_t firstErrorSequence = 0;  // first record with severity error or fatal; 0 when none
    std::uint32_t count = 0;               // records held, 0..kRuntimeDiagnosticCapacity
    velto_runtime_diagnostic records[kRuntimeDiagnosticCapacity] = {};
};

// The codes are a vocabulary shared with the build and install tooling; the
// plug-in raises only some of them.
enum class DiagnosticCode : std::uint32_t {
    kKernelCreateFailed = 1,
    kRateAdapterInitFailed = 2,
    kUnsupportedProcessingConfiguration = 3,
    kProcessFailed = 4,
    kSuspiciousSilence = 5,
    kPresetBankMismatch = 6,
    kPresetProcessorApplyFailed = 7,
    kStateDecodeFailed = 8,
    kStateRestoreFailed = 9,
    kEditorBundleIdentityMismatch = 10,
    kEditorBridgeTimeout = 11,
    kInstallArtifactStale = 12,
    kInstallDuplicateScanCandidate = 13,
    kInvalidConfiguration = 14,
    kEngineUnavailable = 15,
    kBuildDependencyMissing = 16,
    kBuildArtifactMissing = 17,
    kHostValidatorMissing = 18,
    kRealtimeViolation = 19,
    kNonfiniteAudio = 20,
    kCallbackMissing = 21,
    kEventRejected = 22,
    kHostConnectionFailed = 23,
    kClosed = 24,
    kDiagnosticsOverflow = 25,
    kUnknown = 26,
    kBankMissing = 27,
    kBankHashMismatch = 28,
};

enum class DiagnosticSeverity : std::uint8_t { kInfo = 0, kWarning = 1, kError = 2, kFatal = 3 };

enum class DiagnosticPhase : std::uint8_t {
    kBuild = 0,
    kPackage = 1,
    kInstall = 2,
    kScan = 3,
    kLoad = 4,
    kConfigure = 5,
    kActivate = 6,
    kProcess = 7,
    kPreset = 8,
    kState = 9,
    kEditor = 10,
    kShutdown = 11,
};

// Reported names; values outside the vocabularies get "runtime.unknown",
// "error" and "process".
const char* diagnosticCodeName(std::uint32_t code);
const char* diagnosticSeverityName(std::uint8_t severity);
const char* diagnosticPhaseName(std::uint8_t phase);

// Errors and fatal failures are not recoverable.
inline bool diagnosticRecoverable(std::uint8_t severity) { return severity < 2; }

}  // namespace velto
