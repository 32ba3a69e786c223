// The text in which a bank load result travels from the processor to the
// controller: lines separated by single line feeds, no trailing line feed.
//   outcome name ("missing" when none)
//   message (empty on success)
//   with a bank: instrumentId TAB instrumentName TAB instrumentKind,
//     then one line per positioning: id TAB name TAB kind,
//     then one line per preset: 0x01 id TAB name TAB instrument TAB items,
//     the items key=value joined by 0x1F, values as "%.17g".
#pragma once

#include <string>
#include <vector>

#include "banks/runtime_bank.h"

namespace velto {

inline constexpr char kReplyPresetMark = '\x01';
inline constexpr char kReplyItemSeparator = '\x1F';

std::string encodeRuntimeBankReply(const char* outcomeName, const std::string& message, const StagedBank* bank);

// Whether a reply reports a bank the engine took ("ok" alone or as its first line).
bool runtimeBankReplyAccepted(const std::string& reply);

// Exactly `count` fields: the text split at its first count-1 tabs, the rest
// (tabs included) as the last field, missing fields empty.
std::vector<std::string> splitFields(const std::string& text, std::size_t count);

// `value` as "%.17g" would write it in the C locale, whatever the process locale.
std::string formatPresetValue(double value);

}  // namespace velto
