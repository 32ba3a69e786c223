// Bank control against a fake controller: the editor's bank messages, load
// requests and replies, bank presets, folder picking and the bank state text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_control.h"
#include "banks/bank_folder_picker.h"
#include "banks/bank_reply.h"

namespace velto::test {
namespace {

// One recorded requestRuntimeBank call, kept field for field, so tests can check exactly what the
// control asked the processor to load.
struct Request {
    std::string source, path, sha256, instrument;
};

// Stands in for the controller side of BankControl: every outgoing JSON text, parameter edit, load
// request, pad set and preset selection is appended to a public vector in call order, and
// acceptPads, pickedPath and pickError steer its answers.
class FakeHost : public BankControlHost {
public:
    void sendBankJson(const std::string& json) override { sent.push_back(json); }
    void editParam(unsigned index, double plain) override { edits.emplace_back(index, plain); }
    // Always reports 0, so anything BankControl derives from current parameter values sees zero.
    double readParam(unsigned) override { return 0.0; }
    void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                            const std::string& instrument) override {
        requests.push_back({source, path, sha256, instrument});
    }
    // The pad set is recorded whether or not it is accepted; acceptPads alone decides the return
    // value, which the pad test uses to show that BankControl keeps pads only when this returns
    // true.
    bool applyPadOverrides(const SamplerPadOverrides& pads) override {
        applied.push_back(pads);
        return acceptPads;
    }
    // The pick succeeds exactly when pickedPath is non-empty; when it is empty, a set or empty
    // pickError separates the error answer from the cancelled answer in the folder-picking test.
    bool pickFolder(std::string& path, std::string& error) override {
        path = pickedPath;
        error = pickError;
        return !pickedPath.empty();
    }
    // Each entry joins id and name with "/", e.g. "warm/Warm".
    void notePresetSelected(const std::string& id, const std::string& name) override {
        selected.push_back(id + "/" + name);
    }

    std::vector<std::string> sent;
    std::vector<std::pair<unsigned, double>> edits;
    std::vector<Request> requests;
    std::vector<SamplerPadOverrides> applied;
    std::vector<std::string> selected;
    bool acceptPads = true;
    std::string pickedPath, pickError;
};

// A bridge message with only its type set; each test fills in the other fields it needs.
BridgeMessage message(const std::string& type) {
    BridgeMessage m;
    m.type = type;
    return m;
}

// The presets member expected whenever no bank supplies presets: bankScoped false and eight
// factory items. It is spliced verbatim into the expected state texts, so any change to the
// factory list must be mirrored here.
const char* const kFactoryItems =
    R"("presets":{"bankScoped":false,"items":[{"id":"factory-1","name":"Classic Voradez"},)"
    R"({"id":"factory-2","name":"Buzzy Mbira"},{"id":"factory-3","name":"Soft Thumb"},)"
    R"({"id":"factory-4","name":"Deep Marimbula-ish"},{"id":"factory-5","name":"Wide Lullaby"},)"
    R"({"id":"factory-6","name":"Dream Box"},{"id":"factory-7","name":"Antique Music Box"},)"
    R"({"id":"factory-8","name":"Toy Ballerina"}]})";

StagedBank bankWithPresets() {
    StagedBank bank;
    bank.instrumentId = "piano";
    bank.instrumentName = "Piano";
    bank.instrumentKind = "instruments";
    bank.positionings = {{"piano", "Piano", "instruments"}, {"drums", "Drums", "kits"}};
    bank.presets = {{"warm", "Warm", "piano", {{"tine.decay", 1.5}, {"master.level", 0.1}, {"unknown", 3}}},
                    {"hits", "Hits", "drums", {{"tine.pluck", 0.25}}}};
    return bank;
}

// Each test gets a fresh FakeHost and a BankControl holding its address; host is declared first,
// so it is built before the control and destroyed after it.
class BankControlTest : public ::testing::Test {
protected:
    FakeHost host;
    BankControl control{&host};

    // Sends a user-folder load request, with the instrument empty by default. ASSERT_TRUE inside a
    // void helper ends only the helper, so the calling test keeps running after a false result.
    void loadFolder(const std::string& path, const std::string& instrument = "") {
        BridgeMessage load = message("velto.loadBank");
        load.source = "user-folder";
        load.bankPath = path;
        load.instrument = instrument;
        ASSERT_TRUE(control.handleMessage(load));
    }
};

// With no bank loaded, the state text has empty pads and banks and no runtime member. The four
// false results show that handleMessage refuses an unknown type and any message that lacks the
// field its type needs.
TEST_F(BankControlTest, QueryWithoutBankListsFactoryPresets) {
    ASSERT_TRUE(control.handleMessage(message("velto.getBankState")));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::string(R"({"type":"velto.bankState","reason":"query","stateVersion":1,"pads":{},)"
                                        R"("banks":[],)") +
                                kFactoryItems + "}");
    EXPECT_FALSE(control.handleMessage(message("velto.somethingElse")));
    EXPECT_FALSE(control.handleMessage(message("velto.loadBankPreset")));   // no id
    EXPECT_FALSE(control.handleMessage(message("velto.loadBank")));         // no source, no id
    EXPECT_FALSE(control.handleMessage(message("velto.setPadOverrides")));  // no pad set
}

