#include "plugin.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cstdio>
#include <cstring>

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The first class record of `category`, or false.
bool findClass(IPluginFactory* factory, const char* category, TUID cid) {
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            std::strncmp(info.category, category, PClassInfo::kCategorySize) == 0) {
            std::memcpy(cid, info.cid, sizeof(TUID));
            return true;
        }
    }
    return false;
}

template <typename Interface>
Interface* queryOwned(FUnknown* object) {
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(Interface::iid, &result) != kResultOk) return nullptr;
    return static_cast<Interface*>(result);
}

template <typename Interface>
void releaseAndClear(Interface*& object) {
    if (object != nullptr) object->release();
    object = nullptr;
}

std::string resultText(tresult result) { return "result " + std::to_string(result); }

}  // namespace

Plugin::Plugin(const LoadOptions& options)
    : options(options),
      loop(std::make_unique<RunLoop>()),
      context(std::make_unique<HostContext>(options.hostName, options.offerRunLoop ? loop.get() : nullptr)),
      handler(new ComponentHandler),
      events(options.maxEvents),
      inputChanges(options.maxParameters, options.maxPointsPerParameter),
      outputChanges(options.maxParameters, options.maxPointsPerParameter) {
    pendingValues.reserve(ComponentHandler::kPendingCapacity);
}

std::unique_ptr<Plugin> Plugin::load(const std::string& bundlePath, std::string& error, const LoadOptions& options) {
    std::unique_ptr<Plugin> plugin(new Plugin(options));
    plugin->loadedModule = Module::load(bundlePath, error);
    if (plugin->loadedModule == nullptr) return nullptr;
    if (!plugin->createInstances(error) || !plugin->initializeAndConnect(error)) return nullptr;
    return plugin;
}

Plugin::~Plugin() { tearDown(); }

bool Plugin::createInstances(std::string& error) {
    IPluginFactory* factory = loadedModule->factory();
    if (auto* factory3 = queryOwned<IPluginFactory3>(factory)) {
        factory3->setHostContext(context.get());
        factory3->release();
    }

    TUID processorCid = {};
    if (!findClass(factory, kVstAudioEffectClass, processorCid)) {
        error = "the factory lists no audio processor class";
        return false;
    }
    void* object = nullptr;
    if (factory->createInstance(processorCid, IComponent::iid, &object) != kResultOk || object == nullptr) {
        error = "the factory created no processor";
        return false;
    }
    componentPtr = static_cast<IComponent*>(object);
    processorPtr = queryOwned<IAudioProcessor>(componentPtr);
    if (processorPtr == nullptr) {
        error = "the processor has no audio processor interface";
        return false;
    }

    TUID controllerCid = {};
    if (componentPtr->getControllerClassId(controllerCid) != kResultTrue &&
        !findClass(factory, kVstComponentControllerClass, controllerCid)) {
        error = "the processor names no controller class";
        return false;
    }
    object = nullptr;
    if (factory->createInstance(controllerCid, IEditController::iid, &object) != kResultOk || object == nullptr) {
        error = "the factory created no controller";
        return false;
    }
    controllerPtr = static_cast<IEditController*>(object);
    return true;
}

bool Plugin::initializeAndConnect(std::string& error) {
    tresult result = componentPtr->initialize(context.get());
    if (result != kResultOk) {
        error = "the processor's initialize failed (" + resultText(result) + ")";
        return false;
    }
    componentInitialized = true;

    result = controllerPtr->initialize(context.get());
    if (result != kResultOk) {
        error = "the controller's initialize failed (" + resultText(result) + ")";
        return false;
    }
    controllerInitialized = true;
    controllerPtr->setComponentHandler(handler);

    auto* componentPoint = queryOwned<IConnectionPoint>(componentPtr);
    auto* controllerPoint = queryOwned<IConnectionPoint>(controllerPtr);
    if (componentPoint != nullptr && controllerPoint != nullptr) {
        relayToController = new MessageRelay(MessageDirection::toController, controllerPoint, &messageObserver);
        relayToProcessor = new MessageRelay(MessageDirection::toProcessor, componentPoint, &messageObserver);
        componentPoint->connect(relayToController);
        controllerPoint->connect(relayToProcessor);
        connected = true;
    }
    releaseAndClear(componentPoint);
    releaseAndClear(controllerPoint);

    // The controller starts from the processor's state, as after a host loads it.
    std::vector<char> state;
    if (captureStream([this](IBStream* s) { return componentPtr->getState(s); }, state) == kResultOk)
        replayStream(state, [this](IBStream* s) { return controllerPtr->setComponentState(s); });
    return true;
}

