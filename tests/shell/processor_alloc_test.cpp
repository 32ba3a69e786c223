// The processor's block path allocates nothing: notes, automation points, the
// parameter flush, sub-block splitting and refused blocks, all called directly
// with buffers and event lists prepared beforehand.
#include "processor_fixture.h"

#include "alloc_counter.h"
#include "tools/host/component_state.h"

#include <atomic>
#include <string>
#include <thread>

#include "pluginterfaces/vst/vstspeaker.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using ProcessorRealtime = ProcessorFixture;

// A stereo block over the fixture's event list and parameter changes, built
// before any allocation is counted.
struct StereoBlock {
    StereoBlock(int32 frames, IEventList& events, IParameterChanges& changes)
        : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {
        output.numChannels = 2;
        output.channelBuffers32 = pointers;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
    }

    std::vector<float> left, right;
    float* pointers[2] = {left.data(), right.data()};
    AudioBusBuffers output{};
    ProcessData data;
};

TEST_F(ProcessorRealtime, ProcessAllocatesNothing) {
    ASSERT_TRUE(configure(44100.0, 512));

    for (int16 pitch : {60, 64, 67}) {
        Event event{};
        event.type = Event::kNoteOnEvent;
        event.sampleOffset = pitch;
        event.noteOn = {0, pitch, 0.0f, 0.7f, 0, -1};
        events.addEvent(event);
    }
    Event off{};
    off.type = Event::kNoteOffEvent;
    off.sampleOffset = 400;
    off.noteOff = {0, 60, 0.0f, -1, 0.0f};
    events.addEvent(off);
    changes.addPoint(2, 0, 0.7);
    changes.addPoint(2, 300, 0.2);
    changes.addPoint(9, 17, 0.6);
    changes.addPoint(11, 5, 0.5);

    StereoBlock block(1024, events, changes);
    ProcessData& data = block.data;

    AllocationScope scope;
    for (int32 frames : {300, 0, 512, 1, 512}) {
        data.numSamples = frames;
        EXPECT_EQ(processor->process(data), kResultOk) << frames;
    }
    data.numSamples = 1024;
    EXPECT_EQ(processor->process(data), kResultFalse) << "longer than declared";
    data.numSamples = 128;
    data.numOutputs = 0;
    EXPECT_EQ(processor->process(data), kResultFalse) << "no output";
    EXPECT_EQ(scope.count(), 0u);
}

// States restored and saved on the main thread while blocks run on the audio
// thread: the restored values reach the audio side through the engine's
// handoff, and the audio thread still allocates nothing.
TEST_F(ProcessorRealtime, ProcessAllocatesNothingWhileStatesAreRestored) {
    ASSERT_TRUE(configure(48000.0, 256));
    changes.addPoint(6, 100, 0.4);
    StereoBlock block(256, events, changes);
    ProcessData& data = block.data;

    std::atomic<bool> restoring{true};
    std::size_t audioAllocations = 0;
    int blocks = 0;
    std::thread audio([&] {
        AllocationScope scope;
        while (restoring.load(std::memory_order_acquire) || blocks < 50) {
            processor->process(data);
            ++blocks;
        }
        audioAllocations = scope.count();
    });
    for (int i = 0; i < 300; ++i) {
        const std::string document = R"({"params":{"tine.decay":)" + std::to_string(1 + i % 7) +
                                     R"(,"kalimba.layout":)" + std::to_string(i % 4) +
                                     R"(},"sampler":{"v":1,"pads":{"p":{"gain":1.5}}}})";
        host::replayStream({document.begin(), document.end()}, [&](IBStream* s) { return processor->setState(s); });
        std::vector<char> saved;
        host::captureStream([&](IBStream* s) { return processor->getState(s); }, saved);
    }
    restoring.store(false, std::memory_order_release);
    audio.join();

    EXPECT_GE(blocks, 50);
    EXPECT_EQ(audioAllocations, 0u);
    std::vector<char> saved;
    host::captureStream([&](IBStream* s) { return processor->getState(s); }, saved);
    const std::string last = R"("tine.decay":)" + std::to_string(1 + 299 % 7) + ",";
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(last), std::string::npos);
}

}  // namespace
}  // namespace velto::test