// Embedded and compiled sources both answer bank-missing with the id that was asked for, and
// neither one reaches the processor, so no load request is recorded.
TEST_F(BankControlTest, EmbeddedAndCompiledBanksAreMissing) {
    BridgeMessage load = message("velto.loadBank");
    load.source = "embedded";
    load.id = "x";
    ASSERT_TRUE(control.handleMessage(load));
    control.handleCompiledBank("y");
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_NE(host.sent[0].find(R"("reason":"loadBank")"), std::string::npos);
    EXPECT_NE(host.sent[0].find(R"(,"error":{"code":"bank-missing","requestedId":"x"}})"), std::string::npos);
    EXPECT_NE(host.sent[1].find(R"("error":{"code":"bank-missing","requestedId":"y"})"), std::string::npos);
    EXPECT_TRUE(host.requests.empty());
}

// A folder load only forwards a request, and the state is sent when the reply arrives. A bare "ok"
// reply with no bank lines still marks the runtime as loaded and reports source and locator with
// an empty positionings list, keeping the factory presets.
TEST_F(BankControlTest, FolderLoadRequestsTheProcessorAndAdoptsABareOk) {
    loadFolder("/banks/a", "piano");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].source, "user-folder");
    EXPECT_EQ(host.requests[0].path, "/banks/a");
    EXPECT_EQ(host.requests[0].instrument, "piano");
    EXPECT_TRUE(host.sent.empty());  // the reply sends the state

    control.adoptRuntimeBankReply("ok");
    EXPECT_TRUE(control.runtimeLoaded());
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::string(R"({"type":"velto.bankState","reason":"loadBank","stateVersion":1,)"
                                        R"("pads":{},"banks":[],"runtime":{"source":"user-folder",)"
                                        R"("locator":"/banks/a","positionings":[]},)") +
                                kFactoryItems + "}");
}

// An empty path fails inside BankControl. The error names the source "user-folder" as the
// requested id because there is no path to name.
TEST_F(BankControlTest, FolderLoadWithoutPathIsMissing) {
    loadFolder("");
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find(R"("error":{"code":"bank-missing","requestedId":"user-folder"})"), std::string::npos);
    EXPECT_TRUE(host.requests.empty());
}

// A reply encoded from a staged bank fills in instrument, positionings and presets. positionings()
// holds each entry as tab-joined id, name and list, and all three params of "warm" are kept,
// "unknown" included. Once the bank supplies presets, bankScoped becomes true and they replace the
// factory list.
TEST_F(BankControlTest, FullReplyGivesInstrumentPositioningsAndBankPresets) {
    loadFolder("/banks/a");
    const StagedBank bank = bankWithPresets();
    control.adoptRuntimeBankReply(encodeRuntimeBankReply("ok", "", &bank));
    EXPECT_EQ(control.instrumentId(), "piano");
    EXPECT_EQ(control.instrumentList(), "instruments");
    ASSERT_EQ(control.positionings().size(), 2u);
    EXPECT_EQ(control.positionings()[1], "drums\tDrums\tkits");
    ASSERT_EQ(control.presets().size(), 2u);
    EXPECT_EQ(control.presets()[0].params.size(), 3u);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0],
              R"({"type":"velto.bankState","reason":"loadBank","stateVersion":1,"pads":{},"banks":[],)"
              R"("runtime":{"source":"user-folder","locator":"/banks/a","instrument":{"id":"piano","name":"Piano",)"
              R"("list":"instruments"},"positionings":[{"id":"piano","name":"Piano","list":"instruments"},)"
              R"({"id":"drums","name":"Drums","list":"kits"}]},"presets":{"bankScoped":true,"items":[)"
              R"({"id":"warm","name":"Warm","instrument":"piano","params":{"tine.decay":1.5,)"
              R"("master.level":0.10000000000000001,"unknown":3}},{"id":"hits","name":"Hits","instrument":"drums",)"
              R"("params":{"tine.pluck":0.25}}]}})");
}

