// Cost of resolving one control change on the audio thread: the common single
// absolute binding, and the worst case of a full map of relative bindings on
// one controller, each of which searches all 128 positions.
#include <benchmark/benchmark.h>

#include "cc/cc_resolve.h"

namespace velto {
namespace {

double half(void*, std::uint32_t) { return 0.5; }

CcMap fullMap(std::uint32_t count, std::uint8_t valueMode) {
    CcMap map;
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        map.bindings[slot] =
            CcBinding{.param = static_cast<std::uint32_t>(slot % kParamCount), .cc = 1, .valueMode = valueMode};
    }
    map.count = count;
    return map;
}

void resolve(benchmark::State& bench, const CcMap& map) {
    CcRouterState state;
    CcResolution results[kCcMapCapacity];
    int value = 0;
    for (auto _ : bench) {
        value = (value + 37) & 0x7F;
        benchmark::DoNotOptimize(ccResolve(map, 1, 1, value, &state, half, nullptr, results, kCcMapCapacity));
    }
}

void BM_OneAbsoluteBinding(benchmark::State& bench) { resolve(bench, fullMap(1, kCcValueAbsolute)); }
BENCHMARK(BM_OneAbsoluteBinding);

void BM_FullMapOfRelativeBindings(benchmark::State& bench) {
    resolve(bench, fullMap(kCcMapCapacity, kCcValueRelativeBinaryOffset));
}
BENCHMARK(BM_FullMapOfRelativeBindings);

}  // namespace
}  // namespace velto

BENCHMARK_MAIN();