bool Plugin::configure(double sampleRate, int32_t maxBlock, std::string& error, int32 processMode) {
    if (processorPtr == nullptr) {
        error = "no processor";
        return false;
    }
    deactivate();
    configured = false;

    // A host offers its preferred layout and lives with the plug-in's answer.
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    processorPtr->setBusArrangements(nullptr, 0, &stereo, 1);
    const bool hasOutput = componentPtr->getBusCount(kAudio, kOutput) > 0;
    if (hasOutput) componentPtr->activateBus(kAudio, kOutput, 0, true);
    if (componentPtr->getBusCount(kEvent, kInput) > 0) componentPtr->activateBus(kEvent, kInput, 0, true);

    int32 channels = 0;
    SpeakerArrangement arrangement = 0;
    if (hasOutput && processorPtr->getBusArrangement(kOutput, 0, arrangement) == kResultTrue)
        channels = SpeakerArr::getChannelCount(arrangement);

    setup = {processMode, kSample32, maxBlock, sampleRate};
    tresult result = processorPtr->setupProcessing(setup);
    if (result != kResultOk) {
        error = "setupProcessing refused (" + resultText(result) + ")";
        return false;
    }
    result = componentPtr->setActive(true);
    if (result != kResultOk) {
        error = "setActive(true) refused (" + resultText(result) + ")";
        return false;
    }
    active = true;
    // Plug-ins without a processing switch answer "not implemented", which hosts accept.
    processorPtr->setProcessing(true);
    processing = true;

    extraChannels.assign(static_cast<size_t>(channels > 2 ? channels - 2 : 0),
                         std::vector<float>(static_cast<size_t>(maxBlock > 0 ? maxBlock : 0)));
    channelPointers.assign(static_cast<size_t>(channels), nullptr);
    for (size_t i = 2; i < channelPointers.size(); ++i) channelPointers[i] = extraChannels[i - 2].data();
    outputBus = {};
    outputBus.numChannels = channels;

    transport = {};
    transport.state = ProcessContext::kPlaying | ProcessContext::kContTimeValid | ProcessContext::kTempoValid |
                      ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid;
    transport.sampleRate = sampleRate;
    transport.tempo = 120.0;
    transport.timeSigNumerator = 4;
    transport.timeSigDenominator = 4;
    configured = true;
    return true;
}

void Plugin::deactivate() {
    if (processing) processorPtr->setProcessing(false);
    processing = false;
    if (active) componentPtr->setActive(false);
    active = false;
}

bool Plugin::fillEvents(std::span<const NoteEvent> notes, std::span<const ParamPoint> params) {
    events.clear();
    inputChanges.clear();
    outputChanges.clear();

    handler->takePending(pendingValues);
    for (const ComponentHandler::PendingValue& value : pendingValues) {
        if (!inputChanges.addPoint(value.id, 0, value.value)) return false;
    }
    for (const ParamPoint& point : params) {
        if (!inputChanges.addPoint(point.id, point.sampleOffset, point.normalized)) return false;
    }
    for (const NoteEvent& note : notes) {
        Event event{};
        event.busIndex = note.busIndex;
        event.sampleOffset = note.sampleOffset;
        if (note.on) {
            event.type = Event::kNoteOnEvent;
            event.noteOn = {note.channel, note.pitch, 0.0f, note.velocity, 0, note.noteId};
        } else {
            event.type = Event::kNoteOffEvent;
            event.noteOff = {note.channel, note.pitch, note.velocity, note.noteId, 0.0f};
        }
        if (events.addEvent(event) != kResultOk) return false;
    }
    return true;
}