// A hand-built reply. After "ok", the empty message line and the instrument line, lines that start
// with 0x01 are presets whose params are name=value items separated by 0x1F. Items with no "=", a
// non-numeric value or an infinite value are dropped. A preset left with no items, or one with an
// empty id, is dropped entirely. The remaining non-empty line, "extra\tline", counts as a
// positioning, and the empty line is skipped.
TEST_F(BankControlTest, PresetLinesKeepOnlyItemsWithAFiniteValue) {
    loadFolder("/banks/a");
    control.adoptRuntimeBankReply(std::string("ok\n\npiano\tPiano\tinstruments\n") +
                                  "\x01p1\tOne\t\ttine.decay=1.5\x1Fnoequals\x1Fx=abc\x1Fy=inf\n" +
                                  "\x01p2\tTwo\t\tnoequals\n" + "\x01\tNo id\t\ta=1\n" + "\n" + "extra\tline");
    ASSERT_EQ(control.presets().size(), 1u);
    EXPECT_EQ(control.presets()[0].params, (std::vector<std::pair<std::string, double>>{{"tine.decay", 1.5}}));
    EXPECT_EQ(control.positionings(), std::vector<std::string>{"extra\tline"});
}

// A failed reply clears the source and the loaded flag but keeps the requested instrument, and the
// error's requestedId is that instrument. No runtime member is sent after a failure. With no
// instrument asked for, the second load's error names "/banks/b".
TEST_F(BankControlTest, FailedReplyClearsTheBankAndNamesWhatWasAsked) {
    loadFolder("/banks/a", "drums");
    control.adoptRuntimeBankReply("bank-hash-mismatch\nasset \"x\" is 3 bytes");
    EXPECT_FALSE(control.runtimeLoaded());
    EXPECT_EQ(control.source(), "");
    EXPECT_EQ(control.requestedInstrument(), "drums");  // kept
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find(R"("error":{"code":"bank-hash-mismatch","requestedId":"drums"})"), std::string::npos);
    EXPECT_EQ(host.sent[0].find("\"runtime\""), std::string::npos);

    loadFolder("/banks/b");
    control.adoptRuntimeBankReply("missing\n/banks/b");
    EXPECT_NE(host.sent[1].find(R"("error":{"code":"missing","requestedId":"/banks/b"})"), std::string::npos);
}

// A hosted load whose pin is malformed fails inside BankControl with bank-fetch-failed, naming the
// URL, and no request is forwarded to the processor.
TEST_F(BankControlTest, HostedFetchFailureReportsTheUrl) {
    BridgeMessage load = message("velto.loadBank");
    load.source = "hosted";
    load.url = "https://example.invalid/bank.zip";
    load.sha256 = "abc";  // not a 64-character pin: fails before any network access
    ASSERT_TRUE(control.handleMessage(load));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(
        host.sent[0].find(R"("error":{"code":"bank-fetch-failed","requestedId":"https://example.invalid/bank.zip"})"),
        std::string::npos);
    EXPECT_TRUE(host.requests.empty());
}

// Choosing a preset of the instrument already loaded maps its param names to parameter indices
// (tine.decay to 3, master.level to 9) and skips names it does not know. It then notes the
// selection and sends one state text without issuing a new load.
TEST_F(BankControlTest, PresetOfTheActiveInstrumentEditsParameters) {
    loadFolder("/banks/a");
    const StagedBank bank = bankWithPresets();
    control.adoptRuntimeBankReply(encodeRuntimeBankReply("ok", "", &bank));
    host.sent.clear();
    BridgeMessage preset = message("velto.loadBankPreset");
    preset.id = "warm";
    ASSERT_TRUE(control.handleMessage(preset));
    EXPECT_EQ(host.edits, (std::vector<std::pair<unsigned, double>>{{3, 1.5}, {9, 0.1}}));
    EXPECT_EQ(host.selected, std::vector<std::string>{"warm/Warm"});
    EXPECT_EQ(control.selectedPresetId(), "warm");
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.requests.size(), 1u);  // no reload
}

// A preset bound to another instrument first re-requests the same folder with that instrument,
// then applies its edits at once (tine.pluck to index 2). The state text waits for the reload's
// reply. An unknown preset id answers bank-missing, naming that id.
TEST_F(BankControlTest, PresetOfAnotherInstrumentReloadsFirst) {
    loadFolder("/banks/a");
    const StagedBank bank = bankWithPresets();
    control.adoptRuntimeBankReply(encodeRuntimeBankReply("ok", "", &bank));
    host.sent.clear();
    control.handleBankPreset("hits");
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[1].path, "/banks/a");
    EXPECT_EQ(host.requests[1].instrument, "drums");
    EXPECT_EQ(host.edits, (std::vector<std::pair<unsigned, double>>{{2, 0.25}}));
    EXPECT_TRUE(host.sent.empty());  // the reload's reply sends the state

    control.handleBankPreset("nope");
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find(R"("error":{"code":"bank-missing","requestedId":"nope"})"), std::string::npos);
}

