// Bank control's requests: the editor's bank messages, runtime bank loads
// (hosted ones fetched first), bank presets, folder picking, and the adoption
// of the processor's load reply.
#include "banks/bank_control.h"

#include <cmath>

#include "banks/bank_reply.h"
#include "banks/hosted_bank.h"
#include "formats/json_write.h"
#include "params/c_number.h"
#include "params/param_convert.h"
#include "params/param_table.h"

namespace velto {

namespace {

// The index of the parameter whose path is `key`, or -1.
// Items key=value separated by 0x1F; items without "=" or without a finite
// number are dropped.
std::vector<std::pair<std::string, double>> readPresetItems(const std::string& text) {
    std::vector<std::pair<std::string, double>> params;
    std::size_t start = 0;
    // An empty text is one empty item without '=', so the result is empty.
    for (;;) {
        const std::size_t separator = text.find(kReplyItemSeparator, start);
        const std::string item =
            text.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos) {
            const std::string number = item.substr(equals + 1);
            char* end = nullptr;
            const double value = strtodC(number.c_str(), &end);
            // Only a leading number is needed: "gain=0.5dB" keeps 0.5, while "gain=" and
            // "gain=inf" are dropped; empty and repeated keys are kept, in order.
            if (end != number.c_str() && std::isfinite(value)) params.emplace_back(item.substr(0, equals), value);
        }
        if (separator == std::string::npos) return params;
        start = separator + 1;
    }
}

bool readPresetLine(const std::string& line, BankControlPreset& preset) {
    // Callers pass only mark-led lines; splitFields always gives four fields, so the mark followed
    // by "p1" yields empty fields and is rejected for having no params.
    const std::vector<std::string> fields = splitFields(line.substr(1), 4);
    preset.id = fields[0];
    preset.name = fields[1];
    preset.instrument = fields[2];
    preset.params = readPresetItems(fields[3]);
    return !preset.id.empty() && !preset.params.empty();
}

}  // namespace

// True for each recognised bank message even when its request fails.
bool BankControl::handleMessage(const BridgeMessage& message) {
    const std::string& type = message.type;
    if (type == "velto.setPadOverrides" && message.hasPads) {
        // An unforwarded set leaves pads_ as it was and sends no state.
        if (!host_->applyPadOverrides(message.pads)) return true;
        pads_ = message.pads;
        sendBankState("setPadOverrides");
        return true;
    }
    if (type == "velto.loadBankPreset" && !message.id.empty()) {
        handleBankPreset(message.id);
        return true;
    }
    if (type == "velto.loadBank") {
        // A non-empty source other than "embedded" loads at runtime; otherwise an id is needed.
        if (!message.source.empty() && message.source != "embedded") {
            handleRuntimeBank(message.source, message.bankPath, message.instrument, message.url, message.sha256);
            return true;
        }
        if (message.id.empty()) return false;
        handleCompiledBank(message.id);
        return true;
    }
    if (type == "velto.pickFolder") {
        handlePickFolder();
        return true;
    }
    if (type == "velto.getBankState") {
        sendBankState("query");
        return true;
    }
    return false;
}

// fetchHostedBank works on folder, which starts as path. The reference is stored only once a
// folder is known, failures keep the previous one, and success is reported later by
// adoptRuntimeBankReply.
void BankControl::handleRuntimeBank(const std::string& source, const std::string& path, const std::string& instrument,
                                    const std::string& url, const std::string& sha256) {
    std::string folder = path;
    const bool hosted = source == "hosted";
    if (hosted) {
        std::string error;
        if (!fetchHostedBank(url, sha256, folder, error)) {
            sendBankState("loadBank", "bank-fetch-failed", url.c_str());
            return;
        }
    }
    if (folder.empty()) {
        sendBankState("loadBank", "bank-missing", source.c_str());
        return;
    }
    source_ = source;
    // A hosted bank keeps its URL as locator, so a preset reload passes it as url and fetches
    // again.
    locator_ = hosted ? url : folder;
    sha256_ = sha256;
    requestedInstrument_ = instrument;
    host_->requestRuntimeBank(source, folder, sha256, instrument);
}

