// The engine's side of sound banks: every runtime bank is refused and
// reported, bank recall from a state, the state's bank reference, pad override
// publication with its retired list, and failure records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bank_fixture.h"
#include "kernel_engine.h"
#include "runtime_bank_handoff.h"

namespace velto::test {
namespace {

const velto_runtime_diagnostic& lastRecord(const KernelEngine& engine) {
    return engine.diagnostics().records[engine.diagnostics().count - 1];
}

TEST(EngineBank, EveryRuntimeBankIsRefusedAndReported) {
    KernelEngine engine;
    EXPECT_FALSE(engine.publishRuntimeBank(std::make_shared<const StagedBank>()));
    EXPECT_EQ(engine.runtimeBank(), nullptr);
    EXPECT_FALSE(engine.requestSampleBankIndex(0));

    SampleBank bank;
    const std::string reply = loadAndPublishRuntimeBank(engine, bank.path(), "user-folder", "");
    EXPECT_EQ(reply, "bank-too-large\nthe engine refused the staged bank (arena capacity)");
    EXPECT_EQ(engine.runtimeBank(), nullptr);
    ASSERT_EQ(engine.diagnostics().count, 1u);
    const velto_runtime_diagnostic& record = lastRecord(engine);
    EXPECT_EQ(record.code, 27u);
    EXPECT_EQ(record.severity, 2u);
    EXPECT_EQ(record.phase, 4u);
    EXPECT_STREQ(record.message,
                 "runtime bank load refused (bank-too-large): the engine refused the staged bank (arena capacity)");
    EXPECT_STREQ(record.detail, R"({"reason":"bank-too-large","source":"user-folder"})");
    EXPECT_EQ(engine.diagnostics().firstErrorSequence, record.sequence);
}

TEST(EngineBank, LoaderFailuresReachTheReplyAndTheStore) {
    KernelEngine engine;
    SampleBank bank;
    bank.writeManifest(jsonArray({R"({"id":"tone","path":"tone.wav","bytes":3})"}), "[]");
    const std::string reply = loadAndPublishRuntimeBank(engine, bank.path(), "hosted", "");
    EXPECT_EQ(reply, "bank-hash-mismatch\nasset \"tone\" is " + std::to_string(bank.tone.size()) +
                         " bytes, manifest declares 3");
    EXPECT_EQ(lastRecord(engine).code, 28u);
    EXPECT_STREQ(lastRecord(engine).detail, R"({"reason":"bank-hash-mismatch","source":"hosted"})");

    engine.recordRuntimeBankFailure(kRuntimeBankOk, "fine", "x");
    EXPECT_EQ(engine.diagnostics().count, 1u);
    engine.recordRuntimeBankFailure(kRuntimeBankInstrumentUnknown, nullptr, nullptr);
    EXPECT_EQ(lastRecord(engine).code, 27u);
    EXPECT_STREQ(lastRecord(engine).message, "runtime bank load refused (bank-instrument-unknown): ");
}

StateChunk chunkNaming(const char* source, const std::string& locator, const char* sha256) {
    StateChunk chunk;
    chunk.bank.present = true;
    std::snprintf(chunk.bank.id, sizeof chunk.bank.id, "%s", "test-bank");
    std::snprintf(chunk.bank.source, sizeof chunk.bank.source, "%s", source);
    std::snprintf(chunk.bank.locator, sizeof chunk.bank.locator, "%s", locator.c_str());
    std::snprintf(chunk.bank.sha256, sizeof chunk.bank.sha256, "%s", sha256);
    chunk.bank.hasLocator = !locator.empty();
    return chunk;
}

TEST(EngineBank, RecallFromStateLoadsOnlyWhatItShould) {
    KernelEngine engine;
    SampleBank bank;
    std::string source = "x", locator = "x", sha256 = "x", instrument = "x";

    EXPECT_FALSE(recallRuntimeBankFromChunk(engine, chunkNaming("embedded", bank.path(), ""), source, locator, sha256,
                                            instrument));
    EXPECT_FALSE(
        recallRuntimeBankFromChunk(engine, chunkNaming("user-folder", "", ""), source, locator, sha256, instrument));
    EXPECT_EQ(engine.diagnostics().count, 0u);  // nothing was loaded
    EXPECT_EQ(source + locator + sha256 + instrument, "");

    // A valid folder loads and is refused by the engine.
    EXPECT_FALSE(recallRuntimeBankFromChunk(engine, chunkNaming("user-folder", bank.path(), ""), source, locator,
                                            sha256, instrument));
    EXPECT_STREQ(lastRecord(engine).detail, R"({"reason":"bank-too-large","source":"user-folder"})");

    // A hosted bank is looked for in the cache under its pin, not at its URL.
    TempFolder data;
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    const std::string pin(64, 'a');
    EXPECT_FALSE(recallRuntimeBankFromChunk(engine, chunkNaming("hosted", "https://x/b.zip", pin.c_str()), source,
                                            locator, sha256, instrument));
    unsetenv("XDG_DATA_HOME");
    EXPECT_STREQ(lastRecord(engine).message, ("runtime bank load refused (bank-missing): cannot read " + data.path() +
                                              "/Velto/banks/" + pin + "/bank.json")
                                                 .c_str());
}

TEST(EngineBank, NoBankReferenceWithoutARuntimeBank) {
    KernelEngine engine;
    BankStateRefOut ref;
    std::string holder;
    EXPECT_FALSE(fillBankStateRef(engine, "user-folder", "/b", "p", ref, holder));
    EXPECT_EQ(ref.id, nullptr);
    EXPECT_EQ(ref.source, nullptr);
}

SamplerPadOverride pad(const std::string& id, std::uint32_t flags = kPadGain) {
    SamplerPadOverride override;
    override.id = id;
    override.flags = flags;
    return override;
}

TEST(EngineBank, PadOverridesAreValidatedBeforePublication) {
    KernelEngine engine;
    ASSERT_TRUE(engine.publishSamplerPadOverrides({pad("kick")}));
    const auto held = engine.currentPadOverrides();
    const SamplerPadOverrides tooMany(257, pad("p"));
    const SamplerPadOverrides refused[] = {tooMany, {pad("")}, {pad(std::string(161, 'p'))}, {pad("snare", 0)}};
    for (const SamplerPadOverrides& set : refused) {
        EXPECT_FALSE(engine.publishSamplerPadOverrides(set));
        EXPECT_EQ(engine.currentPadOverrides(), held);
    }
    EXPECT_EQ(engine.padOverrideGeneration(), 1u);
    EXPECT_TRUE(engine.publishSamplerPadOverrides({pad(std::string(160, 'p'))}));
    EXPECT_TRUE(engine.publishSamplerPadOverrides(SamplerPadOverrides(256, pad("p"))));
    EXPECT_TRUE(engine.publishSamplerPadOverrides({}));  // clears
    EXPECT_TRUE(engine.currentPadOverrides()->empty());
    EXPECT_EQ(engine.padOverrideGeneration(), 4u);
    for (int key = 0; key < 128; ++key) EXPECT_EQ(engine.velocitySensitivity(key), 1.0f);
    EXPECT_EQ(engine.resolveSamplerVelocity(60, 0.3), 0.3);
}

TEST(EngineBank, RetiredSetsLiveOnlyWhileAReaderMayHoldThem) {
    KernelEngine engine;
    EXPECT_EQ(engine.padOverridesForAudio(), nullptr);
    engine.publishSamplerPadOverrides({pad("a")});
    engine.publishSamplerPadOverrides({pad("b")});
    EXPECT_EQ(engine.retiredPadOverrideCount(), 0u);  // no reader: only the current set lives

    const SamplerPadOverrides* read = engine.padOverridesForAudio();
    ASSERT_EQ(read, engine.currentPadOverrides().get());
    engine.publishSamplerPadOverrides({pad("c")});
    engine.publishSamplerPadOverrides({pad("d")});
    EXPECT_EQ(engine.retiredPadOverrideCount(), 1u);  // the set the reader holds
    EXPECT_EQ(read->at(0).id, "b");

    EXPECT_EQ(engine.padOverridesForAudio()->at(0).id, "d");
    engine.publishSamplerPadOverrides({pad("e")});
    EXPECT_EQ(engine.retiredPadOverrideCount(), 1u);  // "d", now retired but read
    engine.padOverridesForAudio();
    engine.publishSamplerPadOverrides({pad("f")});
    EXPECT_EQ(engine.retiredPadOverrideCount(), 1u);
}

}  // namespace
}  // namespace velto::test
