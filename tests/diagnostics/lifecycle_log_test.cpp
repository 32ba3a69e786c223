/*
 * Checks three pieces of the lifecycle diagnostics: the mapping between event kinds and their wire
 * names, the JSON writer for one event and its detail list, and the fixed-size log that stamps
 * each record and keeps only the newest events. makeEvent and eventJson build and write events
 * directly, so the writer's output can be compared byte for byte. The log tests record through
 * DiagnosticLifecycleLog, then check the replay message, the "dropped" count and, through the
 * reader's skipValue, that the whole replay is one valid JSON value.
 */
#include "diagnostics/lifecycle_log.h"
#include "diagnostics/lifecycle_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "formats/json_read.h"

namespace velto {
namespace {

using Kind = DiagnosticLifecycleKind;

// The {} initialization leaves the detail list empty, so the written text depends only on the four
// header fields given here.
DiagnosticLifecycleEvent makeEvent(std::uint32_t seq, double timeMs, std::int64_t atFrame, Kind kind) {
    DiagnosticLifecycleEvent event{};
    event.seq = seq;
    event.timeMs = timeMs;
    event.atFrame = atFrame;
    event.kind = kind;
    return event;
}

// The writer appends, so starting from an empty string yields exactly the event's own text.
std::string eventJson(const DiagnosticLifecycleEvent& event) {
    std::string text;
    writeDiagnosticLifecycleEventJson(text, event);
    return text;
}

TEST(LifecycleKind, NamesRoundTrip) {
    // The names are listed in enum order: entry i must be the name of the kind whose value is i,
    // so a new kind needs its name at that position.
    const char* expected[] = {"created",
                              "configured",
                              "activated",
                              "deactivated",
                              "reset",
                              "destroyed",
                              "editorOpened",
                              "editorClosed",
                              "editorError",
                              "stateSaved",
                              "stateRestored",
                              "presetLoaded",
                              "presetSaved",
                              "latencyChanged",
                              "tailChanged",
                              "tempoChanged",
                              "timeSignatureChanged",
                              "sampleRateChanged",
                              "blockSizeChanged",
                              "busLayoutChanged",
                              "processModeChanged",
                              "bypassChanged",
                              "ccMapChanged",
                              "stimulus",
                              "runtimeDiagnostic"};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Kind kind = static_cast<Kind>(i);
        EXPECT_STREQ(diagnosticLifecycleKindName(kind), expected[i]);
        Kind parsed = Kind::kCreated;
        ASSERT_TRUE(diagnosticLifecycleKindFromName(expected[i], parsed));
        EXPECT_EQ(parsed, kind);
    }
    // One past the last name gives a null name, which proves the table holds exactly these 25
    // kinds.
    EXPECT_EQ(diagnosticLifecycleKindName(static_cast<Kind>(std::size(expected))), nullptr);
    Kind kind = Kind::kReset;
    // Name lookup is case-sensitive, so a capitalised name is refused.
    EXPECT_FALSE(diagnosticLifecycleKindFromName("Created", kind));
    EXPECT_FALSE(diagnosticLifecycleKindFromName("", kind));
    EXPECT_FALSE(diagnosticLifecycleKindFromName(nullptr, kind));
    // The three failed lookups leave the output kind as it was.
    EXPECT_EQ(kind, Kind::kReset);
}

TEST(LifecycleKind, FromProcessorMessageBytes) {
    Kind kind = Kind::kCreated;
    // The bytes come with an explicit length and no terminator, as they would inside a processor
    // message.
    const char activated[] = {'a', 'c', 't', 'i', 'v', 'a', 't', 'e', 'd'};  // no terminator
    ASSERT_TRUE(diagnosticLifecycleKindFromBytes(activated, sizeof activated, kind));
    EXPECT_EQ(kind, Kind::kActivated);

    // 9 name bytes plus 55 NULs make 64 bytes, and trailing padding is not trimmed, so the lookup
    // fails.
    const std::string padded = "activated" + std::string(55, '\0');  // 64 bytes
    EXPECT_FALSE(diagnosticLifecycleKindFromBytes(padded.data(), padded.size(), kind));
    EXPECT_FALSE(diagnosticLifecycleKindFromBytes("bogus", 5, kind));
    EXPECT_FALSE(diagnosticLifecycleKindFromBytes("activated", 0, kind));
    // Even a single trailing NUL fails, so the length must equal the name's length exactly.
    EXPECT_FALSE(diagnosticLifecycleKindFromBytes("activated\0", 10, kind));
    // A null pointer is refused even when the length is not zero.
    EXPECT_FALSE(diagnosticLifecycleKindFromBytes(nullptr, 3, kind));
}

TEST(LifecycleEvent, WritesDetailsInOrder) {
    DiagnosticLifecycleEvent event = makeEvent(3, 12.5, 480, Kind::kPresetLoaded);
    // Details keep their insertion order inside "detail". The embedded quotes are escaped, and the
    // whole number 2 is written without a fraction.
    event.addString("id", "factory.glass").addString("name", "Glass \"Tines\"").addNumber("index", 2);
    event.addBool("bank", false).addNull("origin");
    EXPECT_EQ(eventJson(event),
              R"({"seq":3,"timeMs":12.5,"atFrame":480,"kind":"presetLoaded","detail":{"id":"factory.glass",)"
              R"("name":"Glass \"Tines\"","index":2,"bank":false,"origin":null}})");
}

