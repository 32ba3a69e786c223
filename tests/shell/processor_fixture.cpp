#include "processor_fixture.h"

#include "pluginterfaces/vst/vstspeaker.h"

namespace velto::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

void ProcessorFixture::SetUp() {
    processor = static_cast<VeltoProcessor*>(static_cast<IAudioProcessor*>(VeltoProcessor::createInstance(nullptr)));
    ASSERT_NE(processor, nullptr);
    ASSERT_EQ(processor->initialize(&context), kResultOk);
    ASSERT_EQ(processor->connect(&sink), kResultOk);
}

void ProcessorFixture::TearDown() {
    if (processor == nullptr) return;
    processor->disconnect(&sink);
    processor->terminate();
    processor->release();
}

bool ProcessorFixture::configure(double sampleRate, int32 maxBlock, int32 processMode) {
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    ProcessSetup setup{processMode, kSample32, maxBlock, sampleRate};
    processor->activateBus(kAudio, kOutput, 0, true);
    return processor->setBusArrangements(nullptr, 0, &stereo, 1) == kResultOk &&
           processor->setupProcessing(setup) == kResultOk && processor->setActive(true) == kResultOk;
}

tresult ProcessorFixture::render(int32 frames, const std::vector<Note>& notes, const std::vector<Point>& points,
                                 std::vector<std::vector<float>>& channels) {
    events.clear();
    for (const Note& note : notes) {
        Event event{};
        event.busIndex = note.bus;
        event.sampleOffset = note.offset;
        if (note.on) {
            event.type = Event::kNoteOnEvent;
            event.noteOn = {0, note.pitch, 0.0f, note.velocity, 0, -1};
        } else {
            event.type = Event::kNoteOffEvent;
            event.noteOff = {0, note.pitch, 0.0f, -1, 0.0f};
        }
        events.addEvent(event);
    }
    changes.clear();
    for (const Point& point : points) changes.addPoint(point.id, point.offset, point.normalized);

    std::vector<float*> pointers;
    for (std::vector<float>& channel : channels) {
        channel.assign(static_cast<size_t>(frames > 0 ? frames : 0), 0.5f);
        pointers.push_back(channel.data());
    }
    AudioBusBuffers output{};
    output.numChannels = static_cast<int32>(pointers.size());
    output.channelBuffers32 = pointers.data();

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    const tresult result = processor->process(data);
    lastSilenceFlags = output.silenceFlags;
    return result;
}

std::vector<float> ProcessorFixture::renderLeft(int blocks, int32 frames, const std::vector<Note>& notes,
                                                const std::vector<Point>& points) {
    std::vector<float> left;
    std::vector<std::vector<float>> channels(2);
    for (int block = 0; block < blocks; ++block) {
        EXPECT_EQ(render(frames, block == 0 ? notes : std::vector<Note>{}, block == 0 ? points : std::vector<Point>{},
                         channels),
                  kResultOk);
        left.insert(left.end(), channels[0].begin(), channels[0].end());
    }
    return left;
}

}  // namespace velto::test
