// The Voradez bundle under ThreadSanitizer, as a host drives it: one thread
// renders blocks with notes and automation while the main thread restores and
// saves states, chooses programs, hands over CC maps and pumps the run loop.
// ThreadSanitizer fails the run at the first data race; the program itself
// checks that every save was a whole document and that the last restore
// holds once the audio thread has stopped.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/component_state.h"
#include "tools/host/plugin.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::NoteEvent;
using velto::host::ParamPoint;

namespace {

constexpr int32 kBlock = 128;
constexpr int kRounds = 1500;
constexpr ParamID kProgramChange = 0x3F010001;

std::string document(int round) {
    return R"({"params":{"tine.decay":)" + std::to_string(1 + round % 5) + R"(,"body.width":0.)" +
           std::to_string(round % 10) + R"(},"variation":)" + std::to_string(round % 20) + R"(,"ccMap":[{"cc":)" +
           std::to_string(round % 128) + R"(,"path":"tine.pluck"}],)" +
           R"("sampler":{"v":1,"pads":{"p":{"gain":0.5}}}})";
}

bool wholeDocument(const std::vector<char>& saved) {
    return saved.size() > 2 && saved.front() == '{' && saved.back() == '}';
}

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<velto::host::Plugin> plugin = velto::host::Plugin::load(VELTO_VORADEZ_BUNDLE, error);
    if (plugin == nullptr || !plugin->configure(48000.0, kBlock, error)) {
        std::fprintf(stderr, "cannot start the bundle: %s\n", error.c_str());
        return 1;
    }

    std::atomic<bool> running{true};
    std::atomic<bool> automating{true};
    std::atomic<int> blocks{0};
    auto waitForBlocks = [&](int count) {
        const int target = blocks.load() + count;
        while (blocks.load() < target) std::this_thread::yield();
    };
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        for (int block = 0; running.load(std::memory_order_acquire); ++block) {
            const NoteEvent notes[] = {{block % kBlock, block % 2 == 0, static_cast<int16>(48 + block % 24), 0.7f}};
            const ParamPoint points[] = {{static_cast<uint32>(block % 10), block % kBlock, (block % 11) / 10.0}};
            const std::size_t pointCount = automating.load(std::memory_order_acquire) ? 1 : 0;
            plugin->process(block % 7 == 0 ? 0 : kBlock, notes, {points, pointCount}, left.data(), right.data());
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    int wholeSaves = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string text = document(round);
        const velto::host::ComponentStates states{{text.begin(), text.end()}, {text.begin(), text.end()}};
        plugin->restoreState(states, error);
        if (round % 3 == 0) plugin->controller()->setParamNormalized(kProgramChange, (round % 8) / 7.0);
        plugin->controller()->setParamNormalized(static_cast<ParamID>(round % 10), 0.5);
        velto::host::ComponentStates saved;
        if (plugin->saveState(saved, error) && wholeDocument(saved.processor)) ++wholeSaves;
        plugin->runLoop().pumpOnce(std::chrono::milliseconds(0));
    }
    // Once automation and the host's queued edits have run out, a last restore
    // must hold in the blocks that follow it.
    automating.store(false, std::memory_order_release);
    waitForBlocks(20);
    const std::string last = R"({"params":{"amp.release":2.5}})";
    plugin->restoreState({{last.begin(), last.end()}, {}}, error);
    waitForBlocks(20);
    running.store(false, std::memory_order_release);
    audio.join();

    velto::host::ComponentStates saved;
    plugin->saveState(saved, error);
    const std::string finalState(saved.processor.begin(), saved.processor.end());
    const bool restored = finalState.find(R"("amp.release":2.5,)") != std::string::npos;
    std::printf("state threads: %d blocks, %d of %d saves whole, last restore %s\n", blocks.load(), wholeSaves, kRounds,
                restored ? "held" : "lost");
    return wholeSaves == kRounds && restored ? 0 : 1;
}
