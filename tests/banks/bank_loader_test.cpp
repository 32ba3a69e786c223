// The runtime bank loader: every outcome and message from a bank folder built
// on the spot, and the staged bank a valid folder gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "bank_fixture.h"
#include "banks/bank_paths.h"
#include "banks/runtime_bank.h"

namespace velto::test {
namespace {

// One broken-bank scenario. breakBank edits a fresh valid bank, and the load must then give
// outcome and, when message is non-empty, exactly that text. arenaLimit 0 applies no limit, since
// other loads with 0 succeed.
struct FailureCase {
    const char* name;
    std::function<void(SampleBank&)> breakBank;
    RuntimeBankOutcome outcome;
    std::string message;  // "@" stands for the bank folder
    std::string instrument = "";
    std::size_t arenaLimit = 0;
};

// Only the first "@" is replaced, so a message can name the folder once.
std::string withFolder(std::string text, const std::string& folder) {
    const std::size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, folder);
    return text;
}

// Rewrites the manifest with a single asset entry while keeping the piano instrument, so each case
// changes only the asset under test.
void replaceToneEntry(SampleBank& bank, const std::string& entry) {
    bank.writeManifest(jsonArray({entry}), R"([{"id":"piano","name":"Piano","document":"piano.json"}])");
}

// Every case starts from a fresh SampleBank and changes one thing, so each outcome and message can
// be traced to that one change.
TEST(BankLoader, EveryFailureHasItsOutcomeAndMessage) {
    // A pin of the right length whose digits do not match tone.wav's hash.
    const std::string wrongHash = std::string(64, 'A');
    const std::vector<FailureCase> cases = {
        {"no manifest", [](SampleBank& b) { std::filesystem::remove(b.file("bank.json")); }, kRuntimeBankMissing,
         "cannot read @/bank.json"},
        {"manifest not an object", [](SampleBank& b) { b.write("bank.json", "[1,2]"); }, kRuntimeBankMalformed,
         "bank.json is not a JSON object"},
        {"manifest not JSON", [](SampleBank& b) { b.write("bank.json", "{\"id\":"); }, kRuntimeBankMalformed,
         "bank.json is not a JSON object"},
        {"wrong format", [](SampleBank& b) { b.write("bank.json", R"({"format":"velto-sound-pack/v2","id":"x"})"); },
         kRuntimeBankMalformed, "bank.json format is \"velto-sound-pack/v2\", expected velto-sound-pack/v1"},
        {"no id",
         [](SampleBank& b) { b.write("bank.json", R"({"format":"velto-sound-pack/v1","id":"","assetTable":[]})"); },
         kRuntimeBankMalformed, "bank.json declares no id"},
        {"no asset table", [](SampleBank& b) { b.writeManifest("[]", "[]"); }, kRuntimeBankMalformed,
         "bank.json declares no assetTable"},
        {"asset without path", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone"})"); }, kRuntimeBankMalformed,
         "assetTable entry missing id or path"},
        {"parent path", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone","path":"../x.wav"})"); },
         kRuntimeBankMalformed, "asset \"tone\" path escapes the bank directory"},
        {"absolute path", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone","path":"/x.wav"})"); },
         kRuntimeBankMalformed, "asset \"tone\" path escapes the bank directory"},
        {"backslash path", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone","path":"a\\b.wav"})"); },
         kRuntimeBankMalformed, "asset \"tone\" path escapes the bank directory"},
        {"codec", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone","path":"tone.wav","codec":"flac"})"); },
         kRuntimeBankUnsupportedCodec,
         "asset \"tone\" codec \"flac\" is not decoded by the native runtime loader (wav only)"},
        {"asset file missing", [](SampleBank& b) { replaceToneEntry(b, R"({"id":"tone","path":"gone.wav"})"); },
         kRuntimeBankMissing, "asset \"tone\" file missing: gone.wav"},
        {"size mismatch",
         [](SampleBank& b) {
             // The file is 1001 bytes, and the declared 1000.7 is read as 1000, as the message
             // shows. The size difference is reported as a hash mismatch.
             b.write("big.wav", std::string(1001, 'x'));
             replaceToneEntry(b, R"({"id":"tone","path":"big.wav","bytes":1000.7})");
         },
         kRuntimeBankHashMismatch, "asset \"tone\" is 1001 bytes, manifest declares 1000"},
        {"uppercase hash",
         [wrongHash](SampleBank& b) {
             replaceToneEntry(b, R"({"id":"tone","path":"tone.wav","sha256":")" + wrongHash + "\"}");
         },
         kRuntimeBankHashMismatch, ""},  // message checked below: it names the file's hash
        {"zone names an undeclared asset",
         [](SampleBank& b) { b.writeInstrument("piano.json", R"([{"id":"z1","assetId":"nope"}])"); },
         kRuntimeBankMalformed, "zone \"z1\" names asset \"nope\" which the assetTable does not declare"},
        {"unsupported WAV",
         [](SampleBank& b) {
             // 8-bit PCM (format tag 1) in a well-formed file is still refused as an unsupported
             // codec.
             WavShape shape;
             shape.bitsPerSample = 8;
             b.write("tone.wav", wavFile(shape, std::vector<std::uint8_t>(10, 0x80)));
             replaceToneEntry(b, R"({"id":"tone","path":"tone.wav"})");
         },
         kRuntimeBankUnsupportedCodec, "asset \"tone\": unsupported WAV format tag 1 / 8-bit"},
        {"unknown instrument",
         [](SampleBank& b) {
             // Neither instrument has a name, so the known list in the message uses their ids, a
             // and b. The case asks for "drum".
             b.writeManifest(jsonArray({b.assetEntry("tone", "tone.wav")}),
                             R"([{"id":"a","document":"piano.json"},{"id":"b","document":"piano.json"}])");
         },
         kRuntimeBankInstrumentUnknown, "bank test-bank has no instrument or kit \"drum\" (known: a, b)", "drum"},
        {"unknown instrument, none listed",
         [](SampleBank& b) { b.writeManifest(jsonArray({b.assetEntry("tone", "tone.wav")}), "[]"); },
         kRuntimeBankInstrumentUnknown, "bank test-bank has no instrument or kit \"drum\" (the bank lists none)",
         "drum"},
        {"no document named",
         [](SampleBank& b) { b.writeManifest(jsonArray({b.assetEntry("tone", "tone.wav")}), R"([{"id":"a"}])"); },
         kRuntimeBankMalformed, "bank.json names no readable instrument/kit document"},
        {"escaping document",
         [](SampleBank& b) {
             // A document path containing ".." gets the same message as a manifest that names no
             // document.
             b.writeManifest(jsonArray({b.assetEntry("tone", "tone.wav")}),
                             R"([{"id":"a","document":"../piano.json"}])");
         },
         kRuntimeBankMalformed, "bank.json names no readable instrument/kit document"},
        {"instrument document missing", [](SampleBank& b) { std::filesystem::remove(b.file("piano.json")); },
         kRuntimeBankMissing, "instrument document missing: piano.json"},
        {"instrument document not an object", [](SampleBank& b) { b.write("piano.json", "\"zones\""); },
         kRuntimeBankMalformed, "instrument document is not a JSON object"},
        {"instrument document format",
         [](SampleBank& b) { b.write("piano.json", R"({"format":"other","zones":[{}]})"); }, kRuntimeBankMalformed,
         "instrument document format is \"other\", expected velto-sampler-instrument/v1"},
        {"no zones", [](SampleBank& b) { b.writeInstrument("piano.json", "[]"); }, kRuntimeBankMalformed,
         "instrument document declares no zones"},
        {"no zone objects", [](SampleBank& b) { b.writeInstrument("piano.json", "[1,\"z\"]"); }, kRuntimeBankMalformed,
         "bank staged no zones or no samples"},
        {"arena one frame short", [](SampleBank&) {}, kRuntimeBankTooLarge,
         "bank needs 100 arena frames, the kernel published 99", "", 99},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBank bank;
        c.breakBank(bank);
        // Every case passes its own arenaLimit and instrument; only the arena case sets a non-zero
        // limit.
        const RuntimeBankLoad load = loadRuntimeBank(bank.path(), c.arenaLimit, c.instrument);
        EXPECT_EQ(load.outcome, c.outcome);
        if (!c.message.empty()) {
            EXPECT_EQ(load.message, withFolder(c.message, bank.path()));
        }
        // Both refusals must also leave the staged bank empty, with no id and no samples.
        if (c.outcome == kRuntimeBankTooLarge || c.outcome == kRuntimeBankInstrumentUnknown) {
            EXPECT_TRUE(load.bank.id.empty() && load.bank.samples.empty());
        }
    }
}

