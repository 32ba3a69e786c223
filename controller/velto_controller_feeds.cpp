// The controller's side of the processor's reports, and the cadence clock that
// asks the processor for fresh data.
#include <cstring>
#include <exception>

#include "controller/velto_controller.h"
#include "diagnostics/host_facts_json.h"
#include "diagnostics/runtime_health_json.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The payload of a processor message: the raw bytes of its "json" attribute.
struct JsonPayload {
    // May be null only when size is zero; readJsonPayload refuses a null pointer with a nonzero
    // size.
    const void* bytes = nullptr;
    std::size_t size = 0;
};

// On any failure the payload is left untouched and false is returned: no attribute list, no "json"
// binary, or a size reported without bytes.
bool readJsonPayload(IMessage& message, JsonPayload& payload) {
    IAttributeList* attributes = message.getAttributes();
    if (attributes == nullptr) return false;
    const void* bytes = nullptr;
    uint32 size = 0;
    if (attributes->getBinary("json", bytes, size) != kResultOk) return false;
    // A zero-length attribute may come with a null pointer; that passes as an empty payload.
    if (bytes == nullptr && size != 0) return false;
    payload = {bytes, size};
    return true;
}

bool hasId(const char* id, const char* expected) { return std::strcmp(id, expected) == 0; }

}  // namespace

// A message with no id, or an id that is not a recognised report, goes to the base class; a
// recognised report returns kResultOk even when its payload was dropped.
tresult PLUGIN_API VeltoController::notify(IMessage* message) {
    const char* id = message != nullptr ? message->getMessageID() : nullptr;
    if (id == nullptr) return EditControllerEx1::notify(message);
    try {
        if (adoptProcessorReport(*message, id)) return kResultOk;
    } catch (const std::exception&) {
        // No memory to keep the report: it is lost, and nothing unwinds into
        // the host.
        return kResultOk;
    }
    return EditControllerEx1::notify(message);
}

bool VeltoController::adoptProcessorReport(IMessage& message, const char* id) {
    // A recognised report whose payload is missing or the wrong size is
    // dropped, and still counts as handled.
    JsonPayload payload;
    // Unlike the other reports, an empty bank reply is ignored here rather than handed on.
    if (hasId(id, "velto.runtimeBankResult")) {
        if (readJsonPayload(message, payload) && payload.size != 0)
            bankControl.adoptRuntimeBankReply({static_cast<const char*>(payload.bytes), payload.size});
        return true;
    }
    if (hasId(id, "velto.diag.lifecycle")) {
        if (readJsonPayload(message, payload)) adoptProcessorLifecycle(payload.bytes, payload.size);
        return true;
    }
    if (hasId(id, "velto.diag.transport")) {
        TransportFact fact;
        if (readJsonPayload(message, payload) && transportFactFromBytes(payload.bytes, payload.size, fact))
            adoptTransportFact(fact);
        return true;
    }
    // Signal reports are accepted and discarded without reading their payload.
    if (hasId(id, "velto.diag.signal")) return true;
    if (hasId(id, "velto.diag.hostFacts")) {
        if (readJsonPayload(message, payload)) adoptHostFactsBytes(payload.bytes, payload.size);
        return true;
    }
    if (hasId(id, "velto.runtimeDiagnostics")) {
        if (readJsonPayload(message, payload)) adoptRuntimeHealthReport(payload.bytes, payload.size);
        return true;
    }
    return false;
}

// Bytes that name no known kind leave the log unchanged and publish nothing.
void VeltoController::adoptProcessorLifecycle(const void* bytes, std::size_t size) {
    DiagnosticLifecycleKind kind{};
    if (!diagnosticLifecycleKindFromBytes(bytes, size, kind)) return;
    lifecycle.record(kind);
    publishLastLifecycle();
}

void VeltoController::adoptHostFactsBytes(const void* bytes, std::size_t size) {
    HostFacts incoming;
    if (hostFactsFromBytes(bytes, size, incoming)) adoptHostFacts(incoming);
}

void VeltoController::adoptHostFacts(const HostFacts& incoming) {
    // The processor cannot know who the host is; the identity captured at
    // initialize is the one that counts.
    HostFacts current = incoming;
    adoptHostIdentity(current, facts);
    // The old facts are kept so that both the lifecycle record and the page message compare old
    // with new.
    const HostFacts previous = facts;
    facts = current;

    if (recordHostFactsChange(lifecycle, previous, current) != nullptr) publishLastLifecycle();
    lastKnownLatency = current.latencySamples;

    // The log and latency are updated even before the page has said hello or attached a sink; only
    // the page message waits for both.
    if (!helloSent || !bridgeSink) return;
    std::string text;
    // The sequence advances only when the text was written, so a failed write skips no number:
    // after three sent changes the next one carries 4.
    if (writeDiagnosticHostChangedJson(text, previous, current, hostChangeSequence + 1, 0.0)) {
        ++hostChangeSequence;
        sendToUi(text);
    }
}

void VeltoController::adoptRuntimeHealthReport(const void* bytes, std::size_t size) {
    // Empty or oversized reports are dropped and the previous report is kept.
    if (size == 0 || size > kMaxRuntimeHealthReportBytes) return;
    runtimeHealth.assign(static_cast<const char*>(bytes), size);
    lifecycle.record(DiagnosticLifecycleKind::kRuntimeDiagnostic).addNumber("reportBytes", static_cast<double>(size));
    publishLastLifecycle();
    if (bridgeSink) sendToUi(writeRuntimeDiagnosticsMessage(runtimeHealth));
}

// Deferred host calls are flushed first; a pending reset rides on this tick's poll only, and the
// flag is cleared after every tick.
void VeltoController::tickCadence() {
    flushDeferredHostCalls();
    sendTransportPoll(transportResetRequested);
    transportResetRequested = false;
    if (IPtr<IMessage> drain = newProcessorMessage("velto.diag.feedDrain")) sendMessage(drain);
}

// Returns false only when no message could be made, as with no peer; the result of the send itself
// is not checked.
bool VeltoController::sendTransportPoll(bool reset) {
    IPtr<IMessage> poll = newProcessorMessage("velto.diag.transportPoll");
    if (!poll) return false;
    if (IAttributeList* attributes = poll->getAttributes()) attributes->setInt("reset", reset ? 1 : 0);
    sendMessage(poll);
    return true;
}

// Does nothing while a clock exists; the host context serves as the run-loop source.
void VeltoController::startCadenceClock() {
    if (cadenceClock != nullptr) return;
    cadenceClock =
        veltoStartCadenceClock(&VeltoController::onCadenceTick, this, kCadenceIntervalSeconds, getHostContext());
}

// The new clock is started before the old one is stopped, so a source that yields no live clock
// leaves the running clock in place.
void VeltoController::restartCadenceClockWith(FUnknown* runLoopSource) {
    VeltoCadenceClock* clock =
        veltoStartCadenceClock(&VeltoController::onCadenceTick, this, kCadenceIntervalSeconds, runLoopSource);
    if (!veltoCadenceClockIsLive(clock)) {
        veltoStopCadenceClock(clock);
        return;
    }
    stopCadenceClock();
    cadenceClock = clock;
}

void VeltoController::stopCadenceClock() {
    veltoStopCadenceClock(cadenceClock);
    cadenceClock = nullptr;
}

// The void pointer is the controller passed to veltoStartCadenceClock.
void VeltoController::onCadenceTick(void* controller) { static_cast<VeltoController*>(controller)->tickCadence(); }

}  // namespace velto
