#include "bundle_renderer.h"

#include <algorithm>

#include "params/param_convert.h"
#include "tools/host/plugin.h"

namespace velto::render {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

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

// Sets the values as a user does in a host: the controller shows them and the
// processor receives them before the first note. The preset's own values are
// flushed first, so a value given here wins over the preset's.
bool applySettings(host::Plugin& plugin, const std::vector<ParamSetting>& settings, std::string& error) {
    std::vector<host::ParamPoint> points;
    for (const ParamSetting& setting : settings) {
        plugin.controller()->setParamNormalized(setting.id, setting.normalized);
        points.push_back({setting.id, 0, setting.normalized});
    }
    const tresult presetFlushed = plugin.process(0, {}, {}, nullptr, nullptr);
    const tresult settingsFlushed = plugin.process(0, {}, points, nullptr, nullptr);
    if (presetFlushed == kResultOk && settingsFlushed == kResultOk) return true;
    error = "the plug-in refused the parameter values";
    return false;
}

int boardShown(host::Plugin& plugin) {
    const velto_param_desc& layout = VELTO_PARAMS[1];
    return static_cast<int>(paramToPlain(layout, plugin.controller()->getParamNormalized(layout.id)) + 0.5);
}

}  // namespace

RenderResult renderThroughBundle(const std::string& bundlePath, const Phrase& phrase, const RenderSetup& setup) {
    RenderResult result;
    const int32 blockFrames = setup.blockFrames;
    std::string error;
    const std::unique_ptr<host::Plugin> plugin = host::Plugin::load(bundlePath, error);
    if (plugin == nullptr) {
        result.error = "cannot load " + bundlePath + ": " + error;
        return result;
    }
    if (!plugin->configure(phrase.sampleRate, blockFrames, error, kOffline)) {
        result.error = "the plug-in refused to run at " + std::to_string(phrase.sampleRate) + " Hz: " + error;
        return result;
    }
    if (setup.presetIndex >= 0 && !chooseProgram(*plugin, setup.presetIndex, result.error)) return result;
    if (!applySettings(*plugin, setup.settings, result.error)) return result;
    result.board = boardShown(*plugin);

    result.interleaved.assign(static_cast<size_t>(phrase.frames) * 2, 0.0f);
    std::vector<float> left(blockFrames), right(blockFrames);
    std::vector<host::NoteEvent> notes;
    size_t next = 0;
    for (int64_t start = 0; start < phrase.frames; start += blockFrames) {
        const auto frames = static_cast<int32>(std::min<int64_t>(blockFrames, phrase.frames - start));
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
