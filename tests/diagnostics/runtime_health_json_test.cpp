/*
 * Checks the runtime-health report and the per-record diagnostic JSON written from a
 * velto_runtime_diagnostic_ring. makeRecord and hold build a ring the way a producer fills one:
 * each record goes into the next slot, nextSequence advances, and the first record of severity 2
 * or more is remembered. The helpers report and recordJson fix the module id, the version "0.1.0"
 * and 512 block frames, so each test varies only the ring, the failed flag or the rate. between
 * pulls one value out of the text, and that is how the tests check how status is derived, the
 * fallback names for unknown codes, number forms, escaping and reads bounded by field size.
 */
#include "diagnostics/runtime_health_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "formats/json_read.h"

namespace velto {
namespace {

// The module id that every identity block written by these tests carries.
constexpr const char* kModule = "com.veltomusic.voradez";

velto_runtime_diagnostic makeRecord(std::uint32_t sequence, std::uint32_t code, std::uint8_t severity,
                                    std::uint8_t phase, const char* message, const char* detail = "") {
    // The record starts zeroed, and each copy stops one byte short of the field. The last byte
    // therefore stays a terminator, and longer text is cut instead of running on.
    velto_runtime_diagnostic record{};
    record.sequence = sequence;
    record.code = code;
    record.severity = severity;
    record.phase = phase;
    std::strncpy(record.message, message, sizeof record.message - 1);
    std::strncpy(record.detail, detail, sizeof record.detail - 1);
    return record;
}

// Writes at index count without a capacity check, so callers must stay within
// kRuntimeDiagnosticCapacity. A firstErrorSequence of 0 means no error yet, so only the first
// record of severity 2 or more is kept there.
void hold(velto_runtime_diagnostic_ring& ring, const velto_runtime_diagnostic& record) {
    ring.records[ring.count++] = record;
    ring.nextSequence = record.sequence + 1;
    if (record.severity > 1 && ring.firstErrorSequence == 0) ring.firstErrorSequence = record.sequence;
}

std::string report(const velto_runtime_diagnostic_ring& ring, bool failed = false, double rate = 48000.0) {
    return writeRuntimeHealthJson(ring, kModule, "0.1.0", rate, 512, failed);
}

std::string recordJson(const velto_runtime_diagnostic& record, double rate = 48000.0) {
    std::string text;
    appendRuntimeDiagnosticJson(text, record, kModule, "0.1.0", rate, 512);
    return text;
}

// Returns the text after the first match of `before`, up to the next `end`. A missing `before`
// gives "<missing>", which shows up in the failure message.
std::string between(const std::string& text, const std::string& before, char end) {
    const std::size_t start = text.find(before);
    if (start == std::string::npos) return "<missing>";
    const std::size_t from = start + before.size();
    return text.substr(from, text.find(end, from) - from);
}

TEST(RuntimeHealthJson, EmptyRingIsHealthy) {
    // Default member values give version 1, nextSequence 1 and no records, so the report is
    // healthy with an empty list and no firstError.
    const velto_runtime_diagnostic_ring ring{};
    EXPECT_EQ(ring.version, 1u);
    EXPECT_EQ(ring.nextSequence, 1u);
    EXPECT_EQ(report(ring),
              R"({"format":"velto-runtime-health/v1","schemaVersion":1,"instanceId":"vst3","lifecycle":"configured",)"
              R"("status":"healthy","counters":{"diagnostics":0,"diagnostics.dropped":0},"diagnostics":[]})");
}

TEST(RuntimeHealthJson, FailedActivationReportsFailed) {
    const velto_runtime_diagnostic_ring ring{};
    // The failed flag alone sets both "lifecycle" and "status" to "failed", even with no records.
    EXPECT_EQ(report(ring, true),
              R"({"format":"velto-runtime-health/v1","schemaVersion":1,"instanceId":"vst3","lifecycle":"failed",)"
              R"("status":"failed","counters":{"diagnostics":0,"diagnostics.dropped":0},"diagnostics":[]})");
}

TEST(RuntimeHealthJson, DropsDegradeTheStatus) {
    velto_runtime_diagnostic_ring ring{};
    // Dropped records alone degrade the status, and the count is written as the plain integer
    // 100000.
    ring.dropped = 100000;
    const std::string text = report(ring);
    EXPECT_EQ(between(text, "\"status\":\"", '"'), "degraded");
    EXPECT_EQ(between(text, "\"diagnostics.dropped\":", '}'), "100000");
}

TEST(RuntimeHealthJson, OneWarningIsDegradedWithoutFirstError) {
    velto_runtime_diagnostic_ring ring{};
    // Code 25 is named runtime.diagnostics-overflow and phase 7 is named process. A non-empty
    // detail appears under "context".
    hold(ring, makeRecord(1, 25, 1, 7, "audio diagnostic queue overflowed", "dropped=8; source=audio callback"));
    // A severity-1 warning degrades the status and is recoverable, but it is not an error, so no
    // firstError follows the list.
    EXPECT_EQ(report(ring),
              R"({"format":"velto-runtime-health/v1","schemaVersion":1,"instanceId":"vst3","lifecycle":"configured",)"
              R"("status":"degraded","counters":{"diagnostics":1,"diagnostics.dropped":0},"diagnostics":[)"
              R"({"format":"velto-plugin-runtime-diagnostic/v1","schemaVersion":1,"sequence":1,)"
              R"("code":"runtime.diagnostics-overflow","severity":"warning","phase":"process","component":"shell",)"
              R"("message":"audio diagnostic queue overflowed","recoverable":true,)"
              R"("identity":{"moduleId":"com.veltomusic.voradez","version":"0.1.0","target":"vst3"},)"
              R"("configuration":{"sampleRate":48000,"maxBlockFrames":512},"occurrence":{"count":1},)"
              R"("context":{"detail":"dropped=8; source=audio callback"}}]})");
}

TEST(RuntimeHealthJson, FatalRecordIsWrittenAgainAsFirstError) {
    velto_runtime_diagnostic_ring ring{};
    // An empty detail leaves the whole "context" member out, as the expected texts below show.
    hold(ring, makeRecord(1, 19, 0, 7, "note"));
    hold(ring, makeRecord(2, 1, 3, 5, "kernel instance could not be created"));
    const std::string info =
        R"({"format":"velto-plugin-runtime-diagnostic/v1","schemaVersion":1,"sequence":1,)"
        R"("code":"runtime.realtime-violation","severity":"info","phase":"process","component":"shell",)"
        R"("message":"note","recoverable":true,)"
        R"("identity":{"moduleId":"com.veltomusic.voradez","version":"0.1.0","target":"vst3"},)"
        R"("configuration":{"sampleRate":44100,"maxBlockFrames":512},"occurrence":{"count":1}})";
    const std::string fatal =
        R"({"format":"velto-plugin-runtime-diagnostic/v1","schemaVersion":1,"sequence":2,)"
        R"("code":"runtime.kernel-create-failed","severity":"fatal","phase":"configure","component":"shell",)"
        R"("message":"kernel instance could not be created","recoverable":false,)"
        R"("identity":{"moduleId":"com.veltomusic.voradez","version":"0.1.0","target":"vst3"},)"
        R"("configuration":{"sampleRate":44100,"maxBlockFrames":512},"occurrence":{"count":1}})";
    // A fatal record makes the status "failed" without the failed flag. The record is written a
    // second time as "firstError", and a rate of 44100.0 is written as 44100.
    EXPECT_EQ(report(ring, false, 44100.0),
              R"({"format":"velto-runtime-health/v1","schemaVersion":1,"instanceId":"vst3","lifecycle":"configured",)"
              R"("status":"failed","counters":{"diagnostics":2,"diagnostics.dropped":0},"diagnostics":[)" +
                  info + "," + fatal + "],\"firstError\":" + fatal + "}");
}

TEST(RuntimeHealthJson, FirstErrorNoLongerHeldIsLeftOut) {
    velto_runtime_diagnostic_ring ring{};
    hold(ring, makeRecord(4, 4, 2, 7, "x"));
    // Points firstErrorSequence at sequence 3, which the ring no longer holds; the ring only holds
    // sequence 4.
    ring.firstErrorSequence = 3;
    const std::string text = report(ring);
    EXPECT_EQ(text.find("firstError"), std::string::npos);
    // firstError is left out, but the held severity-2 record still makes the status "failed".
    EXPECT_EQ(between(text, "\"status\":\"", '"'), "failed");
}

TEST(RuntimeHealthJson, UnknownValuesGetFallbackNames) {
    const struct {
        std::uint32_t code;
        std::uint8_t severity;
        std::uint8_t phase;
        const char* codeName;
        const char* severityName;
        const char* phaseName;
        const char* recoverable;
    } cases[] = {
        {0, 0, 0, "runtime.unknown", "info", "build", "true"},
        {99, 1, 11, "runtime.unknown", "warning", "shutdown", "true"},
        {29, 2, 12, "runtime.unknown", "error", "process", "false"},
        {28, 7, 200, "bank.hash-mismatch", "error", "process", "false"},
        {27, 3, 9, "bank.missing", "fatal", "state", "false"},
        {0xFFFFFFFFu, 255, 255, "runtime.unknown", "error", "process", "false"},
    };
    for (const auto& c : cases) {
        const std::string text = recordJson(makeRecord(1, c.code, c.severity, c.phase, "m"));
        EXPECT_EQ(between(text, "\"code\":\"", '"'), c.codeName) << c.code;
        EXPECT_EQ(between(text, "\"severity\":\"", '"'), c.severityName) << int(c.severity);
        EXPECT_EQ(between(text, "\"phase\":\"", '"'), c.phaseName) << int(c.phase);
        // In these cases, only severities 0 and 1 (info and warning) are written as recoverable.
        EXPECT_EQ(between(text, "\"recoverable\":", ','), c.recoverable) << int(c.severity);
    }
}

TEST(RuntimeHealthJson, SampleRateFormsAndMissingIdentity) {
    const velto_runtime_diagnostic record = makeRecord(1, 1, 2, 5, "m");
    // A whole rate has no fraction, a fractional rate keeps its fraction, and NaN or negative
    // infinity becomes null.
    EXPECT_EQ(between(recordJson(record, 48000.0), "\"sampleRate\":", ','), "48000");
    EXPECT_EQ(between(recordJson(record, 44100.5), "\"sampleRate\":", ','), "44100.5");
    EXPECT_EQ(between(recordJson(record, std::nan("")), "\"sampleRate\":", ','), "null");
    EXPECT_EQ(between(recordJson(record, -INFINITY), "\"sampleRate\":", ','), "null");

    std::string text;
    // A null module id and a null version are each written as "unknown". The target stays "vst3",
    // and the block size passes through unchanged.
    appendRuntimeDiagnosticJson(text, record, nullptr, nullptr, 96000.0, 16384);
    EXPECT_NE(text.find(R"("identity":{"moduleId":"unknown","version":"unknown","target":"vst3"})"), std::string::npos);
    EXPECT_NE(text.find(R"("maxBlockFrames":16384)"), std::string::npos);
}

TEST(RuntimeHealthJson, TextsAreEscapedAndNeverReadPastTheirField) {
    velto_runtime_diagnostic record = makeRecord(1, 22, 2, 7, "said \"no\" at C:\\x", "{\"bank\":\"a\",\"banks\":0}");
    // Quotes and backslashes in the message are escaped.
    EXPECT_EQ(between(recordJson(record), "\"message\":", ',') + ",", R"("said \"no\" at C:\\x",)");
    // A detail that looks like JSON is still written as an escaped string, not as an object.
    EXPECT_NE(recordJson(record).find(R"("context":{"detail":"{\"bank\":\"a\",\"banks\":0}"}})"), std::string::npos);

    // Unterminated fields are cut at their capacity.
    std::memset(record.message, 'm', sizeof record.message);
    // Filling the whole field leaves no terminator. The writer stops at the field size, giving 192
    // message characters and 128 detail characters.
    std::memset(record.detail, 'd', sizeof record.detail);
    const std::string text = recordJson(record);
    EXPECT_NE(text.find("\"" + std::string(192, 'm') + "\""), std::string::npos);
    EXPECT_NE(text.find("\"" + std::string(128, 'd') + "\"}}"), std::string::npos);
}

TEST(RuntimeHealthJson, FullStoreIsOneValidDocument) {
    velto_runtime_diagnostic_ring ring{};
    for (std::uint32_t i = 0; i < kRuntimeDiagnosticCapacity; ++i) {
        // Fills every slot. Severity cycles 0 to 4 and phase follows the index, and each message
        // carries a newline, quotes and a backslash that must be escaped.
        hold(ring, makeRecord(i + 1, i, static_cast<std::uint8_t>(i % 5), static_cast<std::uint8_t>(i), "line\n\"q\"\\",
                              i % 2 ? "detail" : ""));
    }
    ring.dropped = 9;
    // The writer clamps this count to the records that exist, so the "diagnostics" counter reads
    // 32 and not 1000.
    ring.count = 1000;  // a corrupt count never reads beyond the records
    const std::string text = report(ring);
    Reader reader(text);
    // Despite the escapes, the whole report parses as one JSON value with nothing after it.
    ASSERT_TRUE(skipValue(reader, 0));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(between(text, "\"diagnostics\":", ','), "32");
    // Index 2 is the first with severity 2 (2 % 5), so firstError is the record with sequence 3.
    EXPECT_EQ(
        between(
            text,
            "\"firstError\":{\"format\":\"velto-plugin-runtime-diagnostic/v1\",\"schemaVersion\":1,\"sequence\":", ','),
        "3");
}

TEST(RuntimeDiagnosticsMessage, WrapsTheReportUnchanged) {
    // The report text is inserted as raw JSON under "report", not as an escaped string.
    EXPECT_EQ(writeRuntimeDiagnosticsMessage(R"({"a":1})"), R"({"type":"velto.runtimeDiagnostics","report":{"a":1}})");
}

}  // namespace
}  // namespace velto