// Pads the host rejects are neither stored nor announced; accepted pads are stored and announced
// with reason setPadOverrides. handleMessage returns true both times, so its result only says the
// message was understood, not that the pads took effect.
TEST_F(BankControlTest, PadOverridesAreKeptOnlyWhenForwarded) {
    BridgeMessage pads = message("velto.setPadOverrides");
    pads.hasPads = true;
    SamplerPadOverride pad;
    pad.id = "kick";
    pad.flags = kPadGain;
    pad.gain = 2;
    pads.pads = {pad};
    host.acceptPads = false;
    EXPECT_TRUE(control.handleMessage(pads));
    EXPECT_TRUE(control.pads().empty());
    EXPECT_TRUE(host.sent.empty());
    host.acceptPads = true;
    EXPECT_TRUE(control.handleMessage(pads));
    EXPECT_EQ(control.pads().size(), 1u);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find(R"("reason":"setPadOverrides","stateVersion":1,"pads":{"kick":{"gain":2}})"),
              std::string::npos);
}

// Three picks give three folderPicked replies in order: the path, the error text, and cancelled
// when both path and error come back empty.
TEST_F(BankControlTest, PickingAFolderAnswersPathErrorOrCancel) {
    host.pickedPath = "/home/u/bank";
    ASSERT_TRUE(control.handleMessage(message("velto.pickFolder")));
    host.pickedPath.clear();
    host.pickError = "this build has no folder picker";
    control.handlePickFolder();
    host.pickError.clear();
    control.handlePickFolder();
    EXPECT_EQ(host.sent, (std::vector<std::string>{
                             R"({"type":"velto.folderPicked","ok":true,"path":"/home/u/bank"})",
                             R"({"type":"velto.folderPicked","ok":false,"error":"this build has no folder picker"})",
                             R"({"type":"velto.folderPicked","ok":false,"cancelled":true})"}));
}

// A picker that always succeeds with "/chosen", used to show that pickBankFolder hands the pick to
// whichever picker is installed.
class ChosenFolder : public BankFolderPicker {
public:
    bool pick(std::string& path, std::string&) override {
        path = "/chosen";
        return true;
    }
};

// With no picker installed, pickBankFolder clears the path and reports a fixed error. Installing
// nullptr at the end restores that state and drops the pointer to the local picker before it goes
// out of scope.
TEST(BankFolderPicking, NoPickerUntilTheEditorInstallsOne) {
    std::string path = "stale", error;
    EXPECT_FALSE(pickBankFolder(path, error));
    EXPECT_EQ(path, "");
    EXPECT_EQ(error, "this build has no folder picker");
    ChosenFolder chosen;
    installBankFolderPicker(&chosen);
    EXPECT_TRUE(pickBankFolder(path, error));
    EXPECT_EQ(path, "/chosen");
    EXPECT_EQ(error, "");
    installBankFolderPicker(nullptr);
    EXPECT_FALSE(pickBankFolder(path, error));
}

// A null outcome encodes as "missing". A successful encoding holds the outcome, an empty message
// line, the chosen instrument line, every positioning line (so piano appears twice) and one line
// per preset. splitFields always yields exactly n fields: extra fields stay joined in the last
// one, and missing ones are empty strings.
TEST(BankReply, EncodingAndFieldSplitting) {
    EXPECT_EQ(encodeRuntimeBankReply(nullptr, "why", nullptr), "missing\nwhy");
    EXPECT_EQ(encodeRuntimeBankReply("bank-malformed", "bad", nullptr), "bank-malformed\nbad");
    const StagedBank bank = bankWithPresets();
    EXPECT_EQ(encodeRuntimeBankReply("ok", "", &bank),
              "ok\n\npiano\tPiano\tinstruments\npiano\tPiano\tinstruments\ndrums\tDrums\tkits\n"
              "\x01warm\tWarm\tpiano\ttine.decay=1.5\x1Fmaster.level=0.10000000000000001\x1Funknown=3\n"
              "\x01hits\tHits\tdrums\ttine.pluck=0.25");
    EXPECT_EQ(splitFields("a\tb\tc\td", 3), (std::vector<std::string>{"a", "b", "c\td"}));
    EXPECT_EQ(splitFields("a", 3), (std::vector<std::string>{"a", "", ""}));
    EXPECT_EQ(splitFields("", 2), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace velto::test
