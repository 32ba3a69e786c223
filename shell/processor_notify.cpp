// The controller's messages to the processor: the CC map, pad overrides, bank
// requests, preset notes and the feed polls.
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include "banks/bank_reply.h"
#include "engine/runtime_bank_handoff.h"
#include "formats/cc_map_json.h"
#include "formats/sampler_pad_overrides_json.h"
#include "shell/processor_messages.h"
#include "shell/velto_processor.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The "json" attribute's bytes; false when it is missing or has no data.
bool readJson(IMessage& message, std::string_view& text) {
    IAttributeList* attributes = message.getAttributes();
    const void* bytes = nullptr;
    uint32 size = 0;
    if (attributes == nullptr || attributes->getBinary(kJsonAttribute, bytes, size) != kResultOk || bytes == nullptr)
        return false;
    text = {static_cast<const char*>(bytes), size};
    return true;
}

bool hasId(const char* id, const char* expected) { return std::strcmp(id, expected) == 0; }

// The next line of a request; empty once the text is used up.
std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

}  // namespace

tresult PLUGIN_API VeltoProcessor::notify(IMessage* message) {
    const char* id = message != nullptr ? message->getMessageID() : nullptr;
    if (id == nullptr) return AudioEffect::notify(message);
    try {
        tresult result = kResultOk;
        if (handleControllerMessage(*message, id, result)) return result;
    } catch (const std::exception&) {
        // No memory for what the message asked: it is dropped and the
        // processor keeps what it had.
        return kOutOfMemory;
    }
    return AudioEffect::notify(message);
}

bool VeltoProcessor::handleControllerMessage(IMessage& message, const char* id, tresult& result) {
    result = kResultOk;
    if (hasId(id, "velto.ccMap")) {
        adoptCcMapMessage(message);
    } else if (hasId(id, "velto.padOverrides")) {
        adoptPadOverridesMessage(message);
    } else if (hasId(id, "velto.loadRuntimeBank")) {
        answerRuntimeBankRequest(message);
    } else if (hasId(id, "velto.diag.presetLoaded")) {
        std::string_view text;
        bankPresetId = readJson(message, text) ? std::string(text) : std::string();
    } else if (hasId(id, "velto.stageResourceSlot")) {
        result = kResultFalse;
    } else if (!hasId(id, "velto.diag.transportPoll") && !hasId(id, "velto.diag.feedDrain") &&
               !hasId(id, "velto.diag.resetCounters")) {
        // The polls are accepted: this processor captures no transport and has
        // no feed to drain or counters to reset.
        return false;
    }
    return true;
}

void VeltoProcessor::adoptCcMapMessage(IMessage& message) {
    std::string_view text;
    if (!readJson(message, text)) return;
    CcMap incoming;
    if (parseCcMapJson(text.data(), text.size(), incoming)) {
        ccMap = incoming;
        hasCcMap = true;
    }
}

void VeltoProcessor::adoptPadOverridesMessage(IMessage& message) {
    std::string_view text;
    if (!readJson(message, text)) return;
    SamplerPadOverrides incoming;
    if (parseSamplerPadOverridesJson(text.data(), text.size(), incoming)) publishPadOverrides(std::move(incoming));
}

// Request lines: source, locator (a folder path), expected sha256 (not used
// here) and instrument id. Every request with a payload gets its reply.
void VeltoProcessor::answerRuntimeBankRequest(IMessage& message) {
    std::string_view text;
    if (!readJson(message, text)) return;
    std::string source(takeLine(text));
    const std::string locator(takeLine(text));
    takeLine(text);
    const std::string instrument(takeLine(text));
    if (source.empty()) source = "user-folder";

    const std::string reply = locator.empty()
                                  ? encodeRuntimeBankReply(runtimeBankOutcomeName(kRuntimeBankMissing), "", nullptr)
                                  : loadRuntimeBankFromPath(locator, source, instrument);
    sendJsonMessage(*this, "velto.runtimeBankResult", reply.data(), reply.size());
}

std::string VeltoProcessor::loadRuntimeBankFromPath(const std::string& locator, const std::string& source,
                                                    const std::string& instrument) {
    std::string reply = loadAndPublishRuntimeBank(engine, locator, source, instrument);
    if (runtimeBankReplyAccepted(reply)) {
        bankSource = source;
        bankLocator = locator;
        // The engine's bank is what the next state names.
        bankReference = BankStateRef{};
    } else {
        sendRuntimeDiagnostics(false);
    }
    return reply;
}

}  // namespace velto
