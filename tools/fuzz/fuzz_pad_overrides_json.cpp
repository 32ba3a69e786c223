#include <string>

#include "formats/sampler_pad_overrides_json.h"
#include "tools/fuzz/fuzz_input.h"

// What one read accepts, written and read again, must write the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    velto::SamplerPadOverrides pads;
    if (!velto::parseSamplerPadOverridesJson(input.data(), input.size(), pads)) return 0;
    velto::fuzz::require(pads.size() <= velto::kMaxSamplerPadOverrides);

    std::string first;
    velto::writeSamplerPadOverridesJson(first, pads);
    velto::SamplerPadOverrides again;
    velto::fuzz::require(velto::parseSamplerPadOverridesJson(first.data(), first.size(), again));
    std::string second;
    velto::writeSamplerPadOverridesJson(second, again);
    velto::fuzz::require(first == second);
    return 0;
}