TEST(LifecycleEvent, OmitsAbsentFrameAndDetailsAndWritesNonFiniteAsNull) {
    // An atFrame of -1 leaves "atFrame" out, no details leave "detail" out, and 0.0 is written as
    // 0.
    EXPECT_EQ(eventJson(makeEvent(1, 0.0, -1, Kind::kCreated)), R"({"seq":1,"timeMs":0,"kind":"created"})");

    // A frame of 0 is a real frame and is written. A NaN time and an infinite detail number both
    // become null, and seq 100000 is written in short form as 1e+05.
    DiagnosticLifecycleEvent event = makeEvent(100000, NAN, 0, Kind::kLatencyChanged);
    event.addNumber("latencySamples", INFINITY).addBool("reported", true);
    EXPECT_EQ(eventJson(event), R"({"seq":1e+05,"timeMs":null,"atFrame":0,"kind":"latencyChanged",)"
                                R"("detail":{"latencySamples":null,"reported":true}})");

    // An out-of-range kind such as 200 is written under the last name, "runtimeDiagnostic".
    EXPECT_EQ(eventJson(makeEvent(2, 1.0, -1, static_cast<Kind>(200))),
              R"({"seq":2,"timeMs":1,"kind":"runtimeDiagnostic"})");
}

TEST(LifecycleEvent, KeepsSixDetailsAndCutsTexts) {
    DiagnosticLifecycleEvent event = makeEvent(1, 0.0, -1, Kind::kStimulus);
    // Adds seven details named "a" to "g". Only six fit, so "g" is dropped without error and
    // detailCount stays at 6.
    for (int i = 0; i < 7; ++i) event.addNumber(std::string(1, static_cast<char>('a' + i)).c_str(), i);
    EXPECT_EQ(event.detailCount, 6u);
    EXPECT_EQ(eventJson(event).find("\"g\""), std::string::npos);

    DiagnosticLifecycleEvent cut = makeEvent(1, 0.0, -1, Kind::kStimulus);
    // A 30-character name is cut to 23 characters and a 70-character value to 63.
    cut.addString(std::string(30, 'n').c_str(), std::string(70, 'v').c_str());
    // A null name and a null value are each written as an empty string.
    cut.addString(nullptr, nullptr);
    EXPECT_EQ(eventJson(cut), "{\"seq\":1,\"timeMs\":0,\"kind\":\"stimulus\",\"detail\":{\"" + std::string(23, 'n') +
                                  "\":\"" + std::string(63, 'v') + "\",\"\":\"\"}}");
}

TEST(LifecycleLog, RecordsSequenceAndTime) {
    auto log = std::make_unique<DiagnosticLifecycleLog>();
    // Sequence numbers start at 1, and a record made without a frame gets -1, the marker for no
    // frame.
    const DiagnosticLifecycleEvent& created = log->record(Kind::kCreated);
    EXPECT_EQ(created.seq, 1u);
    EXPECT_EQ(created.atFrame, -1);
    EXPECT_EQ(created.detailCount, 0u);
    EXPECT_GE(created.timeMs, 0.0);
    const double first = created.timeMs;
    const DiagnosticLifecycleEvent& second = log->record(Kind::kActivated, 4096);
    EXPECT_EQ(second.seq, 2u);
    EXPECT_EQ(second.atFrame, 4096);
    // Times come from the log's own clock and never go backwards, and nowMs is at least the newest
    // stamp.
    EXPECT_GE(second.timeMs, first);
    EXPECT_GE(log->nowMs(), second.timeMs);
    // at(0) is the oldest event held. With only two held, index 7 is out of range and falls back
    // to the oldest.
    EXPECT_EQ(&log->at(0), &created);
    EXPECT_EQ(&log->at(7), &created);  // out of range gives the oldest
}