tresult Plugin::process(int32_t frames, std::span<const NoteEvent> notes, std::span<const ParamPoint> params,
                        float* outLeft, float* outRight) {
    if (!configured || frames < 0 || frames > setup.maxSamplesPerBlock) return kInvalidArgument;
    if (!fillEvents(notes, params)) return kInvalidArgument;

    if (!channelPointers.empty()) channelPointers[0] = outLeft;
    if (channelPointers.size() > 1) channelPointers[1] = outRight;
    outputBus.channelBuffers32 = channelPointers.data();
    outputBus.silenceFlags = 0;

    ProcessData data;
    data.processMode = setup.processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 0;
    data.inputs = nullptr;
    data.numOutputs = channelPointers.empty() ? 0 : 1;
    data.outputs = channelPointers.empty() ? nullptr : &outputBus;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &events;
    data.outputEvents = nullptr;
    data.processContext = &transport;
    const tresult result = processorPtr->process(data);

    transport.projectTimeSamples += frames;
    transport.continousTimeSamples += frames;
    transport.projectTimeMusic += frames / transport.sampleRate * transport.tempo / 60.0;
    return result;
}

bool Plugin::saveState(ComponentStates& states, std::string& error) {
    tresult result = captureStream([this](IBStream* s) { return componentPtr->getState(s); }, states.processor);
    if (result != kResultOk) {
        error = "the processor's getState failed (" + resultText(result) + ")";
        return false;
    }
    result = captureStream([this](IBStream* s) { return controllerPtr->getState(s); }, states.controller);
    if (result != kResultOk) {
        error = "the controller's getState failed (" + resultText(result) + ")";
        return false;
    }
    return true;
}

bool Plugin::restoreState(const ComponentStates& states, std::string& error) {
    tresult result = replayStream(states.processor, [this](IBStream* s) { return componentPtr->setState(s); });
    if (result != kResultOk) {
        error = "the processor's setState failed (" + resultText(result) + ")";
        return false;
    }
    result = replayStream(states.processor, [this](IBStream* s) { return controllerPtr->setComponentState(s); });
    if (result != kResultOk) {
        error = "the controller's setComponentState failed (" + resultText(result) + ")";
        return false;
    }
    result = replayStream(states.controller, [this](IBStream* s) { return controllerPtr->setState(s); });
    if (result != kResultOk) {
        error = "the controller's setState failed (" + resultText(result) + ")";
        return false;
    }
    return true;
}

void Plugin::tearDown() {
    if (processorPtr != nullptr) deactivate();

    if (connected) {
        auto* componentPoint = queryOwned<IConnectionPoint>(componentPtr);
        auto* controllerPoint = queryOwned<IConnectionPoint>(controllerPtr);
        componentPoint->disconnect(relayToController);
        controllerPoint->disconnect(relayToProcessor);
        releaseAndClear(componentPoint);
        releaseAndClear(controllerPoint);
        connected = false;
    }
    for (MessageRelay** relay : {&relayToController, &relayToProcessor}) {
        if (*relay != nullptr) {
            (*relay)->detach();
            releaseAndClear(*relay);
        }
    }

    if (controllerInitialized) controllerPtr->terminate();
    if (componentInitialized) componentPtr->terminate();
    controllerInitialized = componentInitialized = false;
    releaseAndClear(controllerPtr);
    releaseAndClear(processorPtr);
    releaseAndClear(componentPtr);
    releaseAndClear(handler);

    // Registrations the plug-in forgot would call into code about to be unloaded.
    if (const size_t left = loop->releaseAll(); left > 0)
        std::fprintf(stderr, "velto-test-host: the plug-in left %zu run-loop registrations\n", left);

    // Every object of the plug-in is gone; now the module may leave and unload.
    loadedModule.reset();
}

}  // namespace velto::host
