// The processor's component state and the controller's messages, driven
// directly: what each message changes in the next state, the bank request's
// replies, what wins when a restore and automation meet, reads at the
// 4096-byte piece boundary, and the health report a state save sends first.
#include "processor_fixture.h"

#include <optional>

#include "bank_fixture.h"
#include "engine/runtime_bank_handoff.h"
#include "tools/host/component_state.h"
#include "tools/host/host_message.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ProcessorState : public ProcessorFixture {
protected:
    std::string state() {
        std::vector<char> bytes;
        EXPECT_EQ(host::captureStream([&](IBStream* s) { return processor->getState(s); }, bytes), kResultOk);
        return {bytes.begin(), bytes.end()};
    }

    tresult restore(const std::string& document) {
        return host::replayStream({document.begin(), document.end()},
                                  [&](IBStream* s) { return processor->setState(s); });
    }

    tresult send(const char* id, std::optional<std::string> json) {
        IPtr<IMessage> message = owned(static_cast<IMessage*>(new host::Message));
        message->setMessageID(id);
        if (json) message->getAttributes()->setBinary("json", json->data(), static_cast<uint32>(json->size()));
        return processor->notify(message);
    }

    bool stateHas(const std::string& part) { return state().find(part) != std::string::npos; }
};

constexpr const char* kBankDocument =
    R"({"bank":{"id":"demo","source":"user-folder","locator":"/banks/demo","presetId":"first"}})";

TEST_F(ProcessorState, ControllerMessagesChangeTheNextState) {
    EXPECT_EQ(send("velto.ccMap", R"([{"cc":7,"path":"master.level"}])"), kResultOk);
    EXPECT_TRUE(stateHas(R"("ccMap":{"version":1,"bindings":[{"cc":7,"path":"master.level"}]})"));
    EXPECT_EQ(send("velto.ccMap", R"([{"cc":7,"path":)"), kResultOk) << "a broken map changes nothing";
    EXPECT_EQ(send("velto.ccMap", std::nullopt), kResultOk);
    EXPECT_TRUE(stateHas(R"("bindings":[{"cc":7,"path":"master.level"}])"));

    EXPECT_EQ(send("velto.padOverrides", R"({"p1":{"gain":2}})"), kResultOk);
    EXPECT_TRUE(stateHas(R"("sampler":{"v":1,"pads":{"p1":{"gain":2}}})"));
    EXPECT_EQ(send("velto.padOverrides", "{"), kResultOk);
    EXPECT_TRUE(stateHas(R"("pads":{"p1":{"gain":2}})"));

    // The preset named last goes into the kept bank reference; a note without
    // text clears it.
    ASSERT_EQ(restore(kBankDocument), kResultOk);
    EXPECT_TRUE(stateHas(R"("locator":"/banks/demo","source":"user-folder","presetId":"first"})"));
    EXPECT_EQ(send("velto.diag.presetLoaded", "second"), kResultOk);
    EXPECT_TRUE(stateHas(R"("presetId":"second"})"));
    EXPECT_EQ(send("velto.diag.presetLoaded", std::nullopt), kResultOk);
    EXPECT_TRUE(stateHas(R"("source":"user-folder"}})"));

    sink.messages.clear();
    for (const char* poll : {"velto.diag.transportPoll", "velto.diag.feedDrain", "velto.diag.resetCounters"})
        EXPECT_EQ(send(poll, std::nullopt), kResultOk) << poll;
    EXPECT_EQ(send("velto.stageResourceSlot", "x"), kResultFalse);
    EXPECT_TRUE(sink.messages.empty()) << "polls are answered with nothing";
}

// Every request with a payload is answered; a load that fails, also one the
// engine refuses after the loader accepted the folder, is recorded and
// reported with the health report.
TEST_F(ProcessorState, RuntimeBankRequestsAreAnswered) {
    const SampleBank bank;
    const std::string refused = std::string("bank-too-large\n") + kEngineRefusedBankMessage;
    const struct {
        std::optional<std::string> request;
        std::optional<std::string> reply;
        bool reported;
    } cases[] = {
        {"user-folder", "bank-missing\n", false},  // no locator line
        {"\n/banks/demo\n\ntines", "bank-missing\ncannot read /banks/demo/bank.json", true},
        {"user-folder\n" + bank.path() + "\n\npiano", refused, true},
        {std::nullopt, std::nullopt, false},  // no payload, no reply
    };
    for (const auto& c : cases) {
        sink.messages.clear();
        EXPECT_EQ(send("velto.loadRuntimeBank", c.request), kResultOk);
        const auto replies = sink.named("velto.runtimeBankResult");
        ASSERT_EQ(replies.size(), c.reply ? 1u : 0u);
        if (c.reply) {
            EXPECT_EQ(replies[0].json, c.reply);
        }
        EXPECT_EQ(sink.named("velto.runtimeDiagnostics").size(), c.reported ? 1u : 0u);
    }
    EXPECT_FALSE(stateHas(R"("bank")")) << "a refused bank is not named in the state";
}

