#include "diagnostics/runtime_health_json.h"

#include "formats/fixed_text.h"
#include "formats/json_write.h"

namespace velto {

namespace {

std::uint32_t heldCount(const velto_runtime_diagnostic_ring& ring) {
    return ring.count < kRuntimeDiagnosticCapacity ? ring.count : kRuntimeDiagnosticCapacity;
}

const char* healthStatus(const velto_runtime_diagnostic_ring& ring, bool failed) {
    bool anyWarning = false;
    for (std::uint32_t i = 0; i < heldCount(ring); ++i) {
        const std::uint8_t severity = ring.records[i].severity;
        if (severity > 1) failed = true;
        if (severity == 1) anyWarning = true;
    }
    if (failed) return "failed";
    if (ring.dropped != 0 || anyWarning) return "degraded";
    return "healthy";
}

const velto_runtime_diagnostic* heldRecordWithSequence(const velto_runtime_diagnostic_ring& ring,
                                                       std::uint32_t sequence) {
    for (std::uint32_t i = 0; i < heldCount(ring); ++i) {
        if (ring.records[i].sequence == sequence) return &ring.records[i];
    }
    return nullptr;
}

}  // namespace

void appendRuntimeDiagnosticJson(std::string& text, const velto_runtime_diagnostic& record, const char* moduleId,
                                 const char* version, double sampleRate, std::int32_t maxBlockFrames) {
    text += "{\"format\":\"velto-plugin-runtime-diagnostic/v1\",\"schemaVersion\":1,\"sequence\":";
    jsonAppendInteger(text, record.sequence);
    text += ",\"code\":";
    jsonAppendQuoted(text, diagnosticCodeName(record.code));
    text += ",\"severity\":";
    jsonAppendQuoted(text, diagnosticSeverityName(record.severity));
    text += ",\"phase\":";
    jsonAppendQuoted(text, diagnosticPhaseName(record.phase));
    text += ",\"component\":\"shell\",\"message\":";
    jsonAppendQuoted(text, fixedText(record.message));
    text += ",\"recoverable\":";
    text += diagnosticRecoverable(record.severity) ? "true" : "false";
    text += ",\"identity\":{\"moduleId\":";
    jsonAppendQuoted(text, moduleId != nullptr ? moduleId : "unknown");
    text += ",\"version\":";
    jsonAppendQuoted(text, version != nullptr ? version : "unknown");
    text += ",\"target\":\"vst3\"},\"configuration\":{\"sampleRate\":";
    jsonAppendNumber(text, sampleRate);
    text += ",\"maxBlockFrames\":";
    jsonAppendInteger(text, maxBlockFrames);
    text += "},\"occurrence\":{\"count\":1}";
    if (record.detail[0] != '\0') {
        text += ",\"context\":{\"detail\":";
        jsonAppendQuoted(text, fixedText(record.detail));
        text += '}';
    }
    text += '}';
}

std::string writeRuntimeHealthJson(const velto_runtime_diagnostic_ring& ring, const char* moduleId, const char* version,
                                   double sampleRate, std::int32_t maxBlockFrames, bool failed) {
    std::string text =
        "{\"format\":\"velto-runtime-health/v1\",\"schemaVersion\":1,\"instanceId\":\"vst3\",\"lifecycle\":";
    text += failed ? "\"failed\"" : "\"configured\"";
    text += ",\"status\":\"";
    text += healthStatus(ring, failed);
    text += "\",\"counters\":{\"diagnostics\":";
    jsonAppendInteger(text, heldCount(ring));
    text += ",\"diagnostics.dropped\":";
    jsonAppendInteger(text, ring.dropped);
    text += "},\"diagnostics\":[";
    for (std::uint32_t i = 0; i < heldCount(ring); ++i) {
        if (i != 0) text += ',';
        appendRuntimeDiagnosticJson(text, ring.records[i], moduleId, version, sampleRate, maxBlockFrames);
    }
    text += ']';
    if (ring.firstErrorSequence != 0) {
        if (const velto_runtime_diagnostic* first = heldRecordWithSequence(ring, ring.firstErrorSequence)) {
            text += ",\"firstError\":";
            appendRuntimeDiagnosticJson(text, *first, moduleId, version, sampleRate, maxBlockFrames);
        }
    }
    text += '}';
    return text;
}

std::string writeRuntimeDiagnosticsMessage(std::string_view report) {
    std::string text = "{\"type\":\"velto.runtimeDiagnostics\",\"report\":";
    text += report;
    text += '}';
    return text;
}

}  // namespace velto
