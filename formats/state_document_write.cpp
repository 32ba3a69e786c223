#include "formats/base64.h"
#include "formats/cc_map_json.h"
#include "formats/json_write.h"
#include "formats/sampler_pad_overrides_json.h"
#include "formats/state_document.h"
#include "formats/state_names.h"

namespace velto {

namespace {

bool hasText(const char* value) { return value != nullptr && value[0] != '\0'; }

void appendMember(std::string& text, const char* key, const char* value) {
    text += ",\"";
    text += key;
    text += "\":";
    jsonAppendQuoted(text, value);
}

void appendParams(std::string& text, const double* params) {
    text += "{\"params\":{";
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (i != 0) text += ',';
        jsonAppendQuoted(text, VELTO_PARAMS[i].path);
        text += ':';
        if (params != nullptr) {
            jsonAppendNumber(text, params[i]);
        } else {
            text += "null";
        }
    }
    text += '}';
}

void appendZoneProgram(std::string& text, SamplerZoneProgram program) {
    text += ",\"samplerZoneAbi\":\"velto-dual-stack-sampler/zone-layer/v1\",\"samplerZoneVersion\":1";
    appendMember(text, "samplerZoneProgram", samplerZoneProgramName(program));
}

// "sampler" and "ccMap" come without a leading comma: the controller state
// may start with either.
void appendSampler(std::string& text, const SamplerPadOverrides& pads) {
    text += "\"sampler\":{\"v\":1,\"pads\":";
    writeSamplerPadOverridesJson(text, pads);
    text += '}';
}

void appendCcMap(std::string& text, const CcMap& map) {
    text += "\"ccMap\":";
    writeCcMapJson(text, map);
}

void appendBank(std::string& text, const BankStateRefOut& bank) {
    text += ",\"bank\":{\"version\":1,\"id\":";
    jsonAppendQuoted(text, bank.id);
    if (hasText(bank.bankVersion)) appendMember(text, "bankVersion", bank.bankVersion);
    if (hasText(bank.sha256)) appendMember(text, "sha256", bank.sha256);
    if (hasText(bank.locator)) appendMember(text, "locator", bank.locator);
    appendMember(text, "source", hasText(bank.source) ? bank.source : "embedded");
    if (hasText(bank.instrument)) appendMember(text, "instrument", bank.instrument);
    if (hasText(bank.presetId)) appendMember(text, "presetId", bank.presetId);
    text += '}';
}

void appendAuthored(std::string& text, const AuthoredStateOut& authored) {
    text += ",\"authoredState\":{\"v\":";
    jsonAppendNumber(text, authored.version);
    text += ",\"bytes\":\"";
    base64Append(text, authored.bytes, authored.count);
    text += "\"}";
}

}  // namespace

std::string writeStateJson(const double* params, int variation, const CcMap* ccMap, SamplerAssetDiagnostic assetFault,
                           SamplerZoneProgram zoneProgram, const BankStateRefOut* bank, const SamplerPadOverrides* pads,
                           const AuthoredStateOut* authored) {
    std::string text;
    appendParams(text, params);
    if (variation >= 0) {
        text += ",\"variation\":";
        jsonAppendNumber(text, variation);
    }
    if (ccMap != nullptr) {
        text += ',';
        appendCcMap(text, *ccMap);
    }
    if (assetFault != kSamplerAssetNone)
        appendMember(text, "samplerAssetFault", samplerAssetDiagnosticName(assetFault));
    if (zoneProgram != kZoneLegacySingleZone) appendZoneProgram(text, zoneProgram);
    if (pads != nullptr && !pads->empty()) {
        text += ',';
        appendSampler(text, *pads);
    }
    if (bank != nullptr && hasText(bank->id)) appendBank(text, *bank);
    if (authored != nullptr && authored->bytes != nullptr && authored->count != 0) appendAuthored(text, *authored);
    text += '}';
    return text;
}

std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* pads) {
    std::string text = "{";
    if (ccMap != nullptr) appendCcMap(text, *ccMap);
    if (pads != nullptr && !pads->empty()) {
        if (ccMap != nullptr) text += ',';
        appendSampler(text, *pads);
    }
    text += '}';
    return text;
}

}  // namespace velto
