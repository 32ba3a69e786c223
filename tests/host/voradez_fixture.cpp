#include "voradez_fixture.h"

#include <algorithm>
#include <cmath>

namespace velto::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<ObservedMessage> Voradez::toController(const std::string& id) const {
    std::vector<ObservedMessage> found;
    for (const ObservedMessage& message : *messages)
        if (message.direction == velto::host::MessageDirection::toController && message.id == id)
            found.push_back(message);
    return found;
}

Voradez loadVoradez() {
    Voradez voradez;
    voradez.messages = std::make_shared<std::vector<ObservedMessage>>();
    std::string error;
    voradez.plugin = velto::host::Plugin::load(kVoradezBundle, error);
    EXPECT_NE(voradez.plugin, nullptr) << error;
    if (voradez.plugin == nullptr) return voradez;
    voradez.plugin->setMessageObserver([messages = voradez.messages](velto::host::MessageDirection direction,
                                                                     IMessage* message) {
        ObservedMessage observed{direction, message->getMessageID(), {}};
        const void* data = nullptr;
        uint32 size = 0;
        if (message->getAttributes() != nullptr && message->getAttributes()->getBinary("json", data, size) == kResultOk)
            observed.json.assign(static_cast<const char*>(data), size);
        messages->push_back(observed);
    });
    return voradez;
}

RawBlock::RawBlock(int32 frames, int32 channels)
    : samples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), kMarker)) {
    for (std::vector<float>& channel : samples) pointers.push_back(channel.data());
    output.numChannels = channels;
    output.channelBuffers32 = pointers.data();
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
}

bool RawBlock::allZero() const {
    for (const std::vector<float>& channel : samples)
        if (std::any_of(channel.begin(), channel.end(), [](float s) { return s != 0.0f; })) return false;
    return true;
}

bool RawBlock::untouched() const {
    for (const std::vector<float>& channel : samples)
        if (std::any_of(channel.begin(), channel.end(), [](float s) { return s != kMarker; })) return false;
    return true;
}

Rendering renderBlocks(velto::host::Plugin& plugin, int blocks, int32 frames,
                       const std::vector<velto::host::NoteEvent>& notes,
                       const std::vector<velto::host::ParamPoint>& points) {
    Rendering rendering;
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int block = 0; block < blocks; ++block) {
        const tresult result = block == 0 ? plugin.process(frames, notes, points, left.data(), right.data())
                                          : plugin.process(frames, {}, {}, left.data(), right.data());
        EXPECT_EQ(result, kResultOk) << "block " << block;
        rendering.left.insert(rendering.left.end(), left.begin(), left.end());
        rendering.right.insert(rendering.right.end(), right.begin(), right.end());
    }
    return rendering;
}

float peakOf(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace velto::test
