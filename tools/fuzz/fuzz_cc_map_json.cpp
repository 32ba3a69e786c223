#include <string>

#include "formats/cc_map_json.h"
#include "tools/fuzz/fuzz_input.h"

// What one read accepts, written and read again, must write the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::CcMap map;
    if (!velto::parseCcMapJson(input.data(), input.size(), map)) return 0;
    velto::fuzz::require(map.count <= velto::kCcMapCapacity);

    std::string first;
    velto::writeCcMapJson(first, map);
    velto::CcMap again;
    velto::fuzz::require(velto::parseCcMapJson(first.data(), first.size(), again));
    std::string second;
    velto::writeCcMapJson(second, again);
    velto::fuzz::require(first == second);
    return 0;
}
