#include <cmath>
#include <cstdint>
#include <string>

#include "formats/base64.h"
#include "formats/cc_map_json.h"
#include "formats/fixed_text.h"
#include "formats/json_walk.h"
#include "formats/sampler_pad_overrides_json.h"
#include "formats/state_document.h"
#include "formats/state_names.h"
#include "params/param_convert.h"

namespace velto {

namespace {

// Truncated toward zero and held within [low, high], so that no document can
// make the integer conversion undefined; NaN gives `fallback`.
double truncatedWithin(double value, double low, double high, double fallback) {
    if (std::isnan(value)) return fallback;
    const double whole = std::trunc(value);
    return whole < low ? low : (whole > high ? high : whole);
}

// true and false record 1 and 0, numbers their value; anything else records
// nothing. Non-finite numbers are never written by the writer and would reach
// the synthesis unclamped, so they count as absent too.
bool readParamMember(Reader& reader, StateChunk& chunk, std::string_view key, int depth) {
    if (peekByte(reader, 't')) {
        if (!parseLiteral(reader, "true")) return false;
        recordParam(chunk, key, 1.0);
        return true;
    }
    if (peekByte(reader, 'f')) {
        if (!parseLiteral(reader, "false")) return false;
        recordParam(chunk, key, 0.0);
        return true;
    }
    double value = 0.0;
    bool isNumber = false;
    if (!readNumberOrSkip(reader, depth + 1, value, isNumber)) return false;
    if (isNumber && std::isfinite(value)) recordParam(chunk, key, value);
    return true;
}

bool readSamplerBlock(Reader& reader, StateChunk& chunk, int depth) {
    double version = 0.0;
    bool sawPads = false;
    SamplerPadOverrides pads;
    const bool ok = readObject(reader, [&](std::string_view key) {
        if (key == "v") return parseNumber(reader, &version);
        if (key == "pads" && peekByte(reader, '{')) {
            pads.clear();
            sawPads = true;
            return parsePadOverrideMap(reader, pads);
        }
        return skipValue(reader, depth + 1);
    });
    if (!ok) return false;
    // Other block versions are accepted and left for readers that know them.
    if (version == 1.0 && sawPads) {
        chunk.samplerPads = std::move(pads);
        chunk.hasSamplerPads = true;
    }
    return true;
}

bool readAuthoredBlock(Reader& reader, StateChunk& chunk, int depth) {
    double version = 0.0;
    std::string encoded;
    const bool ok = readObject(reader, [&](std::string_view key) {
        if (key == "v") return parseNumber(reader, &version);
        if (key == "bytes" && peekByte(reader, '"')) return parseString(reader, &encoded);
        return skipValue(reader, depth + 1);
    });
    if (!ok) return false;
    // Undecodable bytes are dropped without failing the rest of the state.
    std::vector<std::uint8_t> decoded;
    if (!encoded.empty() && base64Decode(encoded, decoded, kAuthoredStateMaxBytes)) {
        chunk.authoredBytes = std::move(decoded);
        chunk.authoredVersion = static_cast<std::uint32_t>(truncatedWithin(version, 0.0, UINT32_MAX, 0.0));
        chunk.hasAuthoredState = true;
    }
    return true;
}

struct BankTexts {
    std::string id, bankVersion, sha256, source, locator, presetId, instrument;

