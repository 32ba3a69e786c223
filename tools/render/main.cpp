// voradez-render: plays the built-in demo phrase, or a Standard MIDI File,
// through the Voradez plug-in bundle at 48 kHz stereo, writes a WAV file and
// reports its level.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preset_choice.h"
#include "render_job.h"

namespace {

constexpr const char* DEFAULT_OUTPUT = "out/voradez-demo.wav";

// The bundle as installed for the current user.
std::string installedBundle() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) + "/.vst3/Voradez.vst3" : std::string();
}

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: voradez-render [--preset P] [--midi FILE] [--output PATH] [--bundle PATH] [--help]\n"
                 "Plays the built-in Voradez demo phrase, or a MIDI file, through the Voradez plug-in\n"
                 "bundle (48 kHz stereo) and writes a 24-bit WAV file.\n"
                 "  --preset P     a factory preset by number, id or name (default: the plug-in's defaults):\n"
                 "%s"
                 "  --midi FILE    a Standard MIDI File to play instead of the demo phrase\n"
                 "  --output PATH  where to write the WAV file (default %s; folders are created)\n"
                 "  --bundle PATH  the Voradez.vst3 bundle to play (default %s)\n"
                 "  --help         show this text\n",
                 velto::render::factoryPresetList().c_str(), DEFAULT_OUTPUT, installedBundle().c_str());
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

Options parseOptions(int argc, char** argv) {
    Options options;
    velto::render::RenderJob& job = options.job;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (!takeValue("--output", argc, argv, i, job.output, options.error) &&
                   !takeValue("--preset", argc, argv, i, job.preset, options.error) &&
                   !takeValue("--midi", argc, argv, i, job.midiFile, options.error) &&
                   !takeValue("--bundle", argc, argv, i, job.bundle, options.error)) {
            options.error = "unknown option " + arg;
        }
    }
    if (options.error.empty() && job.output.empty()) options.error = "--output needs a path";
    if (options.error.empty() && job.bundle.empty()) options.error = "--bundle needs a path (HOME is not set)";
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "voradez-render: %s\n", options.error.c_str());
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }

    const velto::render::RenderReport report = velto::render::runRenderJob(options.job);
    if (!report.ok) {
        std::fprintf(stderr, "voradez-render: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("Wrote %s (%.2f s, %d Hz stereo, 24-bit)\n", options.job.output.c_str(), report.seconds,
                velto::render::SAMPLE_RATE);
    std::printf("Level: peak %.1f dBFS, RMS %.1f dBFS\n", velto::render::toDbfs(report.levels.peak),
                velto::render::toDbfs(report.levels.rms));
    if (report.levels.peak >= 1.0) std::fprintf(stderr, "voradez-render: warning: the rendering clips\n");
    return 0;
}