// The message quotes the first 16 hex digits of the file's actual hash, not the manifest's pin.
TEST(BankLoader, HashMismatchNamesTheFilesHashCut) {
    SampleBank bank;
    replaceToneEntry(bank, R"({"id":"tone","path":"tone.wav","sha256":")" + std::string(64, 'A') + "\"}");
    const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 0, "");
    EXPECT_EQ(load.message, "asset \"tone\" sha256 " + sha256Of(bank.tone).substr(0, 16) +
                                "\xE2\x80\xA6 does not match the manifest");
    // The same hash in lowercase matches.
    replaceToneEntry(bank, R"({"id":"tone","path":"tone.wav","sha256":")" + sha256Of(bank.tone) + "\"}");
    EXPECT_EQ(loadRuntimeBank(bank.path(), 0, "").outcome, kRuntimeBankOk);
}

// A limit of 100 exactly fits the asset's 100 frames; the arena case shows that 99 fails. The zone
// checks show the defaults: root key 60, high key 127, key tracking on, no loop (loop start -1), 1
// ms attack and 50 ms release.
TEST(BankLoader, ValidBankStagesManifestInstrumentAndZone) {
    SampleBank bank;
    const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 100, "");
    ASSERT_EQ(load.outcome, kRuntimeBankOk) << load.message;
    EXPECT_EQ(load.message, "");
    const StagedBank& staged = load.bank;
    EXPECT_EQ(staged.id, "test-bank");
    EXPECT_EQ(staged.version, "1.2");
    EXPECT_EQ(staged.name, "Test Bank");
    std::vector<std::uint8_t> manifest;
    ASSERT_TRUE(readWholeFile(bank.file("bank.json"), manifest));
    // The bank's sha256 is the hash of bank.json itself.
    EXPECT_EQ(staged.sha256, sha256Of(manifest));
    EXPECT_EQ(staged.instrumentId, "piano");
    EXPECT_EQ(staged.instrumentName, "Piano");
    EXPECT_EQ(staged.instrumentKind, "instruments");
    EXPECT_EQ(staged.sampleRate, 44100.0);
    ASSERT_EQ(staged.samples.size(), 100u);
    // 16-bit samples are scaled by 1/32768, so frame 3, stored as 300, becomes 300/32768.
    EXPECT_EQ(staged.samples[3], 300.0f / 32768.0f);
    ASSERT_EQ(staged.zones.size(), 1u);
    const StagedZone& zone = staged.zones[0];
    EXPECT_EQ(zone.id, "z1");
    EXPECT_EQ(zone.playFrames, 100u);
    EXPECT_EQ(zone.rootKey, 60u);
    EXPECT_EQ(zone.highKey, 127u);
    EXPECT_EQ(zone.keyTracking, 1u);
    EXPECT_EQ(zone.loopStartFrame, -1);
    EXPECT_EQ(zone.loopEnabled, 0u);
    EXPECT_EQ(zone.attackSeconds, 0.001);
    EXPECT_EQ(zone.releaseSeconds, 0.05);
}

