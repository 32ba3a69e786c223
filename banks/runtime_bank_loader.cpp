// Loads a bank folder: the manifest, every declared asset (containment, size,
// SHA-256), the presets, the chosen instrument or kit document, and then its
// zones. The first failing check ends the load with its outcome and message.
#include <cmath>
#include <cstdio>

#include "banks/bank_fields.h"
#include "banks/bank_paths.h"
#include "banks/bank_zones.h"
#include "banks/runtime_bank.h"
#include "banks/sha256.h"

namespace velto {

namespace {

constexpr const char* kManifestFormat = "velto-sound-pack/v1";
constexpr const char* kInstrumentFormat = "velto-sampler-instrument/v1";
// This order sets both the order of positionings and which entry is chosen when no instrument is
// requested: instruments come before kits.
constexpr const char* kListNames[] = {"instruments", "kits"};

// Used only in error messages; nothing is escaped.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Prints the truncated value with no fraction, and 400 bytes hold any finite double in %.0f form.
// E.g. 1024.7 prints as 1024.
std::string decimalInteger(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
    return text;
}

// A missing or non-array member yields a static empty vector, so callers can loop over the result
// and keep the reference.
const std::vector<JsonValue>& arrayField(const JsonValue& object, const std::string& key) {
    static const std::vector<JsonValue> kEmpty;
    const JsonValue* member = object.find(key);
    return member != nullptr && member->isArray() ? member->array : kEmpty;
}

// readable separates a file that could not be read from one that is not a JSON object, letting
// callers choose between Missing and Malformed.
bool readJsonObject(const std::string& path, std::vector<std::uint8_t>& bytes, JsonValue& value, bool& readable) {
    readable = readWholeFile(path, bytes);
    return readable && parseJsonDocument(bytes, value) && value.isObject();
}

// A missing or unreadable bank.json is Missing; bad JSON, a wrong format or an empty id is
// Malformed.
bool readManifest(const std::string& folder, JsonValue& manifest, RuntimeBankLoad& load) {
    const std::string path = joinPath(folder, "bank.json");
    std::vector<std::uint8_t> bytes;
    bool readable;
    if (!readJsonObject(path, bytes, manifest, readable)) {
        if (!readable) return failBankLoad(load, kRuntimeBankMissing, "cannot read " + path);
        return failBankLoad(load, kRuntimeBankMalformed, "bank.json is not a JSON object");
    }
    const std::string format = stringField(manifest, "format");
    if (format != kManifestFormat)
        return failBankLoad(load, kRuntimeBankMalformed,
                            "bank.json format is " + quoted(format) + ", expected " + kManifestFormat);
    load.bank.id = stringField(manifest, "id");
    load.bank.version = stringField(manifest, "version");
    load.bank.name = stringField(manifest, "name");
    if (load.bank.id.empty()) return failBankLoad(load, kRuntimeBankMalformed, "bank.json declares no id");
    // The manifest hash covers exactly the bytes that were parsed.
    load.bank.sha256 = sha256Hex(bytes.data(), bytes.size());
    return true;
}

bool verifyAsset(const std::string& folder, const JsonValue& entry, VerifiedAssets& assets, RuntimeBankLoad& load) {
    const std::string id = stringField(entry, "id");
    const std::string path = stringField(entry, "path");
    const std::string expectedHash = stringField(entry, "sha256");
    // -1 marks an absent size, which skips the size check; an absent codec counts as wav.
    const double declaredBytes = numberField(entry, "bytes", -1.0);
    const std::string codec = stringField(entry, "codec", "wav");
    if (id.empty() || path.empty())
        return failBankLoad(load, kRuntimeBankMalformed, "assetTable entry missing id or path");
    // Containment is checked before any file is opened.
    if (!pathIsContained(path))
        return failBankLoad(load, kRuntimeBankMalformed, "asset " + quoted(id) + " path escapes the bank directory");
    if (codec != "wav")
        return failBankLoad(load, kRuntimeBankUnsupportedCodec,
                            "asset " + quoted(id) + " codec " + quoted(codec) +
                                " is not decoded by the native runtime loader (wav only)");
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(joinPath(folder, path), bytes))
        return failBankLoad(load, kRuntimeBankMissing, "asset " + quoted(id) + " file missing: " + path);
    // The declared size is truncated, so 1024.7 must match a 1024-byte file; a mismatch is
    // reported as a hash mismatch.
    if (declaredBytes >= 0.0 && static_cast<double>(bytes.size()) != std::trunc(declaredBytes))
        return failBankLoad(load, kRuntimeBankHashMismatch,
                            "asset " + quoted(id) + " is " + std::to_string(bytes.size()) +
                                " bytes, manifest declares " + decimalInteger(declaredBytes));
    const std::string actualHash = sha256Hex(bytes.data(), bytes.size());
    // An empty declared sha256 skips the hash check.
    if (!expectedHash.empty() && expectedHash != actualHash)
        return failBankLoad(
            load, kRuntimeBankHashMismatch,
            "asset " + quoted(id) + " sha256 " + abbreviatedHash(actualHash) + " does not match the manifest");
    // A duplicate id replaces the bytes verified for the earlier entry.
    assets[id] = std::move(bytes);
    return true;
}

bool verifyAssets(const std::string& folder, const JsonValue& manifest, VerifiedAssets& assets, RuntimeBankLoad& load) {
    const std::vector<JsonValue>& table = arrayField(manifest, "assetTable");
    if (table.empty()) return failBankLoad(load, kRuntimeBankMalformed, "bank.json declares no assetTable");
    // Every object entry is verified whether or not the chosen instrument uses it; non-object
    // entries are skipped, and the first failure stops the loop.
    for (const JsonValue& entry : table)
        if (entry.isObject() && !verifyAsset(folder, entry, assets, load)) return false;
    return true;
}

void collectPositionings(const JsonValue& manifest, StagedBank& bank) {
    // Entries without an id are skipped; each kept entry records the list it came from.
    for (const char* list : kListNames)
        for (const JsonValue& entry : arrayField(manifest, list)) {
            if (!entry.isObject()) continue;
            std::string id = stringField(entry, "id");
            if (!id.empty()) bank.positionings.push_back({std::move(id), stringField(entry, "name"), list});
        }
}

// A preset whose document cannot be read, or holds no numeric parameter, is
// left out without a message.
void collectPresetParams(const std::string& folder, const std::string& document, StagedPreset& preset) {
    // A document path that escapes the bank is ignored in the same way as a missing one.
    if (document.empty() || !pathIsContained(document)) return;
    std::vector<std::uint8_t> bytes;
    JsonValue value;
    bool readable;
    if (!readJsonObject(joinPath(folder, document), bytes, value, readable)) return;
    const JsonValue* params = value.find("params");
    if (params == nullptr || !params->isObject()) return;
    // Only finite numbers are kept; strings, booleans and other members are skipped silently.
    for (const auto& [key, member] : params->object)
        if (member.isNumber() && std::isfinite(member.number)) preset.params.emplace_back(key, member.number);
}

void collectPresets(const std::string& folder, const JsonValue& manifest, StagedBank& bank) {
    for (const JsonValue& entry : arrayField(manifest, "presets")) {
        if (!entry.isObject()) continue;
        StagedPreset preset;
        preset.id = stringField(entry, "id");
        if (preset.id.empty()) continue;
        preset.name = stringField(entry, "name");
        // The name falls back to the id; a preset that gathered no parameters is dropped at the
        // end.
        if (preset.name.empty()) preset.name = preset.id;
        preset.instrument = stringField(entry, "instrument");
        collectPresetParams(folder, stringField(entry, "document"), preset);
        if (!preset.params.empty()) bank.presets.push_back(std::move(preset));
    }
}

// Lists every positioning id for the unknown-instrument message, e.g. " (known: piano, drums)".
std::string knownEntries(const StagedBank& bank) {
    if (bank.positionings.empty()) return " (the bank lists none)";
    std::string known = " (known: ";
    for (std::size_t i = 0; i < bank.positionings.size(); ++i) {
        if (i != 0) known += ", ";
        known += bank.positionings[i].id;
    }
    return known + ")";
}

// The document path of the chosen instrument or kit; fills the bank's
// instrument facts.
bool chooseDocument(const JsonValue& manifest, const std::string& requested, std::string& document,
                    RuntimeBankLoad& load) {
    // With no request, the first entry that names a document wins; with a request, the first entry
    // whose id matches and names a document wins. A match whose path escapes the bank ends the
    // search as malformed rather than trying later entries.
    for (const char* list : kListNames)
        for (const JsonValue& entry : arrayField(manifest, list)) {
            if (!entry.isObject()) continue;
            const std::string id = stringField(entry, "id");
            // document is overwritten for every entry scanned, so only a successful return leaves
            // the chosen path in it.
            document = stringField(entry, "document");
            if ((!requested.empty() && id != requested) || document.empty()) continue;
            load.bank.instrumentId = id;
            load.bank.instrumentName = stringField(entry, "name");
            load.bank.instrumentKind = list;
            if (pathIsContained(document)) return true;
            return failBankLoad(load, kRuntimeBankMalformed, "bank.json names no readable instrument/kit document");
        }
    if (requested.empty())
        return failBankLoad(load, kRuntimeBankMalformed, "bank.json names no readable instrument/kit document");
    // The message is built before the reset because it reads the bank id and the positionings that
    // the reset clears.
    const std::string message =
        "bank " + load.bank.id + " has no instrument or kit " + quoted(requested) + knownEntries(load.bank);
    load.bank = StagedBank{};
    return failBankLoad(load, kRuntimeBankInstrumentUnknown, message);
}

bool readInstrumentDocument(const std::string& folder, const std::string& document, JsonValue& instrument,
                            RuntimeBankLoad& load) {
    std::vector<std::uint8_t> bytes;
    bool readable;
    if (!readJsonObject(joinPath(folder, document), bytes, instrument, readable)) {
        if (!readable) return failBankLoad(load, kRuntimeBankMissing, "instrument document missing: " + document);
        return failBankLoad(load, kRuntimeBankMalformed, "instrument document is not a JSON object");
    }
    const std::string format = stringField(instrument, "format");
    if (format != kInstrumentFormat)
        return failBankLoad(load, kRuntimeBankMalformed,
                            "instrument document format is " + quoted(format) + ", expected " + kInstrumentFormat);
    // arrayField also yields empty for a zones member that is missing or not an array, which
    // loadInto relies on.
    if (arrayField(instrument, "zones").empty())
        return failBankLoad(load, kRuntimeBankMalformed, "instrument document declares no zones");
    return true;
}

bool loadInto(const std::string& folder, std::size_t arenaFrameLimit, const std::string& requested,
              RuntimeBankLoad& load) {
    JsonValue manifest;
    VerifiedAssets assets;
    // Every asset is verified before the instrument is chosen, and positionings and presets are
    // collected even if that choice then fails.
    if (!readManifest(folder, manifest, load) || !verifyAssets(folder, manifest, assets, load)) return false;
    collectPositionings(manifest, load.bank);
    collectPresets(folder, manifest, load.bank);
    std::string document;
    JsonValue instrument;
    if (!chooseDocument(manifest, requested, document, load) ||
        !readInstrumentDocument(folder, document, instrument, load))
        return false;
    // find cannot return null here, because readInstrumentDocument already required a non-empty
    // zones array.
    return stageZones(*instrument.find("zones"), assets, arenaFrameLimit, load);
}

}  // namespace

