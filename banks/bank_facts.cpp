/*
 * Reports no compiled banks: a count of zero, and every description cleared and refused.
 */
#include "banks/bank_facts.h"

namespace velto {

std::int32_t compiledBankCount() { return 0; }

bool describeCompiledBank(std::int32_t, BankFacts& facts) {
    facts = BankFacts{};
    return false;
}

}  // namespace velto
