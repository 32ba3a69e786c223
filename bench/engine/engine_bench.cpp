// Engine overhead over the bare kernel: twelve sounding voices rendered by the
// kernel alone, by the engine at the host rate, and by the engine through the
// sample-rate adapter at 44100 Hz (the linked kernel restricted to 48000 Hz).
// The "rtf" counter is the real-time factor: seconds of audio per second.
//
// EngineOverhead renders the same notes through a bare kernel instance and
// through the engine in the same run, a few blocks on each in turn, so that
// load from other programs falls on both alike; "overhead_pct" is the engine's
// extra cost in percent of the bare kernel's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel_48k_only.h"
#include "kernel_engine.h"
#include "thread_cpu_time.h"

namespace velto {
namespace {

constexpr int kVoices = 12;
constexpr int kFirstPitch = 60;
constexpr double kChromaticBoard = 0;
constexpr double kLongestDecay = 2.5;
// Strikes are repeated this often so that all twelve voices keep sounding.
constexpr double kRestrikeSeconds = 0.25;

void countRealTime(benchmark::State& state, double framesPerIteration, double rate) {
    state.counters["rtf"] = benchmark::Counter(framesPerIteration * static_cast<double>(state.iterations()) / rate,
                                               benchmark::Counter::kIsRate);
}

void BM_BareKernel(benchmark::State& state) {
    constexpr double rate = 48000;
    KernelEngine owner;  // initialises the kernel runtime once, as the product does
    owner.setup(rate, 128);
    const KernelApi& kernel = staticKernelApi();
    const auto handle = static_cast<std::uint32_t>(kernel.create(128, 0, 2, rate));
    kernel.pushEvent(handle, 1, 0, 1, kChromaticBoard);
    kernel.pushEvent(handle, 1, 0, 3, kLongestDecay);
    const int restrikeBlocks = static_cast<int>(kRestrikeSeconds * rate / 128);
    int block = 0;
    for (auto _ : state) {
        if (block++ % restrikeBlocks == 0) {
            for (int v = 0; v < kVoices; ++v) kernel.pushEvent(handle, 2, 0, kFirstPitch + v, 0.8);
        }
        benchmark::DoNotOptimize(kernel.process(handle, 128));
    }
    kernel.destroy(handle);
    countRealTime(state, 128, rate);
}
BENCHMARK(BM_BareKernel);

void renderEngine(benchmark::State& state, const KernelApi& kernel, double rate) {
    const int frames = static_cast<int>(state.range(0));
    KernelEngine engine(kernel);
    if (!engine.setup(rate, frames)) {
        state.SkipWithError("engine setup failed");
        return;
    }
    engine.setParamValue(1, kChromaticBoard);
    engine.setParamValue(3, kLongestDecay);
    std::vector<float> left(frames), right(frames);
    float* outputs[] = {left.data(), right.data()};
    const int restrikeBlocks = std::max(1, static_cast<int>(kRestrikeSeconds * rate / frames));
    int block = 0;
    for (auto _ : state) {
        if (block++ % restrikeBlocks == 0) {
            for (int v = 0; v < kVoices; ++v) engine.pushNoteOn(kFirstPitch + v, 0.8, 0, 0, 0);
        }
        engine.processBlock(nullptr, 0, outputs, 2, frames);
        benchmark::DoNotOptimize(left.data());
    }
    if (engine.blockFailed()) state.SkipWithError("block failed");
    countRealTime(state, frames, rate);
}

// Restrikes fall on the same frame for both block sizes measured.
constexpr int kRestrikeFrames = 12288;
constexpr int kBlocksPerTurn = 16;

class BareKernel {
public:
    BareKernel(const KernelApi& kernel, double rate) : kernel_(kernel) {
        handle_ = static_cast<std::uint32_t>(kernel_.create(128, 0, 2, rate));
        kernel_.pushEvent(handle_, 1, 0, 1, kChromaticBoard);
        kernel_.pushEvent(handle_, 1, 0, 3, kLongestDecay);
    }
    ~BareKernel() { kernel_.destroy(handle_); }
    void render(int frames, bool strike) {
        if (strike) {
            for (int v = 0; v < kVoices; ++v) kernel_.pushEvent(handle_, 2, 0, kFirstPitch + v, 0.8);
        }
        benchmark::DoNotOptimize(kernel_.process(handle_, static_cast<std::uint32_t>(frames)));
    }

private:
    const KernelApi& kernel_;
    std::uint32_t handle_ = 0;
};

void BM_EngineOverhead(benchmark::State& state) {
    constexpr double rate = 48000;
    const int frames = static_cast<int>(state.range(0));
    KernelEngine engine;
    if (!engine.setup(rate, frames)) {
        state.SkipWithError("engine setup failed");
        return;
    }
    engine.setParamValue(1, kChromaticBoard);
    engine.setParamValue(3, kLongestDecay);
    BareKernel bare(staticKernelApi(), rate);
    std::vector<float> left(frames), right(frames);
    float* outputs[] = {left.data(), right.data()};
    long long bareFrame = 0, engineFrame = 0;
    double bareSeconds = 0, engineSeconds = 0;
    for (auto _ : state) {
        double start = bench::threadCpuSeconds();
        for (int b = 0; b < kBlocksPerTurn; ++b, bareFrame += frames)
            bare.render(frames, bareFrame % kRestrikeFrames == 0);
        bareSeconds += bench::threadCpuSeconds() - start;
        start = bench::threadCpuSeconds();
        for (int b = 0; b < kBlocksPerTurn; ++b, engineFrame += frames) {
            if (engineFrame % kRestrikeFrames == 0) {
                for (int v = 0; v < kVoices; ++v) engine.pushNoteOn(kFirstPitch + v, 0.8, 0, 0, 0);
            }
            engine.processBlock(nullptr, 0, outputs, 2, frames);
            benchmark::DoNotOptimize(left.data());
        }
        engineSeconds += bench::threadCpuSeconds() - start;
    }
    if (engine.blockFailed()) state.SkipWithError("block failed");
    state.counters["overhead_pct"] = (engineSeconds / bareSeconds - 1) * 100;
    state.counters["rtf_bare"] = static_cast<double>(bareFrame) / rate / bareSeconds;
    state.counters["rtf_engine"] = static_cast<double>(engineFrame) / rate / engineSeconds;
}
BENCHMARK(BM_EngineOverhead)->Arg(32)->Arg(128);

void BM_EngineDirect(benchmark::State& state) { renderEngine(state, staticKernelApi(), 48000); }
BENCHMARK(BM_EngineDirect)->Arg(32)->Arg(128)->Arg(512)->Arg(4096);

void BM_EngineAdapter44100(benchmark::State& state) { renderEngine(state, test::kernel48kOnlyApi(), 44100); }
BENCHMARK(BM_EngineAdapter44100)->Arg(32)->Arg(128)->Arg(512)->Arg(4096);

}  // namespace
}  // namespace velto

BENCHMARK_MAIN();
