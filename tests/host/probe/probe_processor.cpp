#include "probe_processor.h"

#include "shell/factory.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cstring>

namespace velto::probe {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The frame at which the next event or point of the block takes effect.
struct Change {
    int32 offset;
    bool isGate;
    double value;
};

int gatherChanges(ProcessData& data, Change* changes, int capacity) {
    int count = 0;
    if (data.inputEvents != nullptr) {
        for (int32 i = 0; i < data.inputEvents->getEventCount() && count < capacity; ++i) {
            Event event{};
            if (data.inputEvents->getEvent(i, event) != kResultOk) continue;
            if (event.type == Event::kNoteOnEvent)
                changes[count++] = {event.sampleOffset, true, event.noteOn.velocity};
            else if (event.type == Event::kNoteOffEvent)
                changes[count++] = {event.sampleOffset, true, 0.0};
        }
    }
    if (data.inputParameterChanges != nullptr) {
        for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q) {
            IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
            if (queue == nullptr || queue->getParameterId() != 0) continue;
            for (int32 p = 0; p < queue->getPointCount() && count < capacity; ++p) {
                int32 offset = 0;
                ParamValue value = 0;
                if (queue->getPoint(p, offset, value) == kResultOk) changes[count++] = {offset, false, value};
            }
        }
    }
    return count;
}

}  // namespace

ProbeProcessor::ProbeProcessor() { setControllerClass(kControllerUid); }

FUnknown* ProbeProcessor::createInstance(void*) { return static_cast<IAudioProcessor*>(new ProbeProcessor); }

tresult PLUGIN_API ProbeProcessor::initialize(FUnknown* context) {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    addEventInput(STR16("Event In"), 1);
    return kResultOk;
}

tresult PLUGIN_API ProbeProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 0 || numOuts != 1 || outputs == nullptr || outputs[0] != SpeakerArr::kStereo) return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API ProbeProcessor::setupProcessing(ProcessSetup& setup) {
    if (!(setup.sampleRate > 0.0)) return kResultFalse;
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API ProbeProcessor::setActive(TBool state) {
    if (state) {
        if (auto message = owned(allocateMessage())) {
            message->setMessageID(kActivatedMessage);
            message->getAttributes()->setFloat("sampleRate", processSetup.sampleRate);
            sendMessage(message);
        }
    }
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API ProbeProcessor::process(ProcessData& data) {
    constexpr int kMaxChanges = 256;
    Change changes[kMaxChanges];
    const int changeCount = gatherChanges(data, changes, kMaxChanges);

    if (data.numSamples <= 0 || data.numOutputs < 1 || data.outputs == nullptr || data.outputs[0].numChannels < 2 ||
        data.outputs[0].channelBuffers32 == nullptr)
        return kResultOk;
    float* left = data.outputs[0].channelBuffers32[0];
    float* right = data.outputs[0].channelBuffers32[1];
    bool leftSilent = true;
    bool rightSilent = true;
    for (int32 frame = 0; frame < data.numSamples; ++frame) {
        for (int i = 0; i < changeCount; ++i) {
            if (changes[i].offset != frame) continue;
            if (changes[i].isGate)
                gate = static_cast<float>(changes[i].value);
            else
                level = changes[i].value;
        }
        left[frame] = gate;
        right[frame] = static_cast<float>(level);
        leftSilent = leftSilent && left[frame] == 0.0f;
        rightSilent = rightSilent && right[frame] == 0.0f;
    }
    data.outputs[0].silenceFlags = (leftSilent ? 1u : 0u) | (rightSilent ? 2u : 0u);
    return kResultOk;
}

tresult PLUGIN_API ProbeProcessor::notify(IMessage* message) {
    if (message != nullptr && std::strcmp(message->getMessageID(), kAckMessage) == 0) {
        ++acknowledgements;
        return kResultOk;
    }
    return AudioEffect::notify(message);
}

tresult PLUGIN_API ProbeProcessor::getState(IBStream* state) {
    int32 written = 0;
    return state->write(&level, sizeof(level), &written);
}

tresult PLUGIN_API ProbeProcessor::setState(IBStream* state) {
    double value = 0;
    int32 read = 0;
    if (state->read(&value, sizeof(value), &read) != kResultOk || read != sizeof(value)) return kResultFalse;
    level = value;
    return kResultOk;
}

}  // namespace velto::probe