void BankControl::handleBankPreset(const std::string& id) {
    const BankControlPreset* found = nullptr;
    for (const BankControlPreset& preset : presets_)
        if (preset.id == id) found = &preset;
    if (found == nullptr) {
        sendBankState("loadBank", "bank-missing", id.c_str());
        return;
    }
    // The reload below replaces presets_, so work from a copy.
    const BankControlPreset preset = *found;
    // Another instrument reloads the current bank with it, from copies because handleRuntimeBank
    // assigns those members; with no known bank only the parameters apply.
    if (!preset.instrument.empty() && preset.instrument != instrumentId_ && !source_.empty() && !locator_.empty()) {
        const std::string source = source_, locator = locator_, sha256 = sha256_;
        handleRuntimeBank(source, locator, preset.instrument, locator, sha256);
    }
    for (const auto& [key, value] : preset.params) {
        // Keys matching no parameter path are skipped.
        const int index = findParamByPath(key);
        if (index >= 0) host_->editParam(static_cast<unsigned>(index), value);
    }
    selectedPresetId_ = preset.id;
    host_->notePresetSelected(preset.id, preset.name);
    // A started reload reports through its reply; a different instrument with no known bank sends
    // nothing.
    if (preset.instrument.empty() || preset.instrument == instrumentId_) sendBankState("loadBank");
}

void BankControl::handlePickFolder() {
    std::string path, error;
    std::string json = "{\"type\":\"velto.folderPicked\",\"ok\":";
    if (host_->pickFolder(path, error)) {
        json += "true,\"path\":";
        jsonAppendQuoted(json, path);
    } else if (!error.empty()) {
        json += "false,\"error\":";
        jsonAppendQuoted(json, error);
    } else {
        json += "false,\"cancelled\":true";
    }
    json += "}";
    host_->sendBankJson(json);
}

// With no compiled banks, every such request reports bank-missing.
void BankControl::handleCompiledBank(const std::string& id) { sendBankState("loadBank", "bank-missing", id.c_str()); }

void BankControl::adoptRuntimeBankReply(const std::string& reply) {
    const std::size_t outcomeEnd = reply.find('\n');
    const std::string outcome = reply.substr(0, outcomeEnd);
    if (outcome != "ok") {
        // Taken before clearRuntimeFacts empties locator_, so a failed folder load with no
        // requested instrument reports the folder; the outcome name becomes the error code.
        const std::string requested = !requestedInstrument_.empty() ? requestedInstrument_ : locator_;
        clearRuntimeFacts();
        sendBankState("loadBank", outcome.c_str(), requested.c_str());
        return;
    }
    // Success keeps source, locator and hash but replaces every instrument fact.
    runtimeLoaded_ = true;
    instrumentId_.clear();
    instrumentName_.clear();
    instrumentList_.clear();
    positionings_.clear();
    presets_.clear();
    // The second find ends the message line; npos there, with no bank lines, makes adoptReplyLines
    // read nothing and the instrument stays empty.
    if (outcomeEnd != std::string::npos) adoptReplyLines(reply, reply.find('\n', outcomeEnd + 1));
    sendBankState("loadBank");
}

// The lines after the message line: the instrument line first, then
// positionings and presets.
void BankControl::adoptReplyLines(const std::string& reply, std::size_t messageEnd) {
    bool instrumentLine = true;
    std::size_t start = messageEnd;
    while (start != std::string::npos) {
        // start sits on the line feed before each line; an npos end makes this the last pass.
        ++start;
        const std::size_t end = reply.find('\n', start);
        const std::string line = reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end;
        if (instrumentLine) {
            const std::vector<std::string> fields = splitFields(line, 3);
            instrumentId_ = fields[0];
            instrumentName_ = fields[1];
            instrumentList_ = fields[2];
            instrumentLine = false;
        } else if (!line.empty() && line[0] == kReplyPresetMark) {
            BankControlPreset preset;
            if (readPresetLine(line, preset)) presets_.push_back(std::move(preset));
        } else if (!line.empty()) {
            // Other non-empty lines are kept verbatim; empty lines are skipped.
            positionings_.push_back(line);
        }
    }
}

void BankControl::clearRuntimeFacts() {
    runtimeLoaded_ = false;
    source_.clear();
    locator_.clear();
    sha256_.clear();
    instrumentId_.clear();
    instrumentName_.clear();
    instrumentList_.clear();
    positionings_.clear();
    presets_.clear();
}

void BankControl::adoptRestoredRef(const std::string& source, const std::string& locator, const std::string& sha256,
                                   const std::string& instrument, const std::string& presetId) {
    // Only records the reference: nothing is requested or sent, and runtimeLoaded_ is untouched.
    source_ = source;
    locator_ = locator;
    sha256_ = sha256;
    requestedInstrument_ = instrument;
    selectedPresetId_ = presetId;
}

}  // namespace velto
