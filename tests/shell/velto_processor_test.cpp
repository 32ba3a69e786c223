// The processor driven directly: its buses and the layouts it accepts, sample
// sizes, setup refusal with its health report, the host facts it sends, the
// parameter flush, note intake and silence flags.
#include "processor_fixture.h"

#include "diagnostics/host_facts.h"
#include "shell/factory.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <limits>

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using VeltoProcessorTest = ProcessorFixture;

std::string nameOf(const String128 name) {
    char buffer[128] = {};
    UString(const_cast<char16*>(name), 128).toAscii(buffer, sizeof(buffer));
    return buffer;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(VeltoProcessorTest, DeclaresOneStereoOutputAndOneEventInput) {
    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(processor->getBusCount(kEvent, kOutput), 0);
    ASSERT_EQ(processor->getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(processor->getBusCount(kEvent, kInput), 1);

    BusInfo audio{};
    ASSERT_EQ(processor->getBusInfo(kAudio, kOutput, 0, audio), kResultTrue);
    EXPECT_EQ(nameOf(audio.name), "Stereo Out");
    EXPECT_EQ(audio.channelCount, 2);
    EXPECT_EQ(audio.busType, kMain);
    EXPECT_EQ(audio.flags, static_cast<uint32>(BusInfo::kDefaultActive));

    BusInfo event{};
    ASSERT_EQ(processor->getBusInfo(kEvent, kInput, 0, event), kResultTrue);
    EXPECT_EQ(nameOf(event.name), "Event In");
    EXPECT_EQ(event.channelCount, 1);
    EXPECT_EQ(event.busType, kMain);

    TUID controller = {};
    ASSERT_EQ(processor->getControllerClassId(controller), kResultTrue);
    EXPECT_EQ(FUID::fromTUID(controller), kControllerUid);
}

TEST_F(VeltoProcessorTest, AcceptsOnlyNoInputsAndOneStereoOutput) {
    struct Case {
        const char* name;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        bool nullOutputs;
        tresult expected;
    };
    const Case cases[] = {
        {"one mono output", {}, {SpeakerArr::kMono}, false, kResultFalse},
        {"an input bus", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, false, kResultFalse},
        {"two outputs", {}, {SpeakerArr::kStereo, SpeakerArr::kStereo}, false, kResultFalse},
        {"no output", {}, {}, false, kResultFalse},
        {"a null output list", {}, {SpeakerArr::kStereo}, true, kResultFalse},
        {"one stereo output", {}, {SpeakerArr::kStereo}, false, kResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        std::vector<SpeakerArrangement> inputs = c.inputs, outputs = c.outputs;
        const tresult result =
            processor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                          c.nullOutputs ? nullptr : outputs.data(), static_cast<int32>(outputs.size()));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(sink.named("velto.diag.hostFacts").size(), c.expected == kResultOk ? 1u : 0u);
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(processor->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
        EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    }
}

TEST_F(VeltoProcessorTest, RefusesSixtyFourBitSamples) {
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
    ProcessSetup setup64{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup64), kResultFalse);

    ASSERT_TRUE(configure(48000.0, 512));
    std::vector<double> left(64, 0.5), right(64, 0.5);
    double* pointers[] = {left.data(), right.data()};
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers64 = pointers;
    ProcessData data;
    data.symbolicSampleSize = kSample64;
    data.numSamples = 64;
    data.numOutputs = 1;
    data.outputs = &output;
    EXPECT_EQ(processor->process(data), kResultFalse);
    EXPECT_EQ(left, std::vector<double>(64, 0.5)) << "a refused block is left alone";
}

TEST_F(VeltoProcessorTest, RefusedSetupSendsAFailedHealthReportAndALaterSetupRecovers) {
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    ASSERT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    sink.messages.clear();

    ProcessSetup tooLong{kRealtime, kSample32, 32768, 48000.0};
    EXPECT_EQ(processor->setupProcessing(tooLong), kResultFalse);
    ASSERT_EQ(sink.messages.size(), 1u) << "no host facts for a refused setup";
    const SentMessage& sent = sink.messages[0];
    EXPECT_EQ(sent.id, "velto.runtimeDiagnostics");
    const std::string report = sent.json.value_or("");
    EXPECT_TRUE(contains(report, R"("lifecycle":"failed","status":"failed")")) << report;
    EXPECT_TRUE(contains(report, R"("code":"runtime.invalid-configuration")")) << report;
    EXPECT_TRUE(contains(report, R"("moduleId":"com.veltomusic.voradez","version":"0.1.0")")) << report;

    // Activation re-runs the setup with the stored, refused values.
    EXPECT_EQ(processor->setActive(true), kResultFalse);
    EXPECT_EQ(sink.named("velto.runtimeDiagnostics").size(), 2u);

    ASSERT_TRUE(configure(48000.0, 512));
    const std::vector<float> left = renderLeft(1, 512, {{0, 60, 0.8f}});
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.0f);
}

TEST_F(VeltoProcessorTest, HostFactsDescribeTheSetupAndTheBuses) {
    ASSERT_TRUE(configure(44100.0, 256, kOffline));
    const std::vector<SentMessage> sent = sink.named("velto.diag.hostFacts");
    EXPECT_EQ(sent.size(), 3u) << "arrangement, setup and activation each report";
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(sent.back().json.has_value());

    HostFacts facts;
    ASSERT_TRUE(hostFactsFromBytes(sent.back().json->data(), sent.back().json->size(), facts));
    EXPECT_EQ(facts.sampleRate, 44100.0);
    EXPECT_EQ(facts.maxBlockFrames, 256);
    EXPECT_EQ(facts.lastBlockFrames, -1);
    EXPECT_EQ(facts.processMode, static_cast<std::uint8_t>(HostProcessMode::kOffline));
    EXPECT_EQ(facts.sampleSize, 32);
    EXPECT_EQ(facts.latencySamples, 0);
    EXPECT_EQ(facts.tailKind, static_cast<std::uint8_t>(HostTailKind::kNotReported));
    EXPECT_EQ(facts.internalSampleRate, 0.0);
    EXPECT_STREQ(facts.hostName, "");
    ASSERT_EQ(facts.busCount, 1u);
    EXPECT_STREQ(facts.buses[0].id, "out0");
    EXPECT_EQ(facts.buses[0].isInput, 0);
    EXPECT_EQ(facts.buses[0].channels, 2);
    EXPECT_EQ(facts.buses[0].active, 1);
    EXPECT_STREQ(facts.buses[0].layout, "stereo");
    EXPECT_EQ(std::memcmp(&facts, &processor->hostFacts(), sizeof(facts)), 0);

    EXPECT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(sink.named("velto.diag.hostFacts").size(), 4u) << "switching off reports too";
}

TEST_F(VeltoProcessorTest, NoLatencyWhileTheKernelRunsAtTheHostRate) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        ASSERT_TRUE(configure(rate, 512)) << rate;
        EXPECT_EQ(processor->getLatencySamples(), 0u) << rate;
        EXPECT_EQ(processor->setActive(false), kResultOk);
    }
}

