// Transport facts from the processor side: tempo and time-signature changes
// go into the lifecycle log, and a subscribed page gets "velto.transport"
// messages, changes at once and a playing transport at the subscribed rate.
#include <string>

#include "controller/velto_controller.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The values a controller assumes before the processor reports any: tempo 120 in 4/4.
TransportFact VeltoController::initialTransport() {
    TransportFact fact;
    fact.tempo = 120.0;
    fact.numerator = 4;
    fact.denominator = 4;
    return fact;
}

void VeltoController::adoptTransportFact(const TransportFact& fact) {
    if (fact.hasTempo) {
        // A change is logged only when an earlier fact also carried a tempo; the first tempo is
        // just stored. From 120 to 126 the record shows tempo 126, previous 120.
        if (transportKnown && lastTransport.hasTempo && fact.tempo != lastTempo) {
            lifecycle.record(DiagnosticLifecycleKind::kTempoChanged, fact.atFrame)
                .addNumber("tempo", fact.tempo)
                .addNumber("previous", lastTempo);
            publishLastLifecycle();
        }
        lastTempo = fact.tempo;
    }
    if (fact.hasTimeSignature) {
        if (transportKnown && lastTransport.hasTimeSignature &&
            (fact.numerator != lastNumerator || fact.denominator != lastDenominator)) {
            lifecycle.record(DiagnosticLifecycleKind::kTimeSignatureChanged, fact.atFrame)
                .addNumber("numerator", fact.numerator)
                .addNumber("denominator", fact.denominator)
                .addNumber("previousNumerator", lastNumerator)
                .addNumber("previousDenominator", lastDenominator);
            publishLastLifecycle();
        }
        lastNumerator = fact.numerator;
        lastDenominator = fact.denominator;
    }
    // The first fact always counts as changed.
    const bool changed = !transportKnown || fact.differsFrom(lastTransport);
    lastTransport = fact;
    transportKnown = true;

    if (!bridgeSink || (subscribedFeeds & kFeedTransport) == 0) return;
    const double now = lifecycle.nowMs();
    // An unchanged fact reaches the page only while playing and at most once per interval: at 30
    // Hz that is 1000 / 30 ≈ 33.3 ms, and a rate of zero or less uses the default. A negative
    // last-sent time means nothing has been sent yet.
    if (!changed) {
        if (!fact.playing) return;
        const double interval = subscribedHz > 0.0 ? 1000.0 / subscribedHz : kDefaultTransportIntervalMs;
        if (lastTransportSentMs >= 0.0 && now - lastTransportSentMs < interval) return;
    }
    lastTransportSentMs = now;
    std::string text;
    writeDiagnosticTransportJson(text, fact);
    sendToUi(text);
}

}  // namespace velto