    std::string* field(std::string_view key) {
        if (key == "id") return &id;
        if (key == "bankVersion") return &bankVersion;
        if (key == "sha256") return &sha256;
        if (key == "source") return &source;
        if (key == "locator") return &locator;
        if (key == "presetId") return &presetId;
        if (key == "instrument") return &instrument;
        return nullptr;
    }
};

// Texts that do not fit are stored as "", never cut: a cut id or hash would
// name another bank.
void storeBankRef(BankStateRef& ref, const BankTexts& texts) {
    copyFixedTextWhole(ref.id, texts.id);
    copyFixedTextWhole(ref.bankVersion, texts.bankVersion);
    copyFixedTextWhole(ref.sha256, texts.sha256);
    copyFixedTextWhole(ref.source, bankSourceNameKnown(texts.source) ? std::string_view(texts.source) : "");
    ref.hasLocator = !texts.locator.empty() && copyFixedTextWhole(ref.locator, texts.locator);
    ref.hasPresetId = !texts.presetId.empty() && copyFixedTextWhole(ref.presetId, texts.presetId);
    copyFixedTextWhole(ref.instrument, texts.instrument);
    ref.present = true;
}

bool readBankBlock(Reader& reader, StateChunk& chunk, int depth) {
    BankTexts texts;
    const bool ok = readObject(reader, [&](std::string_view key) {
        std::string* field = texts.field(key);
        if (field != nullptr && peekByte(reader, '"')) return parseString(reader, field);
        return skipValue(reader, depth + 1);
    });
    if (!ok) return false;
    if (texts.id.empty() || texts.id.size() >= sizeof(BankStateRef::id)) return true;
    chunk.bank = BankStateRef{};
    storeBankRef(chunk.bank, texts);
    return true;
}

bool readTopLevelMember(Reader& reader, StateChunk& chunk, std::string_view key, int depth) {
    if (key == "params") return peekByte(reader, '{') && parseObject(reader, &chunk, depth + 1, true);
    if (key == "variation") {
        double value = 0.0;
        if (!parseNumber(reader, &value)) return false;
        chunk.variation = static_cast<std::int32_t>(truncatedWithin(value, INT32_MIN, INT32_MAX, -1.0));
        return true;
    }
    if (key == "ccMap" && (peekByte(reader, '{') || peekByte(reader, '['))) {
        return parseCcMapValue(reader, chunk.ccMap, chunk.hasCcMap);
    }
    if (key == "samplerAssetFault") {
        std::string name;
        if (!parseString(reader, &name)) return false;
        chunk.hasSamplerAssetFault = samplerAssetDiagnosticFromName(name, chunk.samplerAssetFault);
        if (!chunk.hasSamplerAssetFault) chunk.samplerAssetFault = kSamplerAssetNone;
        return true;
    }
    if (key == "samplerZoneProgram") {
        std::string name;
        if (!parseString(reader, &name)) return false;
        if (samplerZoneProgramNameKnown(name)) {
            chunk.samplerZoneProgram = samplerZoneProgramFromName(name);
            chunk.hasSamplerZoneProgram = true;
        }
        return true;
    }
    if (peekByte(reader, '{')) {
        if (key == "sampler") return readSamplerBlock(reader, chunk, depth);
        if (key == "authoredState") return readAuthoredBlock(reader, chunk, depth);
        if (key == "bank") return readBankBlock(reader, chunk, depth);
    }
    return skipValue(reader, depth + 1);
}

}  // namespace

bool parseObject(Reader& reader, StateChunk* chunk, int depth, bool inParams) {
    if (chunk == nullptr) return skipObject(reader, depth);
    return readObject(reader, [&](std::string_view key) {
        return inParams ? readParamMember(reader, *chunk, key, depth) : readTopLevelMember(reader, *chunk, key, depth);
    });
}

bool parseStateJson(const char* text, std::size_t length, StateChunk& chunk) {
    Reader reader(text, length);
    if (!peekByte(reader, '{') || !parseObject(reader, &chunk, 0, false)) return false;
    skipWhitespace(reader);
    return reader.atEnd();
}

void recordParam(StateChunk& chunk, std::string_view key, double value) {
    const int index = findParamByPath(key);
    if (index < 0) return;
    chunk.params[index] = value;
    chunk.paramPresent[index] = true;
}

unsigned resolveBankStateRef(const StateChunk& chunk, unsigned& /*detail*/) {
    constexpr unsigned kBankNotRestored = 2;
    return chunk.bank.present && !fixedText(chunk.bank.id).empty() ? kBankNotRestored : 0;
}

}  // namespace velto
