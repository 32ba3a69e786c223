// Every render path this machine supports renders every phrase bit for bit as
// the scalar reference loop does: the lane layout, the chunked frame loop and
// the vector instructions may change the speed and nothing else.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "render_path.h"

namespace velto::kernel::test {
namespace {

// One scripted event, handed to pushEvent field by field: kind is one of the event constants
// below, frame is the offset inside its block, a is a note number or a parameter index, value a
// velocity or parameter value.
struct ScriptEvent {
    uint32_t kind;
    uint32_t frame;
    uint32_t a;
    double value;
};

// The events of a block are all pushed before the single process call that renders its frames.
struct ScriptBlock {
    uint32_t frames;
    std::vector<ScriptEvent> events;
};

// play passes rate to create and plays blocks strictly in vector order.
struct Script {
    double rate = RATE;
    std::vector<ScriptBlock> blocks;

    // Returns a reference to the new block, which stays valid only until the next append, since
    // emplace_back may reallocate; callers fill each block before adding another.
    ScriptBlock& block(uint32_t frames = 128) { return blocks.emplace_back(ScriptBlock{frames, {}}); }
    // Appends silent blocks so that sounding voices decay and releases finish.
    void rest(int count, uint32_t frames = 128) {
        for (int i = 0; i < count; ++i) block(frames);
    }
};

constexpr uint32_t PARAMETER = VELTO_KERNEL_EVENT_PARAMETER;
constexpr uint32_t NOTE_ON = VELTO_KERNEL_EVENT_NOTE_ON;
constexpr uint32_t NOTE_OFF = VELTO_KERNEL_EVENT_NOTE_OFF;
// Parameter indices used as ScriptEvent.a; randomPhrase draws every index from PLUCK to LEVEL,
// including 5, which has no name here.
constexpr uint32_t FAMILY = 0, LAYOUT = 1, PLUCK = 2, DECAY = 3, BUZZ = 4, RESONANCE = 6, WIDTH = 7, RELEASE = 8,
                   LEVEL = 9;

// Block one strikes 60 at frame 0, sets BUZZ to 1 and strikes 67 at frame 40; block two releases
// 60 at frame 22 and strikes 64 at 72; forty 128-frame blocks follow.
Script goldenPhrase() {
    Script s;
    s.block().events = {{NOTE_ON, 0, 60, 0.8}, {PARAMETER, 0, BUZZ, 1}, {NOTE_ON, 40, 67, 1}};
    s.block().events = {{NOTE_OFF, 22, 60, 0}, {NOTE_ON, 72, 64, 0.5}};
    s.rest(40);
    return s;
}

// Fourteen notes on the chromatic board: the last two steal the oldest voices,
// one of them already releasing.
Script stealing() {
    Script s;
    s.block().events = {{PARAMETER, 0, LAYOUT, 0}};
    for (uint32_t n = 0; n < 14; ++n) {
        ScriptBlock& b = s.block(64);
        // Onsets move 5 frames per note and wrap at the 64-frame block: note 13 lands at 65 % 64 =
        // 1. Notes run 60 to 73, velocities 0.3 to 0.95.
        b.events.push_back({NOTE_ON, 5 * n % 64, 60 + n, 0.3 + 0.05 * n});
        // Releasing note 60 on the last frame of the fourth note block leaves it in its release
        // when the later notes steal voices.
        if (n == 3) b.events.push_back({NOTE_OFF, 63, 60, 0});
    }
    s.rest(30);
    return s;
}

// Short releases end inside blocks and free their voices mid-chunk; a second
// note-off restarts a release; velocity 0 and 2.5 play silent and full strikes.
Script releases() {
    Script s;
    // A 0.02 s release makes the note-offs below end inside the following blocks.
    s.block().events = {{PARAMETER, 0, RELEASE, 0.02}, {NOTE_ON, 0, 60, 1}, {NOTE_ON, 0, 64, 0}, {NOTE_ON, 3, 67, 2.5}};
    s.block().events = {{NOTE_OFF, 17, 60, 0}, {NOTE_OFF, 90, 67, 0}};
    // Note 60 is released a second time; the longer release takes effect from frame 50, one frame
    // before note 72 is struck.
    s.block().events = {{NOTE_OFF, 5, 60, 0}, {PARAMETER, 50, RELEASE, 0.5}, {NOTE_ON, 51, 72, 0.7}};
    s.rest(6, 100);
    // After these releases, 200 blocks of 128 frames (25600 frames) let every voice end.
    s.block().events = {{NOTE_OFF, 0, 72, 0}, {NOTE_OFF, 1, 64, 0}};
    s.rest(200, 128);
    return s;
}

// Every board with both families: all of a board's notes struck in turns, at
// most twelve sounding at once; the music box is left to ring out past its
// four-second tail, when its voices are freed.
Script boardsAndFamilies(double family, double layout) {
    // One note list per board, indexed by the layout value; the lists differ in length, so the
    // number of blocks varies per board.
    static const std::vector<uint32_t> boardNotes[] = {
        {36, 41, 48, 55, 60, 61, 66, 72, 79, 84, 90, 96, 91, 37},
        {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88},
        {60, 62, 64, 65, 67, 69, 71, 72},
        {72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100, 101}};
    Script s;
    s.block().events = {{PARAMETER, 0, FAMILY, family}, {PARAMETER, 0, LAYOUT, layout}, {PARAMETER, 0, WIDTH, 1}};
    uint32_t frame = 0;
    ScriptBlock* b = &s.block();
    for (uint32_t note : boardNotes[static_cast<int>(layout)]) {
        b->events.push_back({NOTE_ON, frame, note, 0.9});
        // Onsets step 37 frames and wrap into a fresh block at 128: frames 0, 37, 74, 111, then
        // 148 - 128 = 20 in the next block.
        frame += 37;
        if (frame >= 128) {
            frame -= 128;
            b = &s.block();
        }
    }
    // 4.2 s of 128-frame blocks for the music box family, 0.5 s otherwise, truncated to a whole
    // block count.
    s.rest(static_cast<int>((family == 1 ? 4.2 : 0.5) * RATE / 128));
    return s;
}

// A long phrase of random notes, parameter changes and block sizes.
Script randomPhrase(double rate, unsigned seed) {
    // A fixed seed per case makes the phrase, and so any reported differing sample index, the same
    // on every run.
    std::mt19937 random(seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Script s;
    s.rate = rate;
    for (int i = 0; i < 1500; ++i) {
        ScriptBlock& b = s.block(static_cast<uint32_t>(pick(1, 128)));
        uint32_t frame = 0;
        // One block in four gets one to six events; the rest carry none.
        const int events = pick(0, 3) == 0 ? pick(1, 6) : 0;
        for (int e = 0; e < events; ++e) {
            // Each event frame is drawn between the previous one and the block's last frame, so
            // frames never decrease and events may share a frame.
            frame = static_cast<uint32_t>(pick(static_cast<int>(frame), static_cast<int>(b.frames) - 1));
            const uint32_t note = static_cast<uint32_t>(pick(34, 103));
            // Of ten outcomes, one sets the family, one the layout, one a random parameter from
            // PLUCK to LEVEL, one the decay, two a note-off and four a note-on, of which one in 21
            // has velocity 2.5.
            switch (pick(0, 9)) {
                case 0: b.events.push_back({PARAMETER, frame, FAMILY, static_cast<double>(pick(0, 1))}); break;
                case 1: b.events.push_back({PARAMETER, frame, LAYOUT, static_cast<double>(pick(0, 3))}); break;
                case 2:
                    b.events.push_back({PARAMETER, frame, static_cast<uint32_t>(pick(PLUCK, LEVEL)), uniform(0, 1)});
                    break;
                case 3: b.events.push_back({PARAMETER, frame, DECAY, uniform(0.2, 2.5)}); break;
                case 4:
                case 5: b.events.push_back({NOTE_OFF, frame, note, 0}); break;
                default: b.events.push_back({NOTE_ON, frame, note, pick(0, 20) == 0 ? 2.5 : uniform(0, 1)}); break;
            }
        }
    }
    return s;
}

struct PhraseCase {
    std::string name;
    Script script;
};

std::vector<PhraseCase> phraseCases() {
    // The six fixed phrases come first, then one case for every family and board pair.
    std::vector<PhraseCase> cases = {{"golden phrase", goldenPhrase()},
                                     {"stealing", stealing()},
                                     {"releases", releases()},
                                     {"random phrase at 48000 Hz", randomPhrase(48000, 1)},
                                     {"random phrase at 44100 Hz", randomPhrase(44100, 2)},
                                     {"random phrase at 192000 Hz", randomPhrase(192000, 3)}};
    for (int family = 0; family < 2; ++family) {
        for (int layout = 0; layout < KALIMBA_LAYOUT_COUNT; ++layout) {
            cases.push_back({"family " + std::to_string(family) + " board " + std::to_string(layout),
                             boardsAndFamilies(family, layout)});
        }
    }
    return cases;
}

// Sample bits, so that even the sign of a zero must agree.
std::vector<uint32_t> play(const KernelApi& k, const Script& script) {
    // Two planes of VELTO_KERNEL_MAX_FRAMES floats are read below; a zero handle means create
    // failed.
    const auto h = static_cast<uint32_t>(k.create(VELTO_KERNEL_MAX_FRAMES, 0, 2, script.rate));
    EXPECT_NE(h, 0u);
    float* out = nullptr;
    size_t count = 0;
    // The output view is fetched once and re-read after every process call, taking only the first
    // b.frames samples of each plane.
    k.outputView(h, &out, &count);
    std::vector<uint32_t> bits;
    for (const ScriptBlock& b : script.blocks) {
        for (const ScriptEvent& e : b.events) EXPECT_EQ(k.pushEvent(h, e.kind, e.frame, e.a, e.value), 0);
        EXPECT_EQ(k.process(h, b.frames), 0);
        for (uint32_t plane = 0; plane < 2; ++plane) {
            const float* samples = out + plane * VELTO_KERNEL_MAX_FRAMES;
            for (uint32_t f = 0; f < b.frames; ++f) {
                uint32_t word;
                // Copying the float's bytes into a word compares exact bit patterns, so -0.0
                // against 0.0 or different NaN payloads count as differences that float == would
                // miss.
                std::memcpy(&word, &samples[f], sizeof word);
                bits.push_back(word);
            }
        }
    }
    k.destroy(h);
    return bits;
}

class RenderPaths : public KernelModuleTest {
protected:
    // Restoring the preferred path keeps later tests, including the default check in
    // RenderPathChoice, independent of the path left selected here.
    void TearDown() override { selectRenderPath(preferredRenderPath()); }
};

TEST_F(RenderPaths, EveryPathRendersEveryPhraseAsTheScalarLoopDoes) {
    std::vector<RenderPath> lanePaths;
    for (RenderPath path : ALL_RENDER_PATHS) {
        // Scalar is left out because it renders the reference each lane path is compared against.
        if (path != RenderPath::Scalar && renderPathSupported(path)) lanePaths.push_back(path);
    }
    ASSERT_FALSE(lanePaths.empty()) << "the baseline lane path runs everywhere";
    for (const PhraseCase& c : phraseCases()) {
        ASSERT_TRUE(selectRenderPath(RenderPath::Scalar));
        const std::vector<uint32_t> reference = play(k, c.script);
        for (RenderPath path : lanePaths) {
            ASSERT_TRUE(selectRenderPath(path));
            const std::vector<uint32_t> rendered = play(k, c.script);
            ASSERT_EQ(rendered.size(), reference.size());
            // The size check just above guarantees the reference range is at least as long as
            // rendered, which mismatch needs.
            const auto difference = std::mismatch(rendered.begin(), rendered.end(), reference.begin());
            EXPECT_TRUE(difference.first == rendered.end())
                << renderPathName(path) << ", " << c.name << ": first differing sample "
                << (difference.first - rendered.begin());
        }
    }
}

TEST(RenderPathChoice, UnsupportedPathIsRefusedAndThePreferredOneIsActiveByDefault) {
    EXPECT_EQ(activeRenderPath(), preferredRenderPath());
    EXPECT_TRUE(renderPathSupported(RenderPath::Scalar));
    EXPECT_TRUE(renderPathSupported(RenderPath::Baseline));
    for (RenderPath path : ALL_RENDER_PATHS) {
        // Selection must succeed for exactly the supported paths and be refused for the others.
        EXPECT_EQ(selectRenderPath(path), renderPathSupported(path)) << renderPathName(path);
    }
    // This plain TEST has no TearDown, so it restores the preferred path itself.
    selectRenderPath(preferredRenderPath());
}

}  // namespace
}  // namespace velto::kernel::test