TEST_F(VeltoProcessorTest, ZeroFrameBlockFlushesParametersAndDropsNotes) {
    ASSERT_TRUE(configure(48000.0, 128));
    std::vector<std::vector<float>> channels(2);
    EXPECT_EQ(render(0, {{0, 60, 0.8f}}, {{2, 0, 0.3}, {12, 0, 0.9}}, channels), kResultOk);
    EXPECT_DOUBLE_EQ(processor->kernelEngine().paramValue(2), 0.3) << "the shadow takes it at once";

    EXPECT_EQ(render(128, {}, {}, channels), kResultOk);
    EXPECT_EQ(channels[0], std::vector<float>(128, 0.0f)) << "the flushed note is gone";
    EXPECT_EQ(lastSilenceFlags, 3u);
}

// Pairs of inputs that must (or must not) sound the same, each from a fresh
// kernel instance.
TEST_F(VeltoProcessorTest, NoteAndParameterIntake) {
    constexpr int32 kBlock = 4096;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Note on{0, 60, 0.8f};
    const Note off{2000, 60, 0.0f, false};
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<Point> points;
        std::vector<Note> sameAsNotes;
        bool same;
    };
    const Case cases[] = {
        {"a note-off shortens the note", {on, off}, {}, {on}, false},
        {"velocity 0 acts as a note-off", {on, {2000, 60, 0.0f}}, {}, {on, off}, true},
        {"a negative velocity acts as a note-off", {on, {2000, 60, -0.5f}}, {}, {on, off}, true},
        {"a velocity that is not a number acts as a note-off", {on, {2000, 60, nan}}, {}, {on, off}, true},
        {"event bus 3 plays like bus 0", {{0, 60, 0.8f, true, 3}}, {}, {on}, true},
        {"a negative bus index plays like bus 0", {{0, 60, 0.8f, true, -1}}, {}, {on}, true},
        {"parameters 10 and above have no effect", {on}, {{10, 0, 1.0}, {0x3F010001, 0, 1.0}}, {on}, true},
        {"a parameter point takes effect", {on}, {{9, 0, 0.2}}, {on}, false},
    };
    ASSERT_TRUE(configure(48000.0, kBlock));
    auto renderFresh = [&](const std::vector<Note>& notes, const std::vector<Point>& points) {
        processor->setActive(false);
        processor->setActive(true);
        std::vector<float> left = renderLeft(8, kBlock, notes, points);
        // Undo a level change so it does not leak into the next case.
        std::vector<std::vector<float>> channels(2);
        render(0, {}, {{9, 0, 0.8}}, channels);
        return left;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> left = renderFresh(c.notes, c.points);
        const std::vector<float> reference = renderFresh(c.sameAsNotes, {});
        EXPECT_EQ(left == reference, c.same);
    }
}

TEST_F(VeltoProcessorTest, SilenceFlagsCoverOnlyTheFirstSixtyThreeChannels) {
    ASSERT_TRUE(configure(48000.0, 128));
    std::vector<std::vector<float>> channels(70);
    EXPECT_EQ(render(128, {}, {}, channels), kResultOk);
    EXPECT_EQ(lastSilenceFlags, (uint64{1} << 63) - 1);
    for (const std::vector<float>& channel : channels)
        EXPECT_EQ(channel, std::vector<float>(128, 0.0f)) << "every channel is written";

    EXPECT_EQ(render(128, {{0, 60, 0.8f}}, {}, channels), kResultOk);
    EXPECT_EQ(lastSilenceFlags, 0u) << "the extra channels carry the left channel";
    EXPECT_EQ(channels[69], channels[0]);
}

}  // namespace
}  // namespace velto::test
