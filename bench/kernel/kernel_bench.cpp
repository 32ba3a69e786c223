// Kernel rendering cost as a real-time factor ("rtf": audio seconds rendered
// per CPU second) at 48 kHz in 128-frame blocks, on every render path this CPU
// supports. Paired measurements count the thread's CPU time.
//
// Sounding: 12 voices struck again every second, so all 12 always sound; run
// through the entry layer. The lane paths' gain over the scalar reference is
// measured by PathSpeedup, which renders the same notes on two instances, one
// block on each path in turn, so that load from other programs falls on both
// alike.
// Decay: 12 voices struck once and rendered for the ten seconds after the
// strike, when the upper partials sink below the normal float range; once
// inside the kernel's render mode (flush-to-zero and denormals-are-zero) and
// once with both explicitly off, which is what rendering cost before the kernel
// set that mode. DecayBlocks times every block of that decay and reports the
// worst block over the median one.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fp_mode.h"
#include "kalimba_processor.h"
#include "kernel_api.h"
#include "render_path.h"
#include "thread_cpu_time.h"

namespace velto::kernel {
namespace {

constexpr double RATE = 48000;
constexpr uint32_t BLOCK = 128;
constexpr int VOICES = 12;
constexpr int FIRST_NOTE = 60;
constexpr uint32_t SLOT_FAMILY = 0;
constexpr uint32_t SLOT_LAYOUT = 1;
constexpr double CHROMATIC = 0;
constexpr int BLOCKS_PER_SECOND = static_cast<int>(RATE / BLOCK);
constexpr double MUSIC_BOX = 1;
constexpr double KALIMBA = 0;

void addRealTimeFactor(benchmark::State& st, double audioSecondsPerIteration) {
    st.counters["rtf"] = benchmark::Counter(audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// A kernel instance on the chromatic board with twelve voices struck every
// second.
class SoundingInstance {
public:
    SoundingInstance(const KernelApi& k, double family) : k_(k) {
        handle_ = static_cast<uint32_t>(k_.create(BLOCK, 0, 2, RATE));
        k_.pushEvent(handle_, VELTO_KERNEL_EVENT_PARAMETER, 0, SLOT_FAMILY, family);
        k_.pushEvent(handle_, VELTO_KERNEL_EVENT_PARAMETER, 0, SLOT_LAYOUT, CHROMATIC);
    }
    ~SoundingInstance() { k_.destroy(handle_); }

    double renderBlock() {
        if (block_++ % BLOCKS_PER_SECOND == 0) {
            for (int v = 0; v < VOICES; ++v) k_.pushEvent(handle_, VELTO_KERNEL_EVENT_NOTE_ON, 0, FIRST_NOTE + v, 0.9);
        }
        return k_.process(handle_, BLOCK);
    }

private:
    const KernelApi& k_;
    uint32_t handle_ = 0;
    int block_ = 0;
};

void BM_SoundingVoices(benchmark::State& st, double family, RenderPath path) {
    const KernelApi& k = staticKernelApi();
    k.runtimeInit();
    selectRenderPath(path);
    {
        SoundingInstance instance(k, family);
        for (auto _ : st) benchmark::DoNotOptimize(instance.renderBlock());
    }
    selectRenderPath(preferredRenderPath());
    addRealTimeFactor(st, BLOCK / RATE);
}

using velto::bench::threadCpuSeconds;

constexpr int BLOCKS_PER_TURN = 16;

// CPU seconds `instance` takes for one turn of blocks on `path`.
double timeTurn(SoundingInstance& instance, RenderPath path) {
    selectRenderPath(path);
    const double start = threadCpuSeconds();
    for (int b = 0; b < BLOCKS_PER_TURN; ++b) benchmark::DoNotOptimize(instance.renderBlock());
    return threadCpuSeconds() - start;
}

void BM_PathSpeedup(benchmark::State& st, double family, RenderPath lanes) {
    const KernelApi& k = staticKernelApi();
    k.runtimeInit();
    SoundingInstance scalarInstance(k, family);
    SoundingInstance laneInstance(k, family);
    double scalarSeconds = 0;
    double laneSeconds = 0;
    for (auto _ : st) {
        scalarSeconds += timeTurn(scalarInstance, RenderPath::Scalar);
        laneSeconds += timeTurn(laneInstance, lanes);
    }
    selectRenderPath(preferredRenderPath());
    const double audio = static_cast<double>(st.iterations()) * BLOCKS_PER_TURN * BLOCK / RATE;
    st.counters["rtf_scalar"] = audio / scalarSeconds;
    st.counters["rtf_lanes"] = audio / laneSeconds;
    st.counters["speedup"] = scalarSeconds / laneSeconds;
    if (lanes == preferredRenderPath()) st.SetLabel("preferred");
}

constexpr int DECAY_SECONDS = 10;
constexpr int DECAY_BLOCKS = DECAY_SECONDS * BLOCKS_PER_SECOND;

void strikeTwelve(KernelState& state) {
    prepare(state, PrepareRecord{0, BLOCK, 2, RATE});
    setParameter(state, "kalimba.layout", CHROMATIC);
    for (int v = 0; v < VOICES; ++v) handleEvent(state, PROCESSOR_EVENT_NOTE_ON, FIRST_NOTE + v, 0.9);
}

struct DecayRender {
    std::unique_ptr<KernelState> state = createState();
    alignas(64) float output[2 * BLOCK] = {};
    BlockRecord block{BLOCK, BLOCK, 0, FloatView{output, 0}, 0, FloatView{output, 2 * BLOCK}, 2};
};

void renderDecay(DecayRender& r, bool flushDenormals) {
    for (int b = 0; b < DECAY_BLOCKS; ++b) {
        if (flushDenormals) {
            const RenderFloatingPointMode mode;
            process(*r.state, r.block);
        } else {
            process(*r.state, r.block);
        }
    }
}

void BM_DecayTenSeconds(benchmark::State& st, bool flushDenormals) {
    DecayRender r;
    const unsigned callerMode = _mm_getcsr();
    _mm_setcsr(callerMode & ~(MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO));
    for (auto _ : st) {
        st.PauseTiming();
        strikeTwelve(*r.state);
        st.ResumeTiming();
        renderDecay(r, flushDenormals);
        benchmark::DoNotOptimize(r.output);
    }
    _mm_setcsr(callerMode);
    addRealTimeFactor(st, DECAY_SECONDS);
}
BENCHMARK_CAPTURE(BM_DecayTenSeconds, flush_to_zero, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_DecayTenSeconds, subnormals_kept, false)->Unit(benchmark::kMillisecond)->Iterations(5);

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Each block's cost is the least it took over the iterations: what other
// programs add is noise, not the block's own cost.
void BM_DecayBlocks(benchmark::State& st) {
    DecayRender r;
    std::vector<double> least(DECAY_BLOCKS, std::numeric_limits<double>::infinity());
    for (auto _ : st) {
        strikeTwelve(*r.state);
        const RenderFloatingPointMode mode;
        for (int b = 0; b < DECAY_BLOCKS; ++b) {
            const double start = threadCpuSeconds();
            process(*r.state, r.block);
            least[b] = std::min(least[b], threadCpuSeconds() - start);
        }
        benchmark::DoNotOptimize(r.output);
    }
    // The strike itself lasts under 2 ms, inside the first block.
    const double typical = median(least);
    st.counters["worst_over_median"] = *std::max_element(least.begin(), least.end()) / typical;
    st.counters["worst_after_strike_over_median"] = *std::max_element(least.begin() + 1, least.end()) / typical;
    st.counters["median_us"] = typical * 1e6;
    st.SetLabel(renderPathName(activeRenderPath()));
}
BENCHMARK(BM_DecayBlocks)->Unit(benchmark::kMillisecond)->Iterations(20);

// Every family on every path this CPU supports; the lane paths also side by
// side with the scalar loop.
void registerPathBenchmarks() {
    for (RenderPath path : ALL_RENDER_PATHS) {
        if (!renderPathSupported(path)) continue;
        for (const auto& [name, family] : {std::pair{"music_box", MUSIC_BOX}, std::pair{"kalimba", KALIMBA}}) {
            const std::string suffix = std::string("/") + name + "/" + renderPathName(path);
            benchmark::RegisterBenchmark(
                ("BM_SoundingVoices" + suffix).c_str(),
                [family = family, path](benchmark::State& st) { BM_SoundingVoices(st, family, path); });
            if (path == RenderPath::Scalar) continue;
            benchmark::RegisterBenchmark(
                ("BM_PathSpeedup" + suffix).c_str(),
                [family = family, path](benchmark::State& st) { BM_PathSpeedup(st, family, path); });
        }
    }
}

}  // namespace
}  // namespace velto::kernel

int main(int argc, char** argv) {
    velto::kernel::registerPathBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