TEST(LifecycleLog, ReplayOfAnEmptyLogWritesNothing) {
    auto log = std::make_unique<DiagnosticLifecycleLog>();
    std::string text = "x";
    // A replay with no events returns false and appends nothing.
    EXPECT_FALSE(writeDiagnosticLifecycleReplayJson(text, *log));
    // A count of zero, or a null event pointer, is refused in the same way, so the text stays "x".
    EXPECT_FALSE(writeDiagnosticLifecycleJson(text, &log->at(0), 0, 0));
    EXPECT_FALSE(writeDiagnosticLifecycleJson(text, nullptr, 1, 0));
    EXPECT_EQ(text, "x");
}

TEST(LifecycleLog, SingleEventMessage) {
    const DiagnosticLifecycleEvent event = makeEvent(5, 2.0, -1, Kind::kEditorOpened);
    std::string text;
    ASSERT_TRUE(writeDiagnosticLifecycleJson(text, &event, 1, 0));
    // One event is wrapped in the "velto.lifecycle" envelope. No "dropped" member is written when
    // the last argument is zero.
    EXPECT_EQ(text, R"({"type":"velto.lifecycle","events":[{"seq":5,"timeMs":2,"kind":"editorOpened"}]})");
}

TEST(LifecycleLog, FullLogPushesOutTheOldest) {
    auto log = std::make_unique<DiagnosticLifecycleLog>();
    log->record(Kind::kCreated);
    // 1 + 255 records fill the 256 slots exactly, so nothing is dropped yet.
    for (int i = 0; i < 255; ++i) log->record(Kind::kTempoChanged).addNumber("bpm", i);
    EXPECT_EQ(log->count(), 256u);
    EXPECT_EQ(log->dropped(), 0u);

    std::string replay;
    ASSERT_TRUE(writeDiagnosticLifecycleReplayJson(replay, *log));
    EXPECT_EQ(replay.rfind("{\"type\":\"velto.lifecycle\",\"events\":[{\"seq\":1,", 0), 0u);
    // `"kind":` is 7 characters, so the first kind in the replay starts at that offset plus 7 and
    // must be "created".
    EXPECT_EQ(replay.find("\"created\""), replay.find("\"kind\"") + 7);
    // "dropped" only appears once an event has been pushed out.
    EXPECT_EQ(replay.find("dropped"), std::string::npos);

    // The 257th record pushes out seq 1, so the oldest is now seq 2 and the newest is seq 257.
    log->record(Kind::kDestroyed);
    EXPECT_EQ(log->count(), 256u);
    EXPECT_EQ(log->dropped(), 1u);
    EXPECT_EQ(log->at(0).seq, 2u);
    EXPECT_EQ(log->at(255).seq, 257u);
    replay.clear();
    ASSERT_TRUE(writeDiagnosticLifecycleReplayJson(replay, *log));
    EXPECT_EQ(replay.rfind("{\"type\":\"velto.lifecycle\",\"events\":[{\"seq\":2,", 0), 0u);
    // The loss is reported after the events array: `],"dropped":1}` is 14 characters.
    EXPECT_EQ(replay.substr(replay.size() - 14), "],\"dropped\":1}");
    Reader reader(replay);
    EXPECT_TRUE(skipValue(reader, 0));
    EXPECT_TRUE(reader.atEnd());

    // After 857 records, 857 - 256 = 601 are dropped, and the oldest held is seq 857 - 255 = 602.
    for (int i = 0; i < 600; ++i) log->record(Kind::kStimulus);
    EXPECT_EQ(log->dropped(), 601u);
    EXPECT_EQ(log->at(0).seq, 857u - 255u);
    EXPECT_EQ(log->at(255).seq, 857u);
}

}  // namespace
}  // namespace velto