// A state naming a bank folder loads it again; the engine refuses it, which is
// recorded and reported, and the reference is still written back so the
// project keeps naming its bank.
TEST_F(ProcessorState, RestoredBankIsRecalledAndKept) {
    const SampleBank bank;
    const std::string document = R"({"bank":{"version":1,"id":"demo","locator":")" + bank.path() +
                                 R"(","source":"user-folder","instrument":"piano"}})";
    const velto_runtime_diagnostic_ring& store = processor->kernelEngine().diagnostics();
    const std::uint32_t recorded = store.count;
    sink.messages.clear();
    ASSERT_EQ(restore(document), kResultOk);

    ASSERT_EQ(store.count, recorded + 2) << "the refused load, then the bank this build does not contain";
    EXPECT_NE(std::string(store.records[recorded].message).find(kEngineRefusedBankMessage), std::string::npos);
    EXPECT_EQ(store.records[recorded + 1].code, static_cast<std::uint32_t>(DiagnosticCode::kBankMissing));
    EXPECT_EQ(sink.named("velto.runtimeDiagnostics").size(), 1u);
    EXPECT_NE(state().find(document.substr(1, document.size() - 2)), std::string::npos) << state();
}

// "{}" keeps the parameters, variation and CC map and clears the overrides; a
// reference to a bank this build cannot load is kept and recorded.
TEST_F(ProcessorState, RestoreAppliesOnlyWhatTheDocumentCarries) {
    ASSERT_EQ(restore(R"({"params":{"tine.pluck":0.3},"variation":4,"ccMap":[{"cc":1,"path":"tine.buzz"}],)"
                      R"("sampler":{"v":1,"pads":{"a":{"pan":1}}}})"),
              kResultOk);
    ASSERT_EQ(restore("{}"), kResultOk);
    const std::string after = state();
    EXPECT_NE(after.find(R"("tine.pluck":0.3,)"), std::string::npos) << after;
    EXPECT_NE(after.find(R"("variation":4,"ccMap":)"), std::string::npos) << after;
    EXPECT_EQ(after.find("sampler"), std::string::npos) << after;

    const velto_runtime_diagnostic_ring& store = processor->kernelEngine().diagnostics();
    const std::uint32_t recorded = store.count;
    ASSERT_EQ(restore(R"({"bank":{"id":"compiled","source":"embedded"}})"), kResultOk);
    EXPECT_TRUE(stateHas(R"("bank":{"version":1,"id":"compiled","source":"embedded"})"));
    ASSERT_EQ(store.count, recorded + 1);
    EXPECT_EQ(store.records[recorded].code, static_cast<std::uint32_t>(DiagnosticCode::kBankMissing));
}

// A pad without a name cannot be held; the rest of the document's set replaces
// the previous one.
TEST_F(ProcessorState, RestoredPadsReplaceThePreviousSetWithoutUnnamedPads) {
    ASSERT_EQ(restore(R"({"sampler":{"v":1,"pads":{"old":{"gain":2}}}})"), kResultOk);
    ASSERT_EQ(restore(R"({"sampler":{"v":1,"pads":{"":{"gain":3},"a":{"pan":1}}}})"), kResultOk);
    const auto& pads = processor->kernelEngine().currentPadOverrides();
    ASSERT_EQ(pads->size(), 1u);
    EXPECT_EQ(pads->at(0).id, "a");
}

// A restore reaches the audio thread at the start of its next sub-block; an
// automation point in that block comes later and wins, anywhere in the block.
TEST_F(ProcessorState, AutomationInTheSameBlockWinsOverARestore) {
    ASSERT_TRUE(configure(48000.0, 512));
    std::vector<std::vector<float>> channels(2);
    const struct {
        int32 offset;  // of the automation point, -1 for none
        const char* expected;
    } cases[] = {{-1, R"("tine.pluck":0.1,)"}, {0, R"("tine.pluck":0.9,)"}, {300, R"("tine.pluck":0.9,)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ASSERT_EQ(restore(R"({"params":{"tine.pluck":0.1}})"), kResultOk);
        EXPECT_TRUE(stateHas(R"("tine.pluck":0.1,)")) << "saved before any block runs";
        std::vector<Point> points;
        if (c.offset >= 0) points.push_back({2, c.offset, 0.9});
        ASSERT_EQ(render(512, {}, points, channels), kResultOk);
        EXPECT_TRUE(stateHas(c.expected)) << state();
    }
}

// Documents are read in pieces of 4096 bytes: a read that fills a piece is
// followed by another, so documents of whole pieces are read to their end.
TEST_F(ProcessorState, DocumentsOfWholePiecesAreReadToTheEnd) {
    for (size_t size : {4095u, 4096u, 8192u}) {
        std::string document = R"({"params":{"master.level":0.5}})";
        document.insert(document.size() - 1, std::string(size - document.size(), ' '));
        ASSERT_EQ(document.size(), size);
        EXPECT_EQ(restore(document), kResultOk) << size;
        EXPECT_TRUE(stateHas(R"("master.level":0.5})")) << size;
    }
}

TEST_F(ProcessorState, SaveFirstReportsUnreadDiagnostics) {
    ASSERT_TRUE(configure(48000.0, 256));
    std::vector<std::vector<float>> channels(2);
    EXPECT_EQ(render(512, {}, {}, channels), kResultFalse);  // longer than declared: recorded on the audio side
    sink.messages.clear();
    state();
    ASSERT_EQ(sink.named("velto.runtimeDiagnostics").size(), 1u);
    sink.messages.clear();
    state();
    EXPECT_TRUE(sink.named("velto.runtimeDiagnostics").empty()) << "nothing new to report";
}

}  // namespace
}  // namespace velto::test
