#include <string>
#include <string_view>
#include <vector>

#include "formats/base64.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::fuzz::ExactInput input(data, size);
    const std::string_view text(input.data(), input.size());

    // A generous limit, and one that the input may exceed.
    for (const std::size_t limit : {std::size_t{0x100000}, size / 2}) {
        std::vector<std::uint8_t> bytes;
        if (!velto::base64Decode(text, bytes, limit)) continue;
        velto::fuzz::require(bytes.size() <= limit);
        std::string encoded;
        velto::base64Append(encoded, bytes.data(), bytes.size());
        velto::fuzz::require(encoded.size() == text.size());
    }
    return 0;
}
