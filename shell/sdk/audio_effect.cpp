/*
 * Keeps the base effect's buses and processing setup. Each bus is created once, appended to the
 * list for its kind and direction, and afterwards reached by index through range-checked lookups.
 * The host's arrangement and setup calls are checked against those lists and the accepted sample
 * size before anything is stored. Until setupProcessing succeeds, processSetup holds the defaults
 * set by the constructor.
 */
#include "shell/sdk/audio_effect.h"

namespace Steinberg {
namespace Vst {

namespace {

// A negative or too-large index gives null instead of reading past the list. For example, index 2
// in a two-bus list gives null. The getters and getBusArrangement turn that null into their
// failure answers.
Bus* busAt(BusList& list, int32 index) {
    if (index < 0 || index >= static_cast<int32>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// Only audio buses enter the audio lists and only event buses the event lists,
// so the downcasts below cannot go wrong.
AudioBus* audioBusAt(BusList& list, int32 index) { return static_cast<AudioBus*>(busAt(list, index)); }

EventBus* eventBusAt(BusList& list, int32 index) { return static_cast<EventBus*>(busAt(list, index)); }

// The IPtr is built without an added reference, so the list takes over the reference from
// creation. The returned raw pointer is not owned by the caller and stays valid while the list
// holds the bus.
template <typename BusClass, typename... Args>
BusClass* appendBus(BusList& list, Args... args) {
    auto* bus = new BusClass(args...);
    list.push_back(IPtr<Bus>(bus, false));
    return bus;
}

}  // namespace

// These values stand until the host calls setupProcessing with a setup whose sample size is
// accepted.
AudioEffect::AudioEffect() {
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.processMode = kRealtime;
    processSetup.sampleRate = 44100.0;
    processSetup.symbolicSampleSize = kSample32;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags) {
    return appendBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags) {
    return appendBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return appendBus<EventBus>(eventInputs, name, busType, flags, channels);
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return appendBus<EventBus>(eventOutputs, name, busType, flags, channels);
}

AudioBus* AudioEffect::getAudioInput(int32 index) { return audioBusAt(audioInputs, index); }
AudioBus* AudioEffect::getAudioOutput(int32 index) { return audioBusAt(audioOutputs, index); }
EventBus* AudioEffect::getEventInput(int32 index) { return eventBusAt(eventInputs, index); }
EventBus* AudioEffect::getEventOutput(int32 index) { return eventBusAt(eventOutputs, index); }

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
    // Checks run in this order: a negative count is kInvalidArgument, more arrangements than buses
    // is kResultFalse, and a null array is refused only when its count is above zero. So zero
    // inputs with a null array is accepted.
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) return kInvalidArgument;

    // The counts were checked against the list sizes above, so no lookup here returns null. Buses
    // beyond the given counts keep their current arrangement.
    for (int32 i = 0; i < numIns; ++i) audioBusAt(audioInputs, i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i) audioBusAt(audioOutputs, i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    // A missing list and an out-of-range index both end in kInvalidArgument, and arr is left
    // unchanged.
    BusList* list = getBusList(kAudio, dir);
    AudioBus* bus = list ? audioBusAt(*list, index) : nullptr;
    if (bus == nullptr) return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& newSetup) {
    // Asked through the virtual call so that a derived class's answer counts.
    if (canProcessSampleSize(newSetup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    // The whole setup is replaced only after the sample size is accepted, so a refused setup
    // leaves the previous values in place.
    processSetup = newSetup;
    return kResultOk;
}

}  // namespace Vst
}  // namespace Steinberg
