// Kernel rendering cost as a real-time factor (audio seconds rendered per CPU
// second) at 48 kHz in 128-frame blocks.
//
// Sounding: 12 voices struck again every second, so all 12 always sound and no
// partial has time to become subnormal; run through the entry layer.
// Decay: 12 voices struck once and rendered for the ten seconds after the
// strike, when the upper partials sink below the normal float range. Run at the
// processor level twice, once inside the kernel's render mode (flush-to-zero and
// denormals-are-zero) and once with both explicitly off, which is what
// rendering cost before the kernel set that mode.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <memory>

#include "fp_mode.h"
#include "kalimba_processor.h"
#include "kernel_api.h"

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

void addRealTimeFactor(benchmark::State& st, double audioSecondsPerIteration) {
    st.counters["rtf"] = benchmark::Counter(audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SoundingVoices(benchmark::State& st, double family) {
    const KernelApi& k = staticKernelApi();
    k.runtimeInit();
    const auto h = static_cast<uint32_t>(k.create(BLOCK, 0, 2, RATE));
    k.pushEvent(h, VELTO_KERNEL_EVENT_PARAMETER, 0, SLOT_FAMILY, family);
    k.pushEvent(h, VELTO_KERNEL_EVENT_PARAMETER, 0, SLOT_LAYOUT, CHROMATIC);
    int block = 0;
    for (auto _ : st) {
        if (block++ % BLOCKS_PER_SECOND == 0) {
            for (int v = 0; v < VOICES; ++v) k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_ON, 0, FIRST_NOTE + v, 0.9);
        }
        benchmark::DoNotOptimize(k.process(h, BLOCK));
    }
    k.destroy(h);
    addRealTimeFactor(st, BLOCK / RATE);
}
BENCHMARK_CAPTURE(BM_SoundingVoices, music_box, 1.0);
BENCHMARK_CAPTURE(BM_SoundingVoices, kalimba, 0.0);

constexpr int DECAY_SECONDS = 10;

void strikeTwelve(KernelState& state) {
    prepare(state, PrepareRecord{0, BLOCK, 2, RATE});
    setParameter(state, "kalimba.layout", CHROMATIC);
    for (int v = 0; v < VOICES; ++v) handleEvent(state, PROCESSOR_EVENT_NOTE_ON, FIRST_NOTE + v, 0.9);
}

void renderDecay(KernelState& state, const BlockRecord& block, bool flushDenormals) {
    for (int b = 0; b < DECAY_SECONDS * BLOCKS_PER_SECOND; ++b) {
        if (flushDenormals) {
            const RenderFloatingPointMode mode;
            process(state, block);
        } else {
            process(state, block);
        }
    }
}

void BM_DecayTenSeconds(benchmark::State& st, bool flushDenormals) {
    std::unique_ptr<KernelState> state = createState();
    alignas(64) static float output[2 * BLOCK];
    const BlockRecord block{BLOCK, BLOCK, 0, FloatView{output, 0}, 0, FloatView{output, 2 * BLOCK}, 2};
    const unsigned callerMode = _mm_getcsr();
    _mm_setcsr(callerMode & ~(MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO));
    for (auto _ : st) {
        st.PauseTiming();
        strikeTwelve(*state);
        st.ResumeTiming();
        renderDecay(*state, block, flushDenormals);
        benchmark::DoNotOptimize(output);
    }
    _mm_setcsr(callerMode);
    addRealTimeFactor(st, DECAY_SECONDS);
}
BENCHMARK_CAPTURE(BM_DecayTenSeconds, flush_to_zero, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_DecayTenSeconds, subnormals_kept, false)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace velto::kernel

BENCHMARK_MAIN();
