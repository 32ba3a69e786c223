#include "shell/host_facts_capture.h"

#include "formats/fixed_text.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cstdio>

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::uint8_t processModeFact(int32 processMode) {
    switch (processMode) {
        case kOffline: return static_cast<std::uint8_t>(HostProcessMode::kOffline);
        case kPrefetch: return static_cast<std::uint8_t>(HostProcessMode::kPrefetch);
        default: return static_cast<std::uint8_t>(HostProcessMode::kRealtime);
    }
}

const char* layoutName(SpeakerArrangement arrangement) {
    if (arrangement == SpeakerArr::kStereo) return "stereo";
    if (arrangement == SpeakerArr::kMono) return "mono";
    return nullptr;
}

void addBus(HostFacts& facts, AudioBus& bus, bool input, int32 index) {
    char id[16];
    std::snprintf(id, sizeof(id), "%s%d", input ? "in" : "out", static_cast<int>(index));
    const SpeakerArrangement arrangement = bus.getArrangement();
    facts.addBus(id, input, SpeakerArr::getChannelCount(arrangement), bus.isActive(), layoutName(arrangement));
}

}  // namespace

HostFacts captureHostFacts(const HostFacts& previous, const ProcessSetup& setup, int32 latencySamples,
                           AudioEffect& component) {
    HostFacts facts;
    copyFixedTextCut(facts.hostName, previous.hostName);
    copyFixedTextCut(facts.hostVersion, previous.hostVersion);
    facts.validatorHost = previous.validatorHost;

    facts.sampleRate = setup.sampleRate;
    facts.maxBlockFrames = setup.maxSamplesPerBlock;
    facts.processMode = processModeFact(setup.processMode);
    facts.sampleSize = setup.symbolicSampleSize == kSample64 ? 64 : 32;
    facts.latencySamples = latencySamples;
    facts.tailKind = static_cast<std::uint8_t>(HostTailKind::kNotReported);
    facts.tailSamples = 0;
    facts.internalSampleRate = 0.0;

    const int32 inputs = component.getBusCount(kAudio, kInput);
    for (int32 index = 0; index < inputs; ++index)
        if (AudioBus* bus = component.getAudioInput(index)) addBus(facts, *bus, true, index);
    const int32 outputs = component.getBusCount(kAudio, kOutput);
    for (int32 index = 0; index < outputs; ++index)
        if (AudioBus* bus = component.getAudioOutput(index)) addBus(facts, *bus, false, index);
    return facts;
}

}  // namespace velto
