// Call orders and blocks a careful host never produces: each is answered with a
// result code, never a crash, and the output is either written or left alone as
// stated. Also two instances rendering at the same time on two threads.
#include "voradez_fixture.h"

#include <functional>
#include <thread>

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using velto::host::NoteEvent;

// Largest block the instance is configured for; the "block longer than declared" case sends twice
// this, 1024 frames, and the smaller-setup case reuses it to show 512 frames are no longer
// accepted.
constexpr int32 kBlock = 512;

// One scenario: name labels failures through SCOPED_TRACE, configureFirst decides whether the
// instance is configured at 48000 Hz with kBlock frames before run, and run makes the odd calls
// and checks them.
struct OddCase {
    const char* name;
    bool configureFirst;
    std::function<void(host::Plugin&)> run;
};

// Each case gets a freshly loaded instance, so a state one case leaves behind (deactivated,
// terminated, set to a smaller block) never reaches the next.
const OddCase kOddCases[] = {
    {"process before setupProcessing", false,
     [](host::Plugin& plugin) {
         // RawBlock fills every sample with kMarker, so allZero shows the processor wrote silence
         // even though it refused the block.
         RawBlock block(256, 2);
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
         EXPECT_TRUE(block.allZero());
     }},
    {"process after setActive(false)", true,
     [](host::Plugin& plugin) {
         // Deactivation is accepted, and a block processed afterwards still returns kResultOk but
         // carries only silence.
         EXPECT_EQ(plugin.component()->setActive(false), kResultOk);
         RawBlock block(256, 2);
         EXPECT_EQ(plugin.processor()->process(block.data), kResultOk);
         EXPECT_TRUE(block.allZero());
     }},
    {"setActive(false) twice", true,
     [](host::Plugin& plugin) {
         // A repeated deactivation is expected to succeed like the first.
         EXPECT_EQ(plugin.component()->setActive(false), kResultOk);
         EXPECT_EQ(plugin.component()->setActive(false), kResultOk);
     }},
    {"setupProcessing while active", true,
     [](host::Plugin& plugin) {
         // Setting 256 frames at 44100 Hz while active is accepted, and the blocks after it follow
         // the new setup.
         ProcessSetup smaller{kRealtime, kSample32, 256, 44100.0};
         EXPECT_EQ(plugin.processor()->setupProcessing(smaller), kResultOk);
         std::vector<float> left(256), right(256);
         const NoteEvent note{0, true, 60, 0.8f};
         // A note at frame 0 must sound within this block, showing the instance still plays after
         // the second setup.
         EXPECT_EQ(plugin.process(256, {&note, 1}, {}, left.data(), right.data()), kResultOk);
         EXPECT_GT(peakOf(left), 0.0f);
         // 512 frames fit the first setup but exceed the new maximum of 256, so the block is
         // refused.
         RawBlock tooLong(kBlock, 2);
         EXPECT_EQ(plugin.processor()->process(tooLong.data), kResultFalse) << "the new, smaller block size holds";
     }},
    {"zero-channel output", true,
     [](host::Plugin& plugin) {
         RawBlock block(128, 0);
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
     }},
    {"null channel list", true,
     [](host::Plugin& plugin) {
         // Without a channel list the block is refused, and every sample must still hold the
         // marker, so nothing was written anywhere.
         RawBlock block(128, 2);
         block.output.channelBuffers32 = nullptr;
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
         EXPECT_TRUE(block.untouched());
     }},
    {"null channel pointer", true,
     [](host::Plugin& plugin) {
         RawBlock block(128, 2);
         // Only the second channel is missing; the block is still processed, the first channel is
         // cleared, and silenceFlags 3 sets bits 0 and 1, marking both channels silent.
         block.pointers[1] = nullptr;
         EXPECT_EQ(plugin.processor()->process(block.data), kResultOk);
         EXPECT_EQ(block.samples[0], std::vector<float>(128, 0.0f));
         EXPECT_EQ(block.output.silenceFlags, 3u);
     }},
    {"no output bus", true,
     [](host::Plugin& plugin) {
         // Both a zero bus count and a null bus array are refused without touching the buffers.
         RawBlock block(128, 2);
         block.data.numOutputs = 0;
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
         block.data.numOutputs = 1;
         block.data.outputs = nullptr;
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
         EXPECT_TRUE(block.untouched());
     }},
    {"block longer than declared", true,
     [](host::Plugin& plugin) {
         RawBlock block(kBlock * 2, 2);
         EXPECT_EQ(plugin.processor()->process(block.data), kResultFalse);
         EXPECT_TRUE(block.allZero());
     }},
    {"negative frame count", true,
     [](host::Plugin& plugin) {
         // The buffers hold no frames and the count is negative; only the result code is checked,
         // since there is nowhere to write.
         RawBlock block(0, 2);
         block.data.numSamples = -5;
         EXPECT_EQ(plugin.processor()->process(block.data), kResultOk);
     }},
    {"terminate without setActive(false)", true,
     [](host::Plugin& plugin) {
         // Terminating while still active is accepted; the block after it may be taken or refused,
         // the case only requires a result code.
         EXPECT_EQ(plugin.component()->terminate(), kResultOk);
         RawBlock block(128, 2);
         const tresult result = plugin.processor()->process(block.data);
         EXPECT_TRUE(result == kResultOk || result == kResultFalse) << result;
     }},
};

