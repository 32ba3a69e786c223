#include "diagnostics/host_facts.h"
#include "diagnostics/host_facts_json.h"
#include "diagnostics/lifecycle_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "formats/json_read.h"

namespace velto {
namespace {

HostFacts stereoHost() {
    HostFacts facts;
    std::strcpy(facts.hostName, "Bitwig Studio");
    std::strcpy(facts.hostVersion, "5.1");
    facts.sampleRate = 44100.0;
    facts.maxBlockFrames = 512;
    facts.addBus("Stereo Out", false, 2, true, "stereo");
    facts.addBus("Event In", true, 16, true, "");
    return facts;
}

std::string hostJson(const HostFacts& facts) {
    std::string text;
    writeDiagnosticHostJson(text, facts);
    return text;
}

std::string delta(const HostFacts& previous, const HostFacts& current) {
    std::string text;
    const bool written = writeDiagnosticHostDeltaJson(text, previous, current);
    EXPECT_EQ(written, !text.empty());
    return text;
}

const char* kindOrNone(const HostFacts& previous, const HostFacts& current) {
    const char* kind = diagnosticHostChangeKind(previous, current);
    return kind != nullptr ? kind : "none";
}

TEST(HostFacts, DefaultsAndBusLimit) {
    HostFacts facts;
    EXPECT_EQ(facts.lastBlockFrames, -1);
    EXPECT_EQ(facts.sampleSize, 32);
    EXPECT_EQ(facts.busCount, 0u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(facts.addBus("bus", false, 2, true, "stereo"));
    EXPECT_FALSE(facts.addBus("ninth", false, 2, true, "stereo"));
    EXPECT_EQ(facts.busCount, 8u);

    HostFacts cut;
    cut.addBus(std::string(40, 'i').c_str(), true, 1, false, std::string(40, 'l').c_str());
    cut.addBus(nullptr, false, 2, true, nullptr);
    EXPECT_EQ(std::string(cut.buses[0].id), std::string(31, 'i'));
    EXPECT_EQ(std::string(cut.buses[0].layout), std::string(23, 'l'));
    EXPECT_STREQ(cut.buses[1].id, "");
    EXPECT_STREQ(cut.buses[1].layout, "");
}

TEST(HostFacts, FromBytesAcceptsOnlyTheWholeRecordAndRepairsIt) {
    HostFacts sent = stereoHost();
    HostFacts received;
    EXPECT_FALSE(hostFactsFromBytes(&sent, sizeof sent - 1, received));
    EXPECT_FALSE(hostFactsFromBytes(&sent, sizeof sent + 1, received));
    ASSERT_TRUE(hostFactsFromBytes(&sent, sizeof sent, received));
    EXPECT_EQ(std::memcmp(&sent, &received, sizeof sent), 0);

    std::memset(sent.hostName, 'n', sizeof sent.hostName);
    std::memset(sent.buses[7].layout, 'l', sizeof sent.buses[7].layout);
    sent.busCount = 1000;
    ASSERT_TRUE(hostFactsFromBytes(&sent, sizeof sent, received));
    EXPECT_EQ(std::strlen(received.hostName), 127u);
    EXPECT_EQ(std::strlen(received.buses[7].layout), 23u);
    EXPECT_EQ(received.busCount, 8u);
}

TEST(HostFacts, AdoptHostIdentityReplacesOnlyTheIdentity) {
    HostFacts fromProcessor = stereoHost();
    HostFacts controllerIdentity;
    std::strcpy(controllerIdentity.hostName, "Reaper");
    controllerIdentity.validatorHost = 1;
    adoptHostIdentity(fromProcessor, controllerIdentity);
    EXPECT_STREQ(fromProcessor.hostName, "Reaper");
    EXPECT_STREQ(fromProcessor.hostVersion, "");
    EXPECT_EQ(fromProcessor.validatorHost, 1);
    EXPECT_EQ(fromProcessor.sampleRate, 44100.0);
    EXPECT_EQ(fromProcessor.busCount, 2u);
}

TEST(HostJson, DefaultRecord) {
    EXPECT_EQ(hostJson(HostFacts{}),
              R"({"sampleRate":0,"maxBlockFrames":0,"processMode":"realtime","sampleSize":32,"latencySamples":0,)"
              R"("tailSamples":"unreported","buses":[]})");
}

TEST(HostJson, FullRecord) {
    HostFacts facts = stereoHost();
    std::strcpy(facts.hostPath, "/opt/bitwig/\"bin\"");
    facts.validatorHost = 5;
    facts.lastBlockFrames = 256;
    facts.processMode = 1;
    facts.sampleSize = 64;
    facts.latencySamples = 100000;
    facts.tailKind = 1;
    facts.tailSamples = 48000;
    facts.internalSampleRate = 48000.0;
    facts.bypassKnown = 1;
    facts.bypassed = 1;
    EXPECT_EQ(hostJson(facts),
              R"({"hostName":"Bitwig Studio","hostVersion":"5.1","hostPath":"/opt/bitwig/\"bin\"",)"
              R"("validatorHost":"velto-probe","sampleRate":44100,"maxBlockFrames":512,"lastBlockFrames":256,)"
              R"("processMode":"offline","sampleSize":64,"latencySamples":1e+05,"tailSamples":48000,)"
              R"("internalSampleRate":48000,"buses":[{"id":"Stereo Out","direction":"output","channels":2,)"
              R"("active":true,"layout":"stereo"},{"id":"Event In","direction":"input","channels":16,"active":true}],)"
              R"("bypassed":true})");
}

TEST(HostJson, FallbackNamesAndNonFiniteRate) {
    HostFacts facts;
    facts.validatorHost = 6;
    facts.processMode = 9;
    facts.tailKind = 2;
    facts.sampleRate = NAN;
    facts.bypassKnown = 2;  // only 1 means known
    EXPECT_EQ(hostJson(facts),
              R"({"sampleRate":null,"maxBlockFrames":0,"processMode":"realtime","sampleSize":32,"latencySamples":0,)"
              R"("tailSamples":"infinite","buses":[]})");
}

TEST(HostChange, DeltaAndKindTable) {
    const HostFacts base = stereoHost();
    const struct {
        const char* name;
        void (*change)(HostFacts&);
        const char* delta;
        const char* kind;
    } cases[] = {
        {"identical", [](HostFacts&) {}, "", "none"},
        {"identity only",
         [](HostFacts& f) {
             std::strcpy(f.hostName, "Other");
             f.validatorHost = 2;
         },
         "", "none"},
        {"rate", [](HostFacts& f) { f.sampleRate = 48000; }, R"({"sampleRate":48000})", "sampleRateChanged"},
        {"rate and block",
         [](HostFacts& f) {
             f.sampleRate = 48000;
             f.maxBlockFrames = 1024;
         },
         R"({"sampleRate":48000,"maxBlockFrames":1024})", "sampleRateChanged"},
        {"block and latency",
         [](HostFacts& f) {
             f.maxBlockFrames = 64;
             f.latencySamples = 10;
         },
         R"({"maxBlockFrames":64,"latencySamples":10})", "blockSizeChanged"},
        {"bus layout", [](HostFacts& f) { std::strcpy(f.buses[0].layout, "mono"); },
         R"({"buses":[{"id":"Stereo Out","direction":"output","channels":2,"active":true,"layout":"mono"},)"
         R"({"id":"Event In","direction":"input","channels":16,"active":true}]})",
         "busLayoutChanged"},
        {"bus removed", [](HostFacts& f) { f.busCount = 1; },
         R"({"buses":[{"id":"Stereo Out","direction":"output","channels":2,"active":true,"layout":"stereo"}]})",
         "busLayoutChanged"},
        {"latency", [](HostFacts& f) { f.latencySamples = 128; }, R"({"latencySamples":128})", "latencyChanged"},
        {"tail infinite", [](HostFacts& f) { f.tailKind = 2; }, R"({"tailSamples":"infinite"})", "tailChanged"},
        {"tail samples only", [](HostFacts& f) { f.tailSamples = 7; }, R"({"tailSamples":"unreported"})",
         "tailChanged"},
        {"process mode", [](HostFacts& f) { f.processMode = 2; }, R"({"processMode":"prefetch"})",
         "processModeChanged"},
        {"bypass learned", [](HostFacts& f) { f.bypassKnown = 1; }, R"({"bypassed":false})", "bypassChanged"},
        {"last block", [](HostFacts& f) { f.lastBlockFrames = 300; }, R"({"lastBlockFrames":300})", "blockSizeChanged"},
        {"sample size", [](HostFacts& f) { f.sampleSize = 64; }, R"({"sampleSize":64})", "configured"},
        {"internal rate", [](HostFacts& f) { f.internalSampleRate = 96000; }, R"({"internalSampleRate":96000})",
         "sampleRateChanged"},
        {"rate becomes NaN", [](HostFacts& f) { f.sampleRate = NAN; }, R"({"sampleRate":null})", "sampleRateChanged"},
    };
    for (const auto& c : cases) {
        HostFacts current = base;
        c.change(current);
        EXPECT_EQ(delta(base, current), c.delta) << c.name;
        EXPECT_STREQ(kindOrNone(base, current), c.kind) << c.name;
    }
}

TEST(HostChange, ChangesThatYieldAKindButNoDelta) {
    HostFacts previous = stereoHost();
    previous.lastBlockFrames = 256;
    previous.internalSampleRate = 96000;
    HostFacts current = previous;
    current.lastBlockFrames = -1;
    EXPECT_EQ(delta(previous, current), "");
    EXPECT_STREQ(kindOrNone(previous, current), "blockSizeChanged");
    std::string text;
    EXPECT_FALSE(writeDiagnosticHostChangedJson(text, previous, current, 1, 0));
    EXPECT_EQ(text, "");

    current = previous;
    current.internalSampleRate = 0;
    EXPECT_EQ(delta(previous, current), "");
    EXPECT_STREQ(kindOrNone(previous, current), "sampleRateChanged");

    HostFacts bypassed = previous;
    bypassed.bypassKnown = 1;
    bypassed.bypassed = 1;
    HostFacts forgotten = bypassed;
    forgotten.bypassKnown = 0;
    EXPECT_EQ(delta(bypassed, forgotten), "");
    EXPECT_STREQ(kindOrNone(bypassed, forgotten), "none");

    HostFacts nanRate = previous;
    nanRate.sampleRate = NAN;
    EXPECT_STREQ(kindOrNone(nanRate, nanRate), "none");
}

TEST(HostChange, HostChangedMessage) {
    const HostFacts previous = stereoHost();
    HostFacts current = previous;
    current.sampleRate = 48000;
    current.maxBlockFrames = 100000;
    std::string text = "x";
    ASSERT_TRUE(writeDiagnosticHostChangedJson(text, previous, current, 3, 0));
    EXPECT_EQ(text, R"(x{"type":"velto.hostChanged","host":{"sampleRate":48000,"maxBlockFrames":1e+05},)"
                    R"("event":{"seq":3,"timeMs":0,"kind":"sampleRateChanged"}})");
    text.clear();
    EXPECT_FALSE(writeDiagnosticHostChangedJson(text, previous, previous, 4, 0));
    EXPECT_EQ(text, "");
}

std::string recordedEvent(const HostFacts& previous, const HostFacts& current) {
    auto log = std::make_unique<DiagnosticLifecycleLog>();
    const DiagnosticLifecycleEvent* event = recordHostFactsChange(*log, previous, current);
    if (event == nullptr) return log->count() == 0 ? "none" : "event recorded but not returned";
    DiagnosticLifecycleEvent copy = *event;
    copy.timeMs = 0;
    std::string text;
    writeDiagnosticLifecycleEventJson(text, copy);
    return text;
}

TEST(HostChange, RecordsLifecycleEventsWithDetails) {
    const HostFacts base = stereoHost();
    const struct {
        void (*change)(HostFacts&);
        const char* event;
    } cases[] = {
        {[](HostFacts&) {}, "none"},
        {[](HostFacts& f) { f.sampleRate = 48000; },
         R"({"seq":1,"timeMs":0,"kind":"sampleRateChanged","detail":{"sampleRate":48000,"previous":44100}})"},
        {[](HostFacts& f) { f.maxBlockFrames = 1024; },
         R"({"seq":1,"timeMs":0,"kind":"blockSizeChanged","detail":{"maxBlockFrames":1024,"previous":512}})"},
        {[](HostFacts& f) { f.latencySamples = 64; },
         R"({"seq":1,"timeMs":0,"kind":"latencyChanged","detail":{"latencySamples":64,"previous":0,"reported":true}})"},
        {[](HostFacts& f) { f.busCount = 0; },
         R"({"seq":1,"timeMs":0,"kind":"busLayoutChanged","detail":{"buses":0,"layout":""}})"},
        {[](HostFacts& f) { f.buses[1].active = 0; },
         R"({"seq":1,"timeMs":0,"kind":"busLayoutChanged","detail":{"buses":2,"layout":"stereo"}})"},
        {[](HostFacts& f) { f.processMode = 1; },
         R"({"seq":1,"timeMs":0,"kind":"processModeChanged","detail":{"processMode":1}})"},
        {[](HostFacts& f) {
             f.bypassKnown = 1;
             f.bypassed = 1;
         },
         R"({"seq":1,"timeMs":0,"kind":"bypassChanged","detail":{"bypassed":true}})"},
        {[](HostFacts& f) { f.tailKind = 2; }, R"({"seq":1,"timeMs":0,"kind":"tailChanged"})"},
        {[](HostFacts& f) { f.sampleSize = 64; }, R"({"seq":1,"timeMs":0,"kind":"configured"})"},
    };
    for (const auto& c : cases) {
        HostFacts current = base;
        c.change(current);
        EXPECT_EQ(recordedEvent(base, current), c.event);
    }
}

TEST(HostJson, DamagedRecordStillGivesValidJson) {
    HostFacts facts = stereoHost();
    std::memset(static_cast<void*>(&facts), 0x7F, sizeof facts);  // no terminators, absurd counts
    const std::string text = hostJson(facts);
    Reader reader(text);
    EXPECT_TRUE(skipValue(reader, 0));
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace velto
