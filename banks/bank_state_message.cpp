// The "velto.bankState" message: pads, the (always empty) compiled bank list,
// the runtime bank with its instrument and positionings, the presets the
// editor offers (the bank's, else the factory presets) and an optional error.
#include "banks/bank_control.h"
#include "banks/bank_reply.h"
#include "formats/json_write.h"
#include "formats/sampler_pad_overrides_json.h"
#include "params/factory_presets.h"

namespace velto {

namespace {

// Writes a comma before the key, so it may only follow a member already written in the same
// object.
void appendMember(std::string& json, const char* key, const std::string& value) {
    json += ",\"";
    json += key;
    json += "\":";
    jsonAppendQuoted(json, value);
}

// The stored line is split into three fields, used in order as id, name and list.
void appendPositioning(std::string& json, const std::string& line) {
    const std::vector<std::string> fields = splitFields(line, 3);
    json += "{\"id\":";
    jsonAppendQuoted(json, fields[0]);
    appendMember(json, "name", fields[1]);
    appendMember(json, "list", fields[2]);
    json += "}";
}

// The params become a nested object, each entry a quoted key followed by the value as formatted by
// formatPresetValue.
void appendBankPreset(std::string& json, const BankControlPreset& preset) {
    json += "{\"id\":";
    jsonAppendQuoted(json, preset.id);
    appendMember(json, "name", preset.name);
    appendMember(json, "instrument", preset.instrument);
    json += ",\"params\":{";
    for (std::size_t i = 0; i < preset.params.size(); ++i) {
        if (i != 0) json += ",";
        jsonAppendQuoted(json, preset.params[i].first);
        json += ':';
        json += formatPresetValue(preset.params[i].second);
    }
    json += "}}";
}

// Factory presets carry only id and name, with no params member, unlike bank presets.
void appendFactoryPresets(std::string& json) {
    for (std::size_t i = 0; i < kFactoryPresetCount; ++i) {
        if (i != 0) json += ",";
        json += "{\"id\":";
        jsonAppendQuoted(json, VELTO_FACTORY_PRESETS[i].id);
        json += ",\"name\":";
        jsonAppendQuoted(json, VELTO_FACTORY_PRESETS[i].name);
        json += "}";
    }
}

}  // namespace

// Builds the whole message first and hands the finished string to the host in one call.
void BankControl::sendBankState(const char* reason, const char* errorCode, const char* requestedId) {
    host_->sendBankJson(bankStateJson(reason, errorCode, requestedId));
}

// Members are written in a fixed order: type, reason, stateVersion, pads, banks, then the optional
// runtime, presets and the optional error; a null reason is sent as "query".
std::string BankControl::bankStateJson(const char* reason, const char* errorCode, const char* requestedId) const {
    std::string json = "{\"type\":\"velto.bankState\",\"reason\":";
    jsonAppendQuoted(json, reason != nullptr ? reason : "query");
    json += ",\"stateVersion\":1,\"pads\":";
    writeSamplerPadOverridesJson(json, pads_);
    json += ",\"banks\":[]";
    appendRuntime(json);
    appendPresets(json);
    // The error object appears only when an error code is given; a null requested id is sent as an
    // empty string.
    if (errorCode != nullptr) {
        json += ",\"error\":{\"code\":";
        jsonAppendQuoted(json, errorCode);
        json += ",\"requestedId\":";
        jsonAppendQuoted(json, requestedId != nullptr ? requestedId : "");
        json += "}";
    }
    json += "}";
    return json;
}

void BankControl::appendRuntime(std::string& json) const {
    // With no loaded runtime or an empty source, the runtime member is left out entirely rather
    // than sent empty.
    if (!runtimeLoaded_ || source_.empty()) return;
    json += ",\"runtime\":{\"source\":";
    jsonAppendQuoted(json, source_);
    appendMember(json, "locator", locator_);
    if (!instrumentId_.empty()) {
        json += ",\"instrument\":{\"id\":";
        jsonAppendQuoted(json, instrumentId_);
        appendMember(json, "name", instrumentName_);
        appendMember(json, "list", instrumentList_);
        json += "}";
    }
    json += ",\"positionings\":[";
    for (std::size_t i = 0; i < positionings_.size(); ++i) {
        if (i != 0) json += ",";
        appendPositioning(json, positionings_[i]);
    }
    json += "]}";
}

void BankControl::appendPresets(std::string& json) const {
    // Bank presets are offered only when a runtime is loaded and has presets; otherwise the
    // factory list is sent with bankScoped false. This test does not look at source_, so
    // bank-scoped presets can be sent while the runtime member is omitted.
    const bool bankScoped = runtimeLoaded_ && !presets_.empty();
    json += ",\"presets\":{\"bankScoped\":";
    json += bankScoped ? "true" : "false";
    json += ",\"items\":[";
    if (bankScoped) {
        for (std::size_t i = 0; i < presets_.size(); ++i) {
            if (i != 0) json += ",";
            appendBankPreset(json, presets_[i]);
        }
    } else {
        appendFactoryPresets(json);
    }
    json += "]}";
}

}  // namespace velto
