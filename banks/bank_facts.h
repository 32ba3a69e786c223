// The fixed-size description of a compiled (built-in) bank that the
// controller reports. This plug-in carries no compiled banks.
#pragma once

#include <cstdint>

namespace velto {

struct BankFacts {
    bool present = false;
    std::int32_t index = -1;
    char id[128] = {};
    char name[128] = {};
    char kind[16] = {};
    char version[32] = {};
    char sha256[65] = {};
    char source[24] = {};
    char entryId[99] = {};
    std::int32_t zoneCount = -1;
    std::int32_t roundRobinGroups = -1;
    std::int32_t chokeGroups = -1;
    std::int32_t velocityLayers = -1;
    std::int32_t padCount = -1;
};

std::int32_t compiledBankCount();

// Clears `facts` to "no bank" and returns false: there is no compiled bank to
// describe at any index.
bool describeCompiledBank(std::int32_t index, BankFacts& facts);

}  // namespace velto
