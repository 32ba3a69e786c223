/*
 * Encodes a bank load result as the line-based reply text, and reads it back with an outcome check
 * and a tab field splitter. The encoder writes the outcome and message, then, only with a staged
 * bank, its instrument line, one line per positioning and one mark-led line per preset, each field
 * written unescaped.
 */
#include "banks/bank_reply.h"

#include <charconv>

namespace velto {

std::string formatPresetValue(double value) {
    char text[64];
    // General format with 17 significant digits, trailing zeros dropped: 0.5 gives "0.5" and 0.1
    // gives "0.10000000000000001".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, result.ptr);
}

std::string encodeRuntimeBankReply(const char* outcomeName, const std::string& message, const StagedBank* bank) {
    std::string reply = outcomeName != nullptr ? outcomeName : "missing";
    reply += '\n';
    reply += message;
    if (bank == nullptr) return reply;
    reply += '\n' + bank->instrumentId + '\t' + bank->instrumentName + '\t' + bank->instrumentKind;
    for (const StagedPositioning& positioning : bank->positionings)
        reply += '\n' + positioning.id + '\t' + positioning.name + '\t' + positioning.kind;
    for (const StagedPreset& preset : bank->presets) {
        reply += '\n';
        reply += kReplyPresetMark;
        reply += preset.id + '\t' + preset.name + '\t' + preset.instrument + '\t';
        for (std::size_t i = 0; i < preset.params.size(); ++i) {
            if (i != 0) reply += kReplyItemSeparator;
            reply += preset.params[i].first + '=' + formatPresetValue(preset.params[i].second);
        }
    }
    return reply;
}

// rfind from position 0 tests only a prefix: "ok\nmsg" is accepted, "okay" is not.
bool runtimeBankReplyAccepted(const std::string& reply) { return reply == "ok" || reply.rfind("ok\n", 0) == 0; }

std::vector<std::string> splitFields(const std::string& text, std::size_t count) {
    std::vector<std::string> fields;
    if (count == 0) return fields;
    std::size_t start = 0;
    // Example: splitFields("a\tb", 3) gives "a", "b", "", and splitFields("a\tb\tc\td", 3) gives
    // "a", "b", "c\td".
    while (fields.size() + 1 < count) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos) break;
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(start <= text.size() ? text.substr(start) : std::string{});
    fields.resize(count);
    return fields;
}

}  // namespace velto