// Three zones share two assets. Each asset's frames go into the arena once, in the order zones
// first use them: zone b's "second" (30 frames) at offset 0, zone a's tone at 30, and zone c
// reusing offset 0. The 130 frames fit a limit of 130 but not 129. The bank's rate is 22050
// because zone b comes first.
TEST(BankLoader, AssetsAreAppendedOnceAndZonesShareThem) {
    SampleBank bank;
    // 30 frames at 22050 Hz, a different rate from tone.wav's 44100.
    bank.write("second.wav", wav16(std::vector<std::int16_t>(30, 1000), 22050));
    bank.writeManifest(
        jsonArray({bank.assetEntry("tone", "tone.wav"), bank.assetEntry("second", "./sub/../second.wav")}),
        R"([{"id":"piano","document":"piano.json"}])");
    bank.writeInstrument(
        "piano.json", R"([{"id":"b","assetId":"second"},{"id":"a","assetId":"tone"},{"id":"c","assetId":"second"}])");
    // "./sub/../second.wav" holds a ".." segment and is refused; a plain "./" prefix is accepted.
    EXPECT_EQ(loadRuntimeBank(bank.path(), 0, "").outcome, kRuntimeBankMalformed);
    bank.writeManifest(jsonArray({bank.assetEntry("tone", "tone.wav"), bank.assetEntry("second", "./second.wav")}),
                       R"([{"id":"piano","document":"piano.json"}])");
    const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 130, "");
    ASSERT_EQ(load.outcome, kRuntimeBankOk) << load.message;
    ASSERT_EQ(load.bank.samples.size(), 130u);
    ASSERT_EQ(load.bank.zones.size(), 3u);
    EXPECT_EQ(load.bank.zones[0].assetOffset, 0u);
    EXPECT_EQ(load.bank.zones[1].assetOffset, 30u);
    EXPECT_EQ(load.bank.zones[2].assetOffset, 0u);
    EXPECT_EQ(load.bank.sampleRate, 22050.0);  // the first zone's asset
    EXPECT_EQ(loadRuntimeBank(bank.path(), 129, "").outcome, kRuntimeBankTooLarge);
}

