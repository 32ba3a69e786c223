#include "bundle_renderer.h"

#include <algorithm>

#include "tools/host/plugin.h"

namespace velto::render {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 BLOCK_FRAMES = 512;

// Chooses a program the way a host does: through the controller's parameter
// flagged as the program change, whose steps are the programs. The controller
// answers with the program's values, which reach the processor with the first
// block.
bool chooseProgram(host::Plugin& plugin, int index, std::string& error) {
    IEditController& controller = *plugin.controller();
    for (int32 i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk || (info.flags & ParameterInfo::kIsProgramChange) == 0) {
            continue;
        }
        if (index > info.stepCount) break;
        const double normalized = info.stepCount > 0 ? static_cast<double>(index) / info.stepCount : 0.0;
        if (controller.setParamNormalized(info.id, normalized) == kResultOk) return true;
        error = "the controller refused program " + std::to_string(index + 1);
        return false;
    }
    error = "the plug-in offers no program " + std::to_string(index + 1);
    return false;
}

}  // namespace

RenderResult renderThroughBundle(const std::string& bundlePath, const Phrase& phrase, int presetIndex) {
    RenderResult result{false, {}, {}};
    std::string error;
    const std::unique_ptr<host::Plugin> plugin = host::Plugin::load(bundlePath, error);
    if (plugin == nullptr) {
        result.error = "cannot load " + bundlePath + ": " + error;
        return result;
    }
    if (!plugin->configure(phrase.sampleRate, BLOCK_FRAMES, error, kOffline)) {
        result.error = "the plug-in refused to run at " + std::to_string(phrase.sampleRate) + " Hz: " + error;
        return result;
    }
    if (presetIndex >= 0 && !chooseProgram(*plugin, presetIndex, result.error)) return result;

    result.interleaved.assign(static_cast<size_t>(phrase.frames) * 2, 0.0f);
    std::vector<float> left(BLOCK_FRAMES), right(BLOCK_FRAMES);
    std::vector<host::NoteEvent> notes;
    size_t next = 0;
    for (int64_t start = 0; start < phrase.frames; start += BLOCK_FRAMES) {
        const auto frames = static_cast<int32>(std::min<int64_t>(BLOCK_FRAMES, phrase.frames - start));
        notes.clear();
        for (; next < phrase.events.size() && phrase.events[next].frame < start + frames; ++next) {
            const PhraseEvent& event = phrase.events[next];
            notes.push_back({static_cast<int32_t>(event.frame - start), event.noteOn, static_cast<int16_t>(event.note),
                             static_cast<float>(event.velocity)});
        }
        const tresult processed = plugin->process(frames, notes, {}, left.data(), right.data());
        if (processed != kResultOk) {
            result.error = "the plug-in failed the block at frame " + std::to_string(start) + " (result " +
                           std::to_string(processed) + ")";
            return result;
        }
        float* out = result.interleaved.data() + start * 2;
        for (int32 i = 0; i < frames; ++i) {
            out[2 * i] = left[static_cast<size_t>(i)];
            out[2 * i + 1] = right[static_cast<size_t>(i)];
        }
    }
    result.ok = true;
    return result;
}

}  // namespace velto::render
