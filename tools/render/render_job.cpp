#include "render_job.h"

#include <filesystem>
#include <system_error>

#include "board_coverage.h"
#include "bundle_renderer.h"
#include "demo_phrase.h"
#include "midi_phrase.h"
#include "param_settings.h"
#include "preset_choice.h"
#include "wav_file.h"

namespace velto::render {
namespace {

constexpr int CHANNELS = 2;

bool createParentFolder(const std::string& path, std::string& error) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) error = "cannot create " + parent.string() + ": " + ec.message();
    return !ec;
}

std::string checkJob(const RenderJob& job) {
    if (job.sampleRate < MIN_SAMPLE_RATE || job.sampleRate > MAX_SAMPLE_RATE) {
        return "the sample rate must be from " + std::to_string(MIN_SAMPLE_RATE) + " to " +
               std::to_string(MAX_SAMPLE_RATE) + " Hz";
    }
    if (job.blockFrames < MIN_BLOCK_FRAMES || job.blockFrames > MAX_BLOCK_FRAMES) {
        return "the block size must be from " + std::to_string(MIN_BLOCK_FRAMES) + " to " +
               std::to_string(MAX_BLOCK_FRAMES) + " frames";
    }
    if (std::filesystem::is_directory(job.output)) return "the output " + job.output + " is a folder; name a WAV file";
    return {};
}

}  // namespace

RenderReport runRenderJob(const RenderJob& job) {
    RenderReport report;
    if (report.error = checkJob(job); !report.error.empty()) return report;

    RenderSetup setup;
    setup.blockFrames = job.blockFrames;
    if (!job.preset.empty()) {
        setup.presetIndex = findFactoryPreset(job.preset);
        if (setup.presetIndex < 0) {
            report.error = "no factory preset \"" + job.preset + "\"; the presets are " + factoryPresetChoices();
            return report;
        }
    }
    ParamSettings settings = readParamSettings(job.settings);
    if (!settings.error.empty()) {
        report.error = settings.error;
        return report;
    }
    setup.settings = std::move(settings.values);

    Phrase phrase = demoPhrase(job.sampleRate);
    if (!job.midiFile.empty() && !loadMidiPhrase(job.midiFile, job.sampleRate, phrase, report.error)) return report;
    if (!createParentFolder(job.output, report.error)) return report;

    const RenderResult rendered = renderThroughBundle(job.bundle, phrase, setup);
    if (!rendered.ok) {
        report.error = rendered.error;
        return report;
    }
    report.error = writeWav(job.output, rendered.interleaved, CHANNELS, job.sampleRate);
    if (!report.error.empty()) return report;

    report.ok = true;
    report.seconds = static_cast<double>(phrase.frames) / job.sampleRate;
    report.levels = measureLevels(rendered.interleaved);
    report.notices = std::move(settings.notices);
    if (std::string silent = describeCoverage(checkBoardCoverage(phrase, rendered.board)); !silent.empty()) {
        report.notices.push_back(std::move(silent));
    }
    return report;
}

}  // namespace velto::render