// The first group is the effective window and loop: the loop is measured from playStart and is
// enabled only when valid. The last three are the loop values as read, with -1 meaning not
// recorded.
struct ZoneCase {
    const char* zone;  // members added to {"id":"z","assetId":"tone"} (100 frames)
    std::uint32_t playStart, playFrames, loopEnabled, loopStart, loopEnd, loopCrossfade;
    std::int32_t loopStartFrame, loopEndFrame, loopCrossfadeFrames;
};

TEST(BankLoader, PlaybackWindowAndLoopRules) {
    // Worked rows: with startFrame 10 and a loop of 20 to 80, the effective loop is 10 to 70. A
    // crossfade of 61 keeps its raw value but gives an effective 0, while 10 is kept as is. A loop
    // start of -4 is raised to 0. A lone loopStartFrame or a pingpong mode leaves every raw loop
    // field at -1.
    const ZoneCase cases[] = {
        {"", 0, 100, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":10)", 10, 90, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":100)", 0, 100, 0, 0, 0, 0, -1, -1, -1},  // beyond the asset: ignored
        {R"("startFrame":-5)", 0, 100, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":"7")", 0, 100, 0, 0, 0, 0, -1, -1, -1},  // not a number: 0
        {R"("startFrame":null,"endFrame":null)", 0, 100, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":10,"endFrame":50)", 10, 40, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":10,"endFrame":500)", 10, 90, 0, 0, 0, 0, -1, -1, -1},
        {R"("startFrame":10,"endFrame":10)", 10, 90, 0, 0, 0, 0, -1, -1, -1},  // not above start: ignored
        {R"("loopMode":"forward","loopStartFrame":20,"loopEndFrame":80,"loopCrossfadeFrames":10)", 0, 100, 1, 20, 80,
         10, 20, 80, 10},
        {R"("loopMode":"forward","loopStartFrame":20,"loopEndFrame":80,"loopCrossfadeFrames":61)", 0, 100, 1, 20, 80, 0,
         20, 80, 61},
        {R"("loopMode":"forward","loopStartFrame":20,"loopEndFrame":80,"loopCrossfadeFrames":-3)", 0, 100, 1, 20, 80, 0,
         20, 80, 0},
        {R"("startFrame":10,"loopMode":"forward","loopStartFrame":20,"loopEndFrame":80)", 10, 90, 1, 10, 70, 0, 20, 80,
         0},
        {R"("startFrame":30,"loopMode":"forward","loopStartFrame":20,"loopEndFrame":80)", 30, 70, 0, 0, 0, 0, 20, 80,
         -1},  // starts before playback
        {R"("endFrame":60,"loopMode":"forward","loopStartFrame":20,"loopEndFrame":80)", 0, 60, 0, 0, 0, 0, 20, 80,
         -1},  // ends past playFrames: dropped, the zone still loads
        {R"("loopMode":"forward","loopStartFrame":50,"loopEndFrame":50)", 0, 100, 0, 0, 0, 0, 50, 50, -1},
        {R"("loopMode":"forward","loopStartFrame":-4,"loopEndFrame":30)", 0, 100, 1, 0, 30, 0, 0, 30, 0},
        {R"("loopMode":"forward","loopStartFrame":20)", 0, 100, 0, 0, 0, 0, -1, -1, -1},
        {R"("loopMode":"pingpong","loopStartFrame":20,"loopEndFrame":80)", 0, 100, 0, 0, 0, 0, -1, -1, -1},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.zone);
        SampleBank bank;
        bank.writeInstrument("piano.json",
                             std::string(R"([{"id":"z","assetId":"tone")") + (c.zone[0] ? "," : "") + c.zone + "}]");
        const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 0, "");
        ASSERT_EQ(load.outcome, kRuntimeBankOk) << load.message;
        const StagedZone& zone = load.bank.zones.at(0);
        EXPECT_EQ(zone.playStart, c.playStart);
        EXPECT_EQ(zone.playFrames, c.playFrames);
        EXPECT_EQ(zone.loopEnabled, c.loopEnabled);
        EXPECT_EQ(zone.loopStart, c.loopStart);
        EXPECT_EQ(zone.loopEnd, c.loopEnd);
        EXPECT_EQ(zone.loopCrossfade, c.loopCrossfade);
        EXPECT_EQ(zone.loopStartFrame, c.loopStartFrame);
        EXPECT_EQ(zone.loopEndFrame, c.loopEndFrame);
        EXPECT_EQ(zone.loopCrossfadeFrames, c.loopCrossfadeFrames);
    }
}

