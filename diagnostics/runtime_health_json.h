// The runtime health report ("velto-runtime-health/v1"): the processor's
// diagnostic store as one JSON document, sent to the controller and on to the
// editor page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/runtime_diagnostic.h"

namespace velto {

// Reports of more than this many bytes are dropped by the controller.
inline constexpr std::size_t kMaxRuntimeHealthReportBytes = 65536;

// Builds the report. `failed` marks a report sent because the processor could
// not be made active. A null moduleId or version is written as "unknown".
std::string writeRuntimeHealthJson(const velto_runtime_diagnostic_ring& ring, const char* moduleId, const char* version,
                                   double sampleRate, std::int32_t maxBlockFrames, bool failed);

// Appends one record as a "velto-plugin-runtime-diagnostic/v1" object.
void appendRuntimeDiagnosticJson(std::string& text, const velto_runtime_diagnostic& record, const char* moduleId,
                                 const char* version, double sampleRate, std::int32_t maxBlockFrames);

// The page message carrying a stored report unchanged:
// {"type":"velto.runtimeDiagnostics","report":<report>}.
std::string writeRuntimeDiagnosticsMessage(std::string_view report);

}  // namespace velto