// kRuntimeBankMissing and any unnamed value both fall to the default.
const char* runtimeBankOutcomeName(RuntimeBankOutcome outcome) {
    switch (outcome) {
        case kRuntimeBankOk: return "ok";
        case kRuntimeBankHashMismatch: return "bank-hash-mismatch";
        case kRuntimeBankMalformed: return "bank-malformed";
        case kRuntimeBankUnsupportedCodec: return "bank-unsupported-codec";
        case kRuntimeBankTooLarge: return "bank-too-large";
        case kRuntimeBankInstrumentUnknown: return "bank-instrument-unknown";
        default: return "bank-missing";
    }
}

std::uint32_t triggerCode(const std::string& text) {
    if (text == "release") return 1;
    if (text == "legato") return 2;
    return 0;
}

RuntimeBankLoad loadRuntimeBank(const std::string& folder, std::size_t arenaFrameLimit, const std::string& instrument) {
    // A fresh load starts as Missing, and only a full success sets Ok and clears the message. A
    // failure keeps what failBankLoad set, along with any bank facts gathered before it.
    RuntimeBankLoad load;
    if (loadInto(folder, arenaFrameLimit, instrument, load)) {
        load.outcome = kRuntimeBankOk;
        load.message.clear();
    }
    return load;
}

}  // namespace velto