// Keys and velocities are clamped to 0..127 and rounded (60.5 to 61, 99.4 to 99), while group
// numbers truncate (3.9 to 3) and negative ones become 0. A string where a number belongs, or 1
// where a boolean belongs, falls back to the default.
TEST(BankLoader, ZoneVoicingFields) {
    SampleBank bank;
    bank.writeInstrument("piano.json", R"([{"id":"z","assetId":"tone","lowKey":-3,"highKey":200,"rootKey":60.5,)"
                                       R"("lowVelocity":"9","highVelocity":99.4,"keyTracking":false,"reverse":1,)"
                                       R"("gain":0.5,"pan":-0.25,"roundRobinGroup":-2,"chokeGroup":3.9,)"
                                       R"("trigger":"release","filterCutoffHz":800}])");
    const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 0, "");
    ASSERT_EQ(load.outcome, kRuntimeBankOk);
    const StagedZone& zone = load.bank.zones.at(0);
    EXPECT_EQ(zone.lowKey, 0u);
    EXPECT_EQ(zone.highKey, 127u);
    EXPECT_EQ(zone.rootKey, 61u);
    EXPECT_EQ(zone.lowVelocity, 0u);  // not a number: the default
    EXPECT_EQ(zone.highVelocity, 99u);
    EXPECT_EQ(zone.keyTracking, 0u);
    EXPECT_FALSE(zone.reverse);  // only a boolean counts
    EXPECT_EQ(zone.gain, 0.5);
    EXPECT_EQ(zone.pan, -0.25);
    EXPECT_EQ(zone.roundRobinGroup, 0u);
    EXPECT_EQ(zone.chokeGroup, 3u);
    EXPECT_EQ(zone.trigger, 1u);
    EXPECT_EQ(zone.filterCutoffHz, 800.0);
    // Trigger names match case-sensitively: "release" gave 1 above, but "Release" gives 0.
    EXPECT_EQ(triggerCode("legato"), 2u);
    EXPECT_EQ(triggerCode("Release"), 0u);
}

