// The render tool's path through the bundle: a small MIDI file written here
// with libsmf is played and written to a WAV file, which is read back; bad MIDI
// files, unknown presets, refused parameter values and unwritable outputs are
// refused with a message and leave no WAV file behind.
#include "board_coverage.h"
#include "midi_phrase.h"
#include "param_settings.h"
#include "preset_choice.h"
#include "render_job.h"

#include <gtest/gtest.h>
#include <smf.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velto::render {
namespace {

namespace fs = std::filesystem;

// A MIDI message at a time in seconds: a status byte and two data bytes, as
// smf_event_new_from_bytes takes them.
struct TimedMessage {
    double seconds;
    int status;
    int data1;
    int data2;
};

// The folder is named by process id so test processes running at once do not share it; remove_all
// first clears what an earlier run with the same id left.
fs::path freshFolder() {
    const fs::path folder = fs::temp_directory_path() / ("voradez-render-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A one-track file at libsmf's default tempo.
void writeMidi(const fs::path& path, const std::vector<TimedMessage>& messages) {
    // libsmf builds the file in memory; each event is placed by seconds and turned into ticks at
    // the default tempo, then saved in one go.
    smf_t* smf = smf_new();
    smf_track_t* track = smf_track_new();
    smf_add_track(smf, track);
    for (const TimedMessage& m : messages) {
        smf_track_add_event_seconds(track, smf_event_new_from_bytes(m.status, m.data1, m.data2), m.seconds);
    }
    // A failed save marks the test failed and returns from this helper only; the calling test
    // keeps running.
    ASSERT_EQ(smf_save(smf, path.c_str()), 0);
    smf_delete(smf);
}

// Writes exactly the string's bytes, embedded zero bytes included, which is why the hand-built
// strings carry explicit lengths.
void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A header of format 0 with one track at 96 ticks per quarter note, then `rest`.
std::string smfWith(const std::string& rest) { return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + rest; }

// info is reset before sf_open because libsndfile reads the format field on open; samples come
// back interleaved, frames times channels floats.
std::vector<float> readWav(const fs::path& path, SF_INFO& info) {
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Peak of absolute values over [from, to); to is clamped to the size, so SIZE_MAX means to the
// end, and an empty range gives 0.
float peakOf(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

class RenderTool : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }

    RenderJob job(const fs::path& midi) const {
        // No preset; the output sits in an "out" folder that freshFolder does not create, so a
        // successful job has to make it.
        return {VELTO_VORADEZ_BUNDLE, midi.string(), "", (folder / "out" / "tiny.wav").string()};
    }

    fs::path folder = freshFolder();
};

TEST_F(RenderTool, PlaysAMidiFileThroughTheBundleIntoAWavFile) {
    const fs::path midi = folder / "tiny.mid";
    // The controller is dropped and channel 4 is read like channel 1, so the phrase holds two
    // notes ending at 1.0 s and 1.25 s.
    writeMidi(midi, {{0.0, 0xB0, 7, 100},  // a controller: ignored
                     {0.5, 0x90, 60, 100},
                     {0.75, 0x93, 64, 80},  // channel 4
                     {1.0, 0x80, 60, 0},
                     {1.25, 0x93, 64, 0}});  // a note-on without velocity ends the note
    const RenderReport report = runRenderJob(job(midi));
    ASSERT_TRUE(report.ok) << report.error;
    // The length is the last event plus two seconds of ring-out: 1.25 + 2.0 = 3.25 s, which the
    // frame count below checks again.
    EXPECT_DOUBLE_EQ(report.seconds, 1.25 + 2.0) << "the last event and the ring-out";
    EXPECT_GT(report.levels.peak, 0.01);

    SF_INFO info;
    const std::vector<float> samples = readWav(folder / "out" / "tiny.wav", info);
    EXPECT_EQ(info.samplerate, SAMPLE_RATE);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(3.25 * SAMPLE_RATE));
    // Index of the first note in interleaved stereo: the frame at 0.5 s times two channels, so at
    // 48000 Hz it would be sample 48000, and the next 4800 samples cover 2400 frames.
    const size_t firstNote = static_cast<size_t>(0.5 * SAMPLE_RATE) * 2;
    EXPECT_EQ(peakOf(samples, 0, firstNote), 0.0f) << "silence before the first note";
    EXPECT_GT(peakOf(samples, firstNote, firstNote + 4800), 0.01f);
}

// Running status, a system exclusive message, a tempo change and a second
// track, as files from sequencers carry them.
TEST_F(RenderTool, ReadsHandWrittenFiles) {
    const fs::path midi = folder / "hand.mid";
    const std::string track1(
        "MTrk\0\0\0\x18"
        "\0\xff\x51\x03\x07\xa1\x20"  // 120 quarter notes per minute
        "\0\xf0\x03\x7e\x7f\xf7"      // system exclusive
        "\x60\x90\x3c\x40"            // note-on after a quarter note
        "\x60\x3c\0"                  // running status: velocity 0 ends it
        "\0\xff\x2f\0",
        32);
    const std::string track2("MTrk\0\0\0\x0d\x81\x40\x91\x43\x50\x30\x81\x43\0\0\xff\x2f\0", 21);
    writeBytes(midi, std::string("MThd\0\0\0\x06\0\x01\0\x02\0\x60", 14) + track1 + track2);

    Phrase phrase;
    std::string error;
    // Events from both tracks are merged in time, and the first track's tempo also times the
    // second: a quarter note of 96 ticks at 120 per minute lasts 0.5 s, so the note-on lands at
    // SAMPLE_RATE / 2 and its end at SAMPLE_RATE.
    ASSERT_TRUE(loadMidiPhrase(midi.string(), SAMPLE_RATE, phrase, error)) << error;
    ASSERT_EQ(phrase.events.size(), 4u);
    EXPECT_EQ(phrase.events[0].frame, SAMPLE_RATE / 2);
    EXPECT_TRUE(phrase.events[0].noteOn);
    EXPECT_EQ(phrase.events[0].note, 60u);
    EXPECT_EQ(phrase.events[1].frame, SAMPLE_RATE);
    EXPECT_FALSE(phrase.events[1].noteOn) << "the running-status note-on without velocity";
    // At the same frame the first track's note-off comes before the second track's note-on;
    // velocity is the MIDI value divided by 127.
    EXPECT_EQ(phrase.events[2].frame, SAMPLE_RATE);
    EXPECT_EQ(phrase.events[2].note, 67u);
    EXPECT_NEAR(phrase.events[2].velocity, 0x50 / 127.0, 1e-12);
    EXPECT_FALSE(phrase.events[3].noteOn);
}

TEST_F(RenderTool, RefusesBadMidiFiles) {
    const fs::path valid = folder / "valid.mid";
    writeMidi(valid, {{0.0, 0x90, 60, 100}, {1.0, 0x80, 60, 0}});
    const auto bytes = fs::file_size(valid);

    const fs::path truncated = folder / "truncated.mid";
    fs::copy_file(valid, truncated);
    // Half the file cuts a chunk short; resize_file pads the huge copy with zero bytes one past
    // the size limit.
    fs::resize_file(truncated, bytes / 2);
    const fs::path garbage = folder / "garbage.mid";
    std::ofstream(garbage) << "this is no MIDI file at all";
    const fs::path noNotes = folder / "no-notes.mid";
    writeMidi(noNotes, {{0.0, 0xB0, 7, 100}});
    const fs::path tooLong = folder / "too-long.mid";
    // The note-off at exactly MAX_MIDI_SECONDS makes the phrase too long, so the limit is not
    // inclusive.
    writeMidi(tooLong, {{0.0, 0x90, 60, 100}, {MAX_MIDI_SECONDS, 0x80, 60, 0}});
    const fs::path huge = folder / "huge.mid";
    fs::copy_file(valid, huge);
    fs::resize_file(huge, MAX_MIDI_FILE_BYTES + 1);
    // Damage libsmf itself would abort the process on, or leak with.
    const fs::path trackPastEnd = folder / "track-past-end.mid";
    writeBytes(trackPastEnd, smfWith(std::string("MTrk\x7f\xff\xff\xff\0\x90\x3c\x40", 12)));
    const fs::path noEndOfTrack = folder / "no-end-of-track.mid";
    writeBytes(noEndOfTrack, smfWith(std::string("MTrk\0\0\0\x04\0\x90\x3c\x40", 12)));
    const fs::path smpte = folder / "smpte.mid";
    writeBytes(smpte, std::string("MThd\0\0\0\x06\0\0\0\x01\xe7\x28", 14) +
                          std::string("MTrk\0\0\0\x08\0\x90\x3c\x40\0\xff\x2f\0", 16));

    for (const fs::path& bad :
         {folder / "missing.mid", truncated, garbage, noNotes, tooLong, huge, trackPastEnd, noEndOfTrack, smpte}) {
        SCOPED_TRACE(bad.filename().string());
        Phrase phrase;
        std::string error;
        EXPECT_FALSE(loadMidiPhrase(bad.string(), SAMPLE_RATE, phrase, error));
        // Every refusal must name the file it refused.
        EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
        const RenderReport report = runRenderJob(job(bad));
        EXPECT_FALSE(report.ok);
        // job writes to tiny.wav, so a refused job must not have created it.
        EXPECT_FALSE(fs::exists(folder / "out" / "tiny.wav"));
    }
}

TEST(RenderPresets, ChosenByNumberIdOrName) {
    const struct {
        const char* text;
        int index;
    } cases[] = {{"1", 0},  {"8", 7},  {"factory-3", 2}, {"soft thumb", 2}, {"TOY BALLERINA", 7},
                 {"0", -1}, {"9", -1}, {"", -1},         {"Soft", -1},      {"03", -1}};
    // A preset is found by its 1-based number, by its factory id, or by its whole name in any
    // letter case; 0, 9, empty text, part of a name and a number with a leading zero give -1.
    for (const auto& c : cases) EXPECT_EQ(findFactoryPreset(c.text), c.index) << c.text;

    RenderJob unknown{VELTO_VORADEZ_BUNDLE, "", "Nonexistent", "unused.wav"};
    const RenderReport report = runRenderJob(unknown);
    EXPECT_FALSE(report.ok);
    // The unknown preset is refused before any output is written, and the message lists the preset
    // names.
    EXPECT_NE(report.error.find("Classic Voradez"), std::string::npos) << "the choices are listed";
}

TEST(RenderSettings, ReadWithTheParameterTextOrRefusedNamingWhatIsAccepted) {
    const struct {
        const char* assignment;
        bool accepted;
        const char* inMessage;  // in the error, or in the notice when accepted
    } cases[] = {
        {"kalimba.layout=Chromatic", true, ""},
        {"kalimba.family=Music Box", true, ""},
        {"tine.decay=1.8", true, ""},
        {"amp.release=0.5 s", true, ""},
        {"tine.decay=18", true, "outside 0.2 to 2.5 x; playing 2.5"},
        {"master.level=-1", true, "outside 0 to 1; playing 0"},
        {"kalimba.layout=chromatic", false, "one of \"Chromatic\", \"Voradez 17\", \"Voradez 8\", \"Music Box 18\""},
        {"tine.decay=slow", false, "tine.decay does not take \"slow\"; it takes a number from 0.2 to 2.5 x"},
        {"tine.decay", false, "tine.decay does not take \"\""},
        {"tine.sustain=1", false, "unknown parameter \"tine.sustain\"; the parameters are kalimba.family, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Choices must match the parameter's text exactly, so "chromatic" is refused; numbers may
        // carry a unit, and out-of-range numbers are accepted, clamped and reported in a notice
        // (18 plays as 2.5, -1 as 0); an assignment without "=" has an empty value.
        const ParamSettings settings = readParamSettings({c.assignment});
        EXPECT_EQ(settings.error.empty(), c.accepted) << settings.error;
        const std::string said = c.accepted ? (settings.notices.empty() ? "" : settings.notices[0]) : settings.error;
        EXPECT_NE(said.find(c.inMessage), std::string::npos) << said;
        // A refused assignment yields no values, an accepted one exactly one.
        EXPECT_EQ(settings.values.size(), c.accepted ? 1u : 0u);
    }
    const ParamSettings board = readParamSettings({"kalimba.layout=Music Box 18"});
    ASSERT_EQ(board.values.size(), 1u);
    // "Music Box 18" is the last choice of parameter 1, so its normalized value is 1.0.
    EXPECT_EQ(board.values[0].id, 1u);
    EXPECT_DOUBLE_EQ(board.values[0].normalized, 1.0);
}

TEST(RenderBoardCoverage, NamesTheSilentPitchesAndTheBoardsThatPlayThemAll) {
    Phrase phrase{SAMPLE_RATE, SAMPLE_RATE, {}};
    // Five note-ons, C4 twice and D5 twice, and a note-off that coverage does not count.
    for (const uint32_t note : {60u, 61u, 74u, 74u, 60u}) phrase.events.push_back({0, true, note, 0.8});
    phrase.events.push_back({10, false, 61, 0});

    const BoardCoverage eight = checkBoardCoverage(phrase, 2);  // "Voradez 8": C4 to C5, white keys
    EXPECT_EQ(eight.noteCount, 5);
    // On "Voradez 8" 61 sounds once and 74 twice with no tine, so 3 of 5 notes are silent;
    // silentPitches lists each pitch once, in order.
    EXPECT_EQ(eight.silentCount, 3);
    EXPECT_EQ(eight.silentPitches, (std::vector<int>{61, 74}));
    EXPECT_EQ(eight.boardsPlayingAll, (std::vector<int>{0}));
    EXPECT_EQ(describeCoverage(eight),
              "3 of 5 notes have no tine on the board \"Voradez 8\" and stayed silent: C#4 (61), D5 (74); "
              "this board plays them all: --set \"kalimba.layout=Chromatic\"");

    EXPECT_EQ(describeCoverage(checkBoardCoverage(phrase, 0)), "") << "nothing to say when every note sounds";
    // Pitch 20 has no tine on any board, so no layout can be suggested.
    phrase.events.push_back({20, true, 20, 0.8});  // below every board
    EXPECT_NE(describeCoverage(checkBoardCoverage(phrase, 0)).find("no board has a tine for every note"),
              std::string::npos);
}

TEST_F(RenderTool, PlaysAtTheChosenRateBlockAndValues) {
    // No MIDI file, so the tool plays its demo phrase; 37 frames makes the last block partial.
    RenderJob atRate = job({});
    atRate.sampleRate = 44100;
    atRate.blockFrames = 37;
    atRate.settings = {"kalimba.layout=Voradez 8"};
    const RenderReport report = runRenderJob(atRate);
    ASSERT_TRUE(report.ok) << report.error;
    SF_INFO info;
    const std::vector<float> samples = readWav(atRate.output, info);
    EXPECT_EQ(info.samplerate, 44100);
    // The file length is the reported seconds at 44100 Hz, rounded to whole frames.
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(std::llround(report.seconds * 44100)));
    EXPECT_GT(peakOf(samples, 0, samples.size()), 0.01f);
    ASSERT_EQ(report.notices.size(), 1u) << "the demo phrase reaches above the small board";
    EXPECT_NE(report.notices[0].find("\"Voradez 8\""), std::string::npos) << report.notices[0];

    // A value given after a preset wins over the preset's.
    RenderJob muted = job({});
    // The preset is applied first and the settings after it, so master.level=0 silences the
    // output.
    muted.preset = "7";
    muted.settings = {"master.level=0"};
    ASSERT_TRUE(runRenderJob(muted).ok);
    EXPECT_EQ(peakOf(readWav(muted.output, info), 0, SIZE_MAX), 0.0f);
}

TEST_F(RenderTool, BadInputLeavesNoWavFileAndKeepsAnEarlierOne) {
    const fs::path output = folder / "out" / "tiny.wav";
    const fs::path blocker = folder / "a-file";
    writeBytes(blocker, "not a folder");
    const struct {
        const char* name;
        RenderJob job;
    } cases[] = {
        {"unknown preset", {VELTO_VORADEZ_BUNDLE, "", "Nonexistent", output.string()}},
        {"refused value", {VELTO_VORADEZ_BUNDLE, "", "", output.string(), {"tine.decay=slow"}}},
        {"missing MIDI file", {VELTO_VORADEZ_BUNDLE, (folder / "missing.mid").string(), "", output.string()}},
        {"rate too low", {VELTO_VORADEZ_BUNDLE, "", "", output.string(), {}, 4000}},
        {"block too large", {VELTO_VORADEZ_BUNDLE, "", "", output.string(), {}, SAMPLE_RATE, 16385}},
        {"missing bundle", {(folder / "none.vst3").string(), "", "", output.string()}},
        {"output under a file", {VELTO_VORADEZ_BUNDLE, "", "", (blocker / "x.wav").string()}},
        {"output is a folder", {VELTO_VORADEZ_BUNDLE, "", "", folder.string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderReport report = runRenderJob(c.job);
        EXPECT_FALSE(report.ok);
        // Each refusal is a single line, whatever stage of the job failed.
        EXPECT_EQ(report.error.find('\n'), std::string::npos) << "one line: " << report.error;
        EXPECT_FALSE(fs::exists(output));
    }

    // A file already at the output path must survive a refused job unchanged.
    writeBytes(output, "an earlier rendering");
    EXPECT_FALSE(runRenderJob({VELTO_VORADEZ_BUNDLE, "", "", output.string(), {"tine.decay=slow"}}).ok);
    std::ifstream kept(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier rendering");
    // The output must be the only entry in its folder, so no temporary file from the refused job
    // remains.
    for (const auto& entry : fs::directory_iterator(output.parent_path())) {
        EXPECT_EQ(entry.path(), output) << "no partial file is left beside the output";
    }
}

}  // namespace
}  // namespace velto::render
