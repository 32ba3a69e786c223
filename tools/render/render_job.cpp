#include "render_job.h"

#include <filesystem>
#include <system_error>

#include "bundle_renderer.h"
#include "demo_phrase.h"
#include "midi_phrase.h"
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

}  // namespace

RenderReport runRenderJob(const RenderJob& job) {
    RenderReport report;
    int presetIndex = -1;
    if (!job.preset.empty()) {
        presetIndex = findFactoryPreset(job.preset);
        if (presetIndex < 0) {
            report.error = "no factory preset \"" + job.preset + "\"; choose one of:\n" + factoryPresetList();
            return report;
        }
    }

    Phrase phrase = demoPhrase(SAMPLE_RATE);
    if (!job.midiFile.empty() && !loadMidiPhrase(job.midiFile, SAMPLE_RATE, phrase, report.error)) return report;

    const RenderResult rendered = renderThroughBundle(job.bundle, phrase, presetIndex);
    if (!rendered.ok) {
        report.error = rendered.error;
        return report;
    }
    if (!createParentFolder(job.output, report.error)) return report;
    report.error = writeWav(job.output, rendered.interleaved, CHANNELS, SAMPLE_RATE);
    if (!report.error.empty()) return report;

    report.ok = true;
    report.seconds = static_cast<double>(phrase.frames) / SAMPLE_RATE;
    report.levels = measureLevels(rendered.interleaved);
    return report;
}

}  // namespace velto::render
