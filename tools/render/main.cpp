// voradez-render: renders the built-in demo phrase through the synthesis kernel
// at 48 kHz stereo to a WAV file and reports its level.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo_phrase.h"
#include "kernel_api.h"
#include "kernel_phrase_renderer.h"
#include "level_meter.h"
#include "wav_file.h"

namespace {

constexpr int SAMPLE_RATE = 48000;
constexpr int CHANNELS = 2;
constexpr const char* DEFAULT_OUTPUT = "out/voradez-demo.wav";

void printUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: voradez-render [--output PATH] [--help]\n"
               "Renders the built-in Voradez demo phrase (48 kHz stereo) to a WAV file.\n"
               "  --output PATH  where to write the WAV file (default %s; folders are created)\n"
               "  --help         show this text\n",
               DEFAULT_OUTPUT);
}

int32_t printKernelFault(void*, const uint8_t* message, size_t length, uint64_t) {
  std::fprintf(stderr, "voradez-render: kernel fault: %.*s", static_cast<int>(length),
               reinterpret_cast<const char*>(message));
  return 0;
}

struct Options {
  bool help = false;
  std::string output = DEFAULT_OUTPUT;
  std::string error;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--output" && i + 1 < argc) {
      options.output = argv[++i];
    } else if (arg.rfind("--output=", 0) == 0) {
      options.output = arg.substr(std::strlen("--output="));
    } else {
      options.error = (arg == "--output") ? "--output needs a path" : "unknown option " + arg;
      return options;
    }
  }
  if (options.output.empty()) options.error = "--output needs a path";
  return options;
}

bool createParentFolder(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) std::fprintf(stderr, "voradez-render: cannot create %s: %s\n", parent.c_str(), ec.message().c_str());
  return !ec;
}

} // namespace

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

  const velto::KernelApi& kernel = velto::staticKernelApi();
  kernel.setPanicSink(printKernelFault, nullptr);
  const velto::render::Phrase phrase = velto::render::demoPhrase(SAMPLE_RATE);
  const velto::render::RenderResult rendered = velto::render::renderThroughKernel(kernel, phrase);
  if (!rendered.ok) {
    std::fprintf(stderr, "voradez-render: %s\n", rendered.error.c_str());
    return 1;
  }

  if (!createParentFolder(options.output)) return 1;
  const std::string error = velto::render::writeWav(options.output, rendered.interleaved, CHANNELS, SAMPLE_RATE);
  if (!error.empty()) {
    std::fprintf(stderr, "voradez-render: %s\n", error.c_str());
    return 1;
  }

  const velto::render::Levels levels = velto::render::measureLevels(rendered.interleaved);
  std::printf("Wrote %s (%.2f s, %d Hz stereo, 24-bit)\n", options.output.c_str(),
              static_cast<double>(phrase.frames) / SAMPLE_RATE, SAMPLE_RATE);
  std::printf("Level: peak %.1f dBFS, RMS %.1f dBFS\n", velto::render::toDbfs(levels.peak),
              velto::render::toDbfs(levels.rms));
  if (levels.peak >= 1.0) std::fprintf(stderr, "voradez-render: warning: the rendering clips\n");
  return 0;
}
