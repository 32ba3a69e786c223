#include "shell/velto_processor.h"

#include "diagnostics/runtime_health_json.h"
#include "shell/factory.h"
#include "shell/host_facts_capture.h"
#include "shell/processor_intake.h"
#include "shell/processor_messages.h"
#include "shell/silence_flags.h"

#include "pluginterfaces/vst/vstspeaker.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

VeltoProcessor::VeltoProcessor() { setControllerClass(kControllerUid); }

FUnknown* VeltoProcessor::createInstance(void* /*context*/) {
    try {
        return static_cast<IAudioProcessor*>(new VeltoProcessor);
    } catch (...) {
        // An exception must never unwind into the host; no instance is the answer.
        return nullptr;
    }
}

tresult PLUGIN_API VeltoProcessor::initialize(FUnknown* context) {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    for (unsigned input = 0; input < engine.eventInputCount(); ++input)
        addEventInput(STR16("Event In"), 1, kMain, BusInfo::kDefaultActive);
    for (unsigned output = 0; output < engine.eventOutputCount(); ++output) addEventOutput(STR16("Event Out"));
    return kResultOk;
}

tresult PLUGIN_API VeltoProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 0 || numOuts != 1 || outputs == nullptr || outputs[0] != SpeakerArr::kStereo) return kResultFalse;
    const tresult result = AudioEffect::setBusArrangements(inputs, 0, outputs, 1);
    if (result != kResultOk) return result;
    refreshHostFacts();
    return kResultOk;
}

tresult PLUGIN_API VeltoProcessor::setupProcessing(ProcessSetup& setup) {
    const tresult result = AudioEffect::setupProcessing(setup);
    if (result != kResultOk) return result;
    if (!setupEngine()) {
        sendRuntimeDiagnostics(true);
        return kResultFalse;
    }
    refreshHostFacts();
    return kResultOk;
}

tresult PLUGIN_API VeltoProcessor::setActive(TBool state) {
    // Switching on starts a fresh kernel instance, so no voice outlives a pause.
    if (state && !setupEngine()) {
        sendRuntimeDiagnostics(true);
        return kResultFalse;
    }
    const tresult result = AudioEffect::setActive(state);
    if (result != kResultOk) return result;
    refreshHostFacts();
    return kResultOk;
}

tresult PLUGIN_API VeltoProcessor::process(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32) return kResultFalse;
    // Parameter changes go first so that, at equal frames, they reach the
    // kernel before the notes.
    queueParameterChanges(engine, data.inputParameterChanges);
    queueNoteEvents(engine, data.inputEvents);
    if (data.numSamples <= 0) return flushParameters(data);

    // Without an output the queued events wait for the next block.
    if (data.numOutputs < 1 || data.outputs == nullptr) return kResultFalse;
    const float* const* inputs = nullptr;
    int32 inputChannels = 0;
    if (data.numInputs >= 1 && data.inputs != nullptr) {
        inputs = data.inputs[0].channelBuffers32;
        inputChannels = data.inputs[0].numChannels;
    }
    AudioBusBuffers& output = data.outputs[0];
    if (output.channelBuffers32 == nullptr || output.numChannels < 1) return kResultFalse;

    engine.processBlock(inputs, inputChannels, output.channelBuffers32, output.numChannels, data.numSamples);
    engine.publishParameterSnapshot();
    output.silenceFlags = silenceFlags(output.channelBuffers32, output.numChannels, data.numSamples);
    return engine.blockFailed() ? kResultFalse : kResultOk;
}

// A block of no frames is the host's way of delivering parameter changes while
// nothing plays. The engine takes the values into its shadow at once; the same
// changes are queued again so that the kernel also meets them at their offsets
// in the next block with frames. Notes of such a call are dropped with the queue.
tresult VeltoProcessor::flushParameters(ProcessData& data) {
    engine.processBlock(nullptr, 0, nullptr, 0, 0);
    engine.publishParameterSnapshot();
    queueParameterChanges(engine, data.inputParameterChanges);
    return kResultOk;
}

uint32 PLUGIN_API VeltoProcessor::getLatencySamples() { return static_cast<uint32>(engine.latencySamples()); }

bool VeltoProcessor::setupEngine() {
    try {
        return engine.setup(processSetup.sampleRate, processSetup.maxSamplesPerBlock);
    } catch (const std::exception&) {
        // The setup could not get its buffers. The engine is left not ready, so
        // blocks render silence until a later setup succeeds.
        engine.recordDiagnostic(static_cast<unsigned>(DiagnosticCode::kEngineUnavailable),
                                static_cast<std::uint8_t>(DiagnosticSeverity::kFatal),
                                static_cast<std::uint8_t>(DiagnosticPhase::kConfigure),
                                "engine setup ran out of memory", nullptr);
        return false;
    }
}

void VeltoProcessor::refreshHostFacts() {
    facts = captureHostFacts(facts, processSetup, static_cast<int32>(getLatencySamples()), *this);
    sendJsonMessage(*this, kHostFactsMessageId, &facts, sizeof(facts));
}

void VeltoProcessor::sendRuntimeDiagnostics(bool failed) {
    engine.drainRuntimeDiagnostics();
    try {
        const std::string report = writeRuntimeHealthJson(engine.diagnostics(), VELTO_MODULE_ID, kPluginVersion,
                                                          engine.hostRate(), engine.maxBlockFrames(), failed);
        sendJsonMessage(*this, kRuntimeDiagnosticsMessageId, report.data(), report.size());
    } catch (const std::exception&) {
        // No memory for the report text: the records stay in the store and reach
        // the controller with the next report.
    }
}

}  // namespace velto
