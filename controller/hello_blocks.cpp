#include "controller/hello_blocks.h"

#include "controller/velto_controller.h"
#include "formats/json_write.h"

namespace velto {
namespace {

const char* targetName(int target) {
    switch (target) {
        case 0: return "vst3";
        case 1: return "clap";
        case 2: return "au";
        case 3: return "standalone";
        default: return "offline";
    }
}

void appendUiFacts(std::string& text, const UiBundleFacts& ui) {
    const struct {
        const char* key;
        const char* value;
    } members[] = {{"buildTime", ui.buildTime}, {"sourceRevision", ui.sourceRevision}, {"sha256", ui.sha256}};
    bool any = false;
    for (const auto& member : members) {
        if (member.value[0] == '\0') continue;
        text += any ? ",\"" : ",\"ui\":{\"";
        text += member.key;
        text += "\":";
        jsonAppendQuoted(text, member.value);
        any = true;
    }
    if (any) text += '}';
}

void appendOptionalText(std::string& text, const char* key, const char* value) {
    if (value[0] == '\0') return;
    text += ",\"";
    text += key;
    text += "\":";
    jsonAppendQuoted(text, value);
}

}  // namespace

void writeIdentityJson(std::string& text, int target, const UiBundleFacts& ui) {
    text += "{\"moduleId\":";
    jsonAppendQuoted(text, VELTO_MODULE_ID);
    text +=
        ",\"name\":\"Voradez\",\"vendor\":\"Velto Music\",\"version\":\"0.1.0\",\"hostClass\":\"instrument\","
        "\"target\":\"";
    text += targetName(target);
    text += "\",\"sdkVersion\":\"0.0.0\",\"build\":{\"mode\":\"production\",\"configuration\":\"Release\"}";
    appendUiFacts(text, ui);
    text +=
        ",\"ratePolicy\":{\"mode\":\"host-native\"},\"state\":{\"version\":1,\"maxBytes\":65536},\"ports\":["
        "{\"id\":\"out\",\"kind\":\"audio\",\"direction\":\"output\",\"busRole\":\"main\",\"channels\":2},"
        "{\"id\":\"midi-in\",\"kind\":\"midi\",\"direction\":\"input\",\"busRole\":\"main\"}]}";
}

void writePresetStateJson(std::string& text, const PresetStateFacts& presets) {
    text += "{\"factoryCount\":";
    jsonAppendInteger(text, presets.factoryPresetCount);
    appendOptionalText(text, "currentId", presets.currentPresetId);
    appendOptionalText(text, "currentName", presets.currentPresetName);
    text += presets.dirty ? ",\"dirty\":true" : ",\"dirty\":false";
    text += presets.userPresetsSupported ? ",\"userPresetsSupported\":true" : ",\"userPresetsSupported\":false";
    if (presets.lastStateBytes >= 0) {
        text += ",\"lastStateBytes\":";
        jsonAppendInteger(text, presets.lastStateBytes);
    }
    text += '}';
}

}  // namespace velto
