// The processor's block path allocates nothing: notes, automation points, the
// parameter flush, sub-block splitting and refused blocks, all called directly
// with buffers and event lists prepared beforehand.
#include "processor_fixture.h"

#include "alloc_counter.h"

#include "pluginterfaces/vst/vstspeaker.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using ProcessorRealtime = ProcessorFixture;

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

    std::vector<float> left(1024), right(1024);
    float* pointers[] = {left.data(), right.data()};
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = pointers;
    ProcessData data;
    data.symbolicSampleSize = kSample32;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = &events;
    data.inputParameterChanges = &changes;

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

}  // namespace
}  // namespace velto::test