TEST(VoradezOddCalls, EachIsAnsweredWithAResultCode) {
    for (const OddCase& odd : kOddCases) {
        SCOPED_TRACE(odd.name);
        Voradez voradez = loadVoradez();
        // A failed load stops the whole loop, since no later case could run either.
        ASSERT_NE(voradez.plugin, nullptr);
        std::string error;
        if (odd.configureFirst) {
            ASSERT_TRUE(voradez.plugin->configure(48000.0, kBlock, error)) << error;
        }
        odd.run(*voradez.plugin);
    }
}

// Two notes 100 frames apart and a point for parameter 2 at frame 50, over 200 blocks of 256
// frames, 51200 frames in all.
Rendering renderPhrase(host::Plugin& plugin, int pitch) {
    const std::vector<NoteEvent> notes = {{0, true, static_cast<int16_t>(pitch), 0.9f},
                                          {100, true, static_cast<int16_t>(pitch + 7), 0.6f}};
    return renderBlocks(plugin, 200, 256, notes, {{2, 50, 0.8}});
}

// Fresh instances at two rates, the second pair rendering after the first.
TEST(VoradezThreads, TwoInstancesRenderAtOnceAsTheyWouldAlone) {
    // Load failure is only recorded here; the ASSERT_NE checks after each call stop the test.
    auto configured = [](double rate) {
        Voradez voradez = loadVoradez();
        std::string error;
        if (voradez.plugin != nullptr) {
            EXPECT_TRUE(voradez.plugin->configure(rate, 256, error)) << error;
        }
        return voradez;
    };
    Voradez first = configured(48000.0), second = configured(44100.0);
    ASSERT_NE(first.plugin, nullptr);
    ASSERT_NE(second.plugin, nullptr);

    Rendering firstTogether, secondTogether;
    // Each thread renders its own instance into its own Rendering; both are joined before any
    // result is read.
    std::thread a([&] { firstTogether = renderPhrase(*first.plugin, 60); });
    std::thread b([&] { secondTogether = renderPhrase(*second.plugin, 67); });
    a.join();
    b.join();

    // Instances rendered one at a time give the reference, so exact equality shows the concurrent
    // renders did not affect each other.
    Voradez firstAlone = configured(48000.0), secondAlone = configured(44100.0);
    ASSERT_NE(firstAlone.plugin, nullptr);
    ASSERT_NE(secondAlone.plugin, nullptr);
    EXPECT_TRUE(firstTogether == renderPhrase(*firstAlone.plugin, 60));
    EXPECT_TRUE(secondTogether == renderPhrase(*secondAlone.plugin, 67));
    // An all-silent rendering would make the equality checks pass trivially.
    EXPECT_GT(peakOf(firstTogether.left), 0.0f);
}

}  // namespace
}  // namespace velto::test
