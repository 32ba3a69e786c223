// The diagnostics store (bounded, growing only) and the realtime ring (bounded,
// counting drops), joined by the drain.
#include <cstring>
#include <string>

#include "diagnostics_store.h"
#include "engine_test_support.h"
#include "formats/state_chunk.h"
#include "realtime_diagnostic_ring.h"

namespace velto::test {
namespace {

using EngineDiagnostics = FakeKernelEngineTest;

TEST(DiagnosticsStore, KeepsTheFirst32RecordsAndCountsTheRest) {
    velto_runtime_diagnostic_ring store{};
    appendRuntimeDiagnostic(store, 5, 1, 7, "warning first", nullptr);
    for (int i = 1; i < 32; ++i) appendRuntimeDiagnostic(store, 4, 2, 7, "error", "detail");
    const velto_runtime_diagnostic last = store.records[31];
    appendRuntimeDiagnostic(store, 1, 3, 5, "one too many", "");
    EXPECT_EQ(store.count, 32u);
    EXPECT_EQ(store.dropped, 1u);
    EXPECT_EQ(store.nextSequence, 34u);
    EXPECT_EQ(store.records[31].sequence, last.sequence);
    EXPECT_STREQ(store.records[31].message, "error");
    EXPECT_EQ(store.records[0].sequence, 1u);
    EXPECT_STREQ(store.records[0].detail, "");
    // The warning did not count as the first error.
    EXPECT_EQ(store.firstErrorSequence, 2u);
}

TEST(DiagnosticsStore, CutsLongTexts) {
    velto_runtime_diagnostic_ring store{};
    const std::string longText(400, 'x');
    appendRuntimeDiagnostic(store, 4, 0, 7, longText.c_str(), longText.c_str());
    EXPECT_EQ(std::string(store.records[0].message), std::string(191, 'x'));
    EXPECT_EQ(std::string(store.records[0].detail), std::string(127, 'x'));
    appendRuntimeDiagnostic(store, 4, 4, 7, "no such severity", nullptr);
    EXPECT_EQ(store.firstErrorSequence, 0u) << "only error and fatal name the first error";
}

TEST(DiagnosticsStore, OverflowRecordNamesTheDrops) {
    velto_runtime_diagnostic_ring store{};
    appendRealtimeOverflow(store, 8);
    ASSERT_EQ(store.count, 1u);
    const velto_runtime_diagnostic& record = store.records[0];
    EXPECT_EQ(record.code, 25u);
    EXPECT_EQ(record.severity, 1);
    EXPECT_EQ(record.phase, 7);
    EXPECT_STREQ(record.message, "audio diagnostic queue overflowed");
    EXPECT_STREQ(record.detail, "dropped=8; source=audio callback");
}

TEST(RealtimeRing, DrainsInOrderAcrossIndexWrapAndCountsDropsOnce) {
    RealtimeDiagnosticRing ring;
    std::uint32_t next = 0;
    std::uint32_t expected = 0;
    // Many rounds carry the indices around the ring many times.
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 20; ++i) ring.record(next++, 2, 7);
        EXPECT_TRUE(ring.hasUnread());
        const std::uint32_t dropped = ring.drain([&](const RealtimeDiagnosticEntry& e) {
            EXPECT_EQ(e.code, expected++);
            EXPECT_EQ(e.severity, 2);
            EXPECT_EQ(e.phase, 7);
        });
        EXPECT_EQ(dropped, 0u);
        EXPECT_FALSE(ring.hasUnread());
    }
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ring.record(7, 2, 7), i < 32);
    int drained = 0;
    EXPECT_EQ(ring.drain([&](const RealtimeDiagnosticEntry&) { ++drained; }), 8u);
    EXPECT_EQ(drained, 32);
    EXPECT_EQ(ring.drain([](const RealtimeDiagnosticEntry&) {}), 0u);
}

TEST_F(EngineDiagnostics, FortyFailedBlocksBetweenDrainsFillTheStore) {
    KernelEngine engine(fakeKernelApi());
    HostChannels out(2, 64);
    for (int i = 0; i < 40; ++i) engine.processBlock(nullptr, 0, out.data(), 2, 64);
    EXPECT_TRUE(engine.hasUndrainedRuntimeDiagnostics());
    engine.drainRuntimeDiagnostics();
    EXPECT_FALSE(engine.hasUndrainedRuntimeDiagnostics());
    const velto_runtime_diagnostic_ring& store = engine.diagnostics();
    // 32 ring records fill the store; the overflow record finds it full.
    EXPECT_EQ(store.count, 32u);
    EXPECT_EQ(store.dropped, 1u);
    EXPECT_EQ(store.nextSequence, 34u);
    for (std::uint32_t i = 0; i < store.count; ++i) {
        EXPECT_EQ(store.records[i].code, 4u);
        EXPECT_EQ(store.records[i].severity, 3);
        EXPECT_STREQ(store.records[i].detail, "audio callback");
    }
    EXPECT_EQ(store.firstErrorSequence, 1u);
}

TEST(EngineBankRecall, AStateNamingABankRecordsItAsMissing) {
    KernelEngine engine(fakeKernelApi());
    StateChunk chunk;
    EXPECT_EQ(engine.recallSampleBank(chunk), kBankRecallNone);  // no reference
    chunk.bank.present = true;
    EXPECT_EQ(engine.recallSampleBank(chunk), kBankRecallNone);  // a reference with an empty id
    EXPECT_EQ(engine.diagnostics().count, 0u);

    std::strcpy(chunk.bank.id, "velto.factory-tines");
    EXPECT_EQ(engine.recallSampleBank(chunk), kBankRecallMissing);
    const velto_runtime_diagnostic_ring& store = engine.diagnostics();
    ASSERT_EQ(store.count, 1u);
    const velto_runtime_diagnostic& record = store.records[0];
    EXPECT_EQ(record.code, 27u);
    EXPECT_EQ(record.severity, 2);
    EXPECT_EQ(record.phase, 9);
    EXPECT_STREQ(record.message,
                 "state recall named a bank this build does not contain; parameters kept, output silent, no bank "
                 "substituted");
    EXPECT_STREQ(record.detail, "{\"bank\":\"velto.factory-tines\",\"banks\":0}");
    EXPECT_EQ(store.firstErrorSequence, 1u);
}

TEST(EngineBankRecall, OnlyMissingAndHashMismatchOutcomesAreRecorded) {
    KernelEngine engine(fakeKernelApi());
    engine.recordBankRecallFailure(kBankRecallNone, "a");
    engine.recordBankRecallFailure(static_cast<BankRecallOutcome>(1), "a");
    engine.recordBankRecallFailure(static_cast<BankRecallOutcome>(4), "a");
    EXPECT_EQ(engine.diagnostics().count, 0u);
    engine.recordBankRecallFailure(kBankRecallHashMismatch, nullptr);
    const velto_runtime_diagnostic& record = engine.diagnostics().records[0];
    EXPECT_EQ(record.code, 28u);
    EXPECT_EQ(record.severity, 2);
    EXPECT_EQ(record.phase, 9);
    EXPECT_STREQ(record.message,
                 "state recall named a bank whose manifest hash differs from the one compiled in; parameters kept, "
                 "output silent");
    EXPECT_STREQ(record.detail, "{\"bank\":\"\",\"banks\":0}");
}

}  // namespace
}  // namespace velto::test