// The requested "drums" is found in the kits list, so the kind is "kits" and kit.json's zone is
// staged. Positionings cover entries with an id from both instruments and kits, and the id-less
// entry is skipped. Only p1 survives: p2 has no numeric param, p3 has no params, p4's document
// escapes the folder, and the last entry has an empty id.
TEST(BankLoader, PositioningsPresetsAndRequestedKit) {
    SampleBank bank;
    bank.writeInstrument("kit.json", R"([{"id":"k","assetId":"tone","startFrame":4}])");
    bank.write("p1.json", R"({"params":{"tine.decay":1.5,"b":"x","a":2}})");
    bank.write("p2.json", R"({"params":{"x":"1"}})");
    bank.write("p3.json", R"({"other":{}})");
    bank.writeManifest(jsonArray({bank.assetEntry("tone", "tone.wav")}),
                       R"([{"id":"piano","name":"Piano","document":"piano.json"},{"name":"no id"}])",
                       R"(,"kits":[{"id":"drums","name":"Drums","document":"kit.json"}],)"
                       R"("presets":[{"id":"p1","document":"p1.json","instrument":"drums"},)"
                       R"({"id":"p2","document":"p2.json"},{"id":"p3","document":"p3.json"},)"
                       R"({"id":"p4","document":"../p1.json"},{"id":"","document":"p1.json"}])");
    const RuntimeBankLoad load = loadRuntimeBank(bank.path(), 0, "drums");
    ASSERT_EQ(load.outcome, kRuntimeBankOk) << load.message;
    EXPECT_EQ(load.bank.instrumentId, "drums");
    EXPECT_EQ(load.bank.instrumentKind, "kits");
    EXPECT_EQ(load.bank.zones.at(0).playStart, 4u);
    ASSERT_EQ(load.bank.positionings.size(), 2u);
    EXPECT_EQ(load.bank.positionings[0].id, "piano");
    EXPECT_EQ(load.bank.positionings[1].kind, "kits");
    ASSERT_EQ(load.bank.presets.size(), 1u);
    const StagedPreset& preset = load.bank.presets[0];
    EXPECT_EQ(preset.name, "p1");  // no name: the id
    EXPECT_EQ(preset.instrument, "drums");
    ASSERT_EQ(preset.params.size(), 2u);
    // Within a preset, non-numeric params are dropped and the rest follow ascending key order.
    EXPECT_EQ(preset.params[0], (std::pair<std::string, double>("a", 2)));  // key order
    EXPECT_EQ(preset.params[1], (std::pair<std::string, double>("tine.decay", 1.5)));
}

TEST(BankLoader, OutcomeNames) {
    const char* names[] = {"ok",
                           "bank-missing",
                           "bank-hash-mismatch",
                           "bank-malformed",
                           "bank-unsupported-codec",
                           "bank-too-large",
                           "bank-instrument-unknown"};
    // Codes 0 to 6 map to these names in order; out-of-range code 7 falls back to "bank-missing".
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(runtimeBankOutcomeName(static_cast<RuntimeBankOutcome>(i)), names[i]);
    EXPECT_STREQ(runtimeBankOutcomeName(static_cast<RuntimeBankOutcome>(7)), "bank-missing");
}

TEST(BankPaths, ContainmentAndJoining) {
    const std::pair<const char*, bool> paths[] = {
        {"a.wav", true},   {"./a/b.wav", true}, {"a//b.wav", true}, {"a/./b", true}, {"..a/b", true},     {"", false},
        {"/x.wav", false}, {"../x.wav", false}, {"a/../b", false},  {"a/..", false}, {"a\\b.wav", false},
    };
    // A contained path is non-empty, relative and free of backslashes, and none of its segments is
    // exactly "..". Thus "..a" is an ordinary name, and empty or "." segments are allowed.
    for (const auto& [path, contained] : paths) EXPECT_EQ(pathIsContained(path), contained) << path;
    EXPECT_EQ(joinPath("/b", "x"), "/b/x");
    EXPECT_EQ(joinPath("/b/", "x"), "/b/x");
    // An absolute second part is returned unchanged, the slash is never doubled, and an empty part
    // yields the other one.
    EXPECT_EQ(joinPath("/b", "/x"), "/x");
    EXPECT_EQ(joinPath("", "x"), "x");
    EXPECT_EQ(joinPath("/b", ""), "/b");
}

TEST(BankPaths, ReadWholeFile) {
    TempFolder folder;
    folder.write("empty", std::string());
    std::vector<std::uint8_t> bytes{1};
    // An empty file succeeds and clears the bytes held before, leaving the vector empty.
    EXPECT_TRUE(readWholeFile(folder.file("empty"), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readWholeFile(folder.file("none"), bytes));
    EXPECT_FALSE(readWholeFile(folder.path(), bytes));  // a folder is not a file
}

}  // namespace
}  // namespace velto::test
