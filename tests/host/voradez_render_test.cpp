// The render tool's path through the bundle: a small MIDI file written here
// with libsmf is played and written to a WAV file, which is read back; bad MIDI
// files and unknown presets are refused with a message.
#include "midi_phrase.h"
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

struct TimedMessage {
  double seconds;
  int status;
  int data1;
  int data2;
};

fs::path freshFolder() {
  const fs::path folder = fs::temp_directory_path() / ("voradez-render-test-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A one-track file at libsmf's default tempo.
void writeMidi(const fs::path& path, const std::vector<TimedMessage>& messages) {
  smf_t* smf = smf_new();
  smf_track_t* track = smf_track_new();
  smf_add_track(smf, track);
  for (const TimedMessage& m : messages) {
    smf_track_add_event_seconds(track, smf_event_new_from_bytes(m.status, m.data1, m.data2), m.seconds);
  }
  ASSERT_EQ(smf_save(smf, path.c_str()), 0);
  smf_delete(smf);
}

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

float peakOf(const std::vector<float>& samples, size_t from, size_t to) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

class RenderTool : public ::testing::Test {
protected:
  void TearDown() override { fs::remove_all(folder); }

  RenderJob job(const fs::path& midi) const {
    return {VELTO_VORADEZ_BUNDLE, midi.string(), "", (folder / "out" / "tiny.wav").string()};
  }

  fs::path folder = freshFolder();
};

TEST_F(RenderTool, PlaysAMidiFileThroughTheBundleIntoAWavFile) {
  const fs::path midi = folder / "tiny.mid";
  writeMidi(midi, {{0.0, 0xB0, 7, 100},   // a controller: ignored
                   {0.5, 0x90, 60, 100},
                   {0.75, 0x93, 64, 80},  // channel 4
                   {1.0, 0x80, 60, 0},
                   {1.25, 0x93, 64, 0}}); // a note-on without velocity ends the note
  const RenderReport report = runRenderJob(job(midi));
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_DOUBLE_EQ(report.seconds, 1.25 + 2.0) << "the last event and the ring-out";
  EXPECT_GT(report.levels.peak, 0.01);

  SF_INFO info;
  const std::vector<float> samples = readWav(folder / "out" / "tiny.wav", info);
  EXPECT_EQ(info.samplerate, SAMPLE_RATE);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(3.25 * SAMPLE_RATE));
  const size_t firstNote = static_cast<size_t>(0.5 * SAMPLE_RATE) * 2;
  EXPECT_EQ(peakOf(samples, 0, firstNote), 0.0f) << "silence before the first note";
  EXPECT_GT(peakOf(samples, firstNote, firstNote + 4800), 0.01f);
}

TEST_F(RenderTool, RefusesBadMidiFiles) {
  const fs::path valid = folder / "valid.mid";
  writeMidi(valid, {{0.0, 0x90, 60, 100}, {1.0, 0x80, 60, 0}});
  const auto bytes = fs::file_size(valid);

  const fs::path truncated = folder / "truncated.mid";
  fs::copy_file(valid, truncated);
  fs::resize_file(truncated, bytes / 2);
  const fs::path garbage = folder / "garbage.mid";
  std::ofstream(garbage) << "this is no MIDI file at all";
  const fs::path noNotes = folder / "no-notes.mid";
  writeMidi(noNotes, {{0.0, 0xB0, 7, 100}});
  const fs::path tooLong = folder / "too-long.mid";
  writeMidi(tooLong, {{0.0, 0x90, 60, 100}, {MAX_MIDI_SECONDS, 0x80, 60, 0}});
  const fs::path huge = folder / "huge.mid";
  fs::copy_file(valid, huge);
  fs::resize_file(huge, MAX_MIDI_FILE_BYTES + 1);

  for (const fs::path& bad : {folder / "missing.mid", truncated, garbage, noNotes, tooLong, huge}) {
    SCOPED_TRACE(bad.filename().string());
    Phrase phrase;
    std::string error;
    EXPECT_FALSE(loadMidiPhrase(bad.string(), SAMPLE_RATE, phrase, error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    const RenderReport report = runRenderJob(job(bad));
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(fs::exists(folder / "out" / "tiny.wav"));
  }
}

TEST(RenderPresets, ChosenByNumberIdOrName) {
  const struct {
    const char* text;
    int index;
  } cases[] = {{"1", 0}, {"8", 7}, {"factory-3", 2}, {"soft thumb", 2}, {"TOY BALLERINA", 7},
               {"0", -1}, {"9", -1}, {"", -1}, {"Soft", -1}, {"03", -1}};
  for (const auto& c : cases) EXPECT_EQ(findFactoryPreset(c.text), c.index) << c.text;

  RenderJob unknown{VELTO_VORADEZ_BUNDLE, "", "Nonexistent", "unused.wav"};
  const RenderReport report = runRenderJob(unknown);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("Classic Voradez"), std::string::npos) << "the choices are listed";
}

} // namespace
} // namespace velto::render
