#include "kernel_48k_only.h"

namespace velto::test {

namespace {

double create48kOnly(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, double sampleRate) {
    if (sampleRate != 48000.0) return 0;
    return staticKernelApi().create(maxFrames, inputChannels, outputChannels, sampleRate);
}

}  // namespace

const KernelApi& kernel48kOnlyApi() {
    static const KernelApi api = [] {
        KernelApi table = staticKernelApi();
        table.create = create48kOnly;
        return table;
    }();
    return api;
}

}  // namespace velto::test
