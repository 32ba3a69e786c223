// voradez-render: plays the built-in demo phrase, or a Standard MIDI File,
// through the Voradez plug-in bundle, writes a WAV file and reports its level.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "param_settings.h"
#include "preset_choice.h"
#include "render_job.h"
#include "render_usage.h"

namespace {

constexpr const char* DEFAULT_OUTPUT = "out/voradez-demo.wav";

// The bundle as installed for the current user.
std::string installedBundle() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) + "/.vst3/Voradez.vst3" : std::string();
}

void printUsage(std::FILE* to) {
    std::fprintf(to, "%s\nFactory presets (--preset):\n%s\nParameters (--set ID=VALUE):\n%s", RENDER_USAGE,
                 velto::render::factoryPresetList().c_str(), velto::render::parameterList().c_str());
}

struct Options {
    bool help = false;
    velto::render::RenderJob job{installedBundle(), "", "", DEFAULT_OUTPUT};
    std::string error;
};

// `--name VALUE` or `--name=VALUE`; false when `arg` is not this option.
bool takeValue(const char* name, int argc, char** argv, int& i, std::string& value, std::string& error) {
    const std::string arg = argv[i];
    const size_t length = std::strlen(name);
    if (arg.compare(0, length, name) != 0) return false;
    if (arg.size() == length) {
        if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = std::string(name) + " needs a value";
        }
        return true;
    }
    if (arg[length] != '=') return false;
    value = arg.substr(length + 1);
    return true;
}

// A whole decimal number and nothing else; false leaves `out` unchanged.
bool readWholeNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(text);
    return true;
}

bool takeWholeNumber(const char* name, int argc, char** argv, int& i, int& value, std::string& error) {
    std::string text;
    if (!takeValue(name, argc, argv, i, text, error)) return false;
    if (error.empty() && !readWholeNumber(text, value))
        error = std::string(name) + " needs a whole number, not \"" + text + "\"";
    return true;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    velto::render::RenderJob& job = options.job;
    std::string setting;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (takeValue("--set", argc, argv, i, setting, options.error)) {
            job.settings.push_back(setting);
        } else if (!takeValue("--output", argc, argv, i, job.output, options.error) &&
                   !takeValue("--preset", argc, argv, i, job.preset, options.error) &&
                   !takeValue("--midi", argc, argv, i, job.midiFile, options.error) &&
                   !takeValue("--bundle", argc, argv, i, job.bundle, options.error) &&
                   !takeWholeNumber("--rate", argc, argv, i, job.sampleRate, options.error) &&
                   !takeWholeNumber("--block", argc, argv, i, job.blockFrames, options.error)) {
            options.error = "unknown option " + arg + " (--help lists the options)";
        }
    }
    if (options.error.empty() && job.output.empty()) options.error = "--output needs a path";
    if (options.error.empty() && job.bundle.empty()) options.error = "--bundle needs a path (HOME is not set)";
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "voradez-render: %s\n", options.error.c_str());
        return 2;
    }

    const velto::render::RenderReport report = velto::render::runRenderJob(options.job);
    if (!report.ok) {
        std::fprintf(stderr, "voradez-render: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("Wrote %s (%.2f s, %d Hz stereo, 24-bit, %d-frame blocks)\n", options.job.output.c_str(),
                report.seconds, options.job.sampleRate, options.job.blockFrames);
    std::printf("Level: peak %.1f dBFS, RMS %.1f dBFS\n", velto::render::toDbfs(report.levels.peak),
                velto::render::toDbfs(report.levels.rms));
    for (const std::string& notice : report.notices) std::fprintf(stderr, "voradez-render: note: %s\n", notice.c_str());
    if (report.levels.peak >= 1.0) std::fprintf(stderr, "voradez-render: warning: the rendering clips\n");
    return 0;
}
