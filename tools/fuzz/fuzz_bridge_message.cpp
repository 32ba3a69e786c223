#include <cmath>

#include "formats/bridge_message.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::BridgeMessage message;
    if (!velto::parseBridgeMessage(input.data(), input.size(), message)) return 0;
    velto::fuzz::require(message.map.count <= velto::kCcMapCapacity);
    velto::fuzz::require(message.pads.size() <= velto::kMaxSamplerPadOverrides);
    velto::fuzz::require(message.diagCommand <= velto::kDiagCommandStimulus);
    velto::fuzz::require(!message.hasValue || !std::isnan(message.value));
    return 0;
}
