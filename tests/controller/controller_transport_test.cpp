// Transport facts from the processor side: lifecycle records of tempo and
// time-signature changes, and the throttled "velto.transport" stream to a
// subscribed page.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "controller_test_host.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TransportFact playingAt(double tempo, double ppq) {
    TransportFact fact;
    fact.source = kTransportSourceHost;
    fact.playing = true;
    fact.hasTempo = true;
    fact.hasTimeSignature = true;
    fact.tempo = tempo;
    fact.numerator = 4;
    fact.denominator = 4;
    fact.ppqPosition = ppq;
    fact.atFrame = static_cast<std::int64_t>(ppq * 1000);
    return fact;
}

std::size_t transportMessages(const ControllerRig& rig) {
    std::size_t count = 0;
    for (const std::string& text : rig.page) count += text.rfind(R"({"type":"velto.transport")", 0) == 0 ? 1 : 0;
    return count;
}

void deliver(ControllerRig& rig, const TransportFact& fact, std::size_t size = sizeof(TransportFact)) {
    const std::string bytes(reinterpret_cast<const char*>(&fact), size);
    rig.controller->notify(processorMessage("velto.diag.transport", bytes));
}

TEST(ControllerTransport, TempoAndMeterChangesAreLogged) {
    ControllerRig rig;
    deliver(rig, playingAt(120.0, 0.0), sizeof(TransportFact) - 1);
    deliver(rig, playingAt(90.0, 0.0));
    EXPECT_EQ(lastEventText(*rig.controller), "\"kind\":\"created\"}") << "the first fact is no change";

    const DiagnosticLifecycleLog& log = rig.controller->lifecycleLog();
    deliver(rig, playingAt(120.0, 1.0));
    EXPECT_EQ(lastEventText(*rig.controller), "\"kind\":\"tempoChanged\",\"detail\":{\"tempo\":120,\"previous\":90}}");
    EXPECT_EQ(log.at(log.count() - 1).atFrame, 1000);
    TransportFact waltz = playingAt(120.0, 2.0);
    waltz.numerator = 3;
    deliver(rig, waltz);
    EXPECT_EQ(lastEventText(*rig.controller),
              "\"kind\":\"timeSignatureChanged\",\"detail\":{\"numerator\":3,\"denominator\":4,"
              "\"previousNumerator\":4,\"previousDenominator\":4}}");
    EXPECT_EQ(log.at(log.count() - 1).atFrame, 2000);
}

// Changes go out at once; a playing transport whose position moves goes out
// at the subscribed rate; a stopped one that does not change sends nothing.
TEST(ControllerTransport, StreamFollowsTheSubscription) {
    ControllerRig rig;
    rig.attachPage();
    deliver(rig, playingAt(120.0, 0.0));
    EXPECT_EQ(transportMessages(rig), 0u) << "not subscribed";

    rig.peer.messages.clear();
    rig.controller->subscribeFeeds(kFeedTransport, 10.0);
    EXPECT_EQ(transportMessages(rig), 1u) << "the known fact at once";
    ASSERT_EQ(rig.peer.named("velto.diag.transportPoll").size(), 1u);
    EXPECT_EQ(rig.peer.named("velto.diag.transportPoll")[0].reset, std::optional<int64>(1));

    deliver(rig, playingAt(120.0, 0.5));  // first after subscribing: counts as changed
    EXPECT_EQ(transportMessages(rig), 2u);
    deliver(rig, playingAt(120.0, 0.6));
    EXPECT_EQ(transportMessages(rig), 2u) << "within 100 ms";
    deliver(rig, playingAt(100.0, 0.7));
    EXPECT_EQ(transportMessages(rig), 3u) << "a change goes at once";
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    deliver(rig, playingAt(100.0, 0.8));
    EXPECT_EQ(transportMessages(rig), 4u);

    TransportFact stopped = playingAt(100.0, 0.8);
    stopped.playing = false;
    deliver(rig, stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    stopped.ppqPosition = 0.9;
    deliver(rig, stopped);
    EXPECT_EQ(transportMessages(rig), 5u) << "stopping is a change; standing still is not";

    rig.peer.messages.clear();
    rig.controller->tickCadence();
    ASSERT_EQ(rig.peer.named("velto.diag.transportPoll").size(), 1u);
    EXPECT_EQ(rig.peer.named("velto.diag.transportPoll")[0].reset, std::optional<int64>(0));
}

}  // namespace
}  // namespace velto::test
