// A connection point that stands in for the other side of a plug-in class and
// keeps a copy of every message it is sent, so tests can see what a processor
// or a controller told its peer.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <optional>
#include <string>
#include <vector>

namespace velto::host {

// What one message carried: its id and the attributes the plug-in's messages
// use, the "json" payload and the "reset" flag of the transport poll.
struct RecordedMessage {
    std::string id;
    std::optional<std::string> json;
    std::optional<Steinberg::int64> reset;
};

class MessageRecorder final : public Steinberg::Vst::IConnectionPoint {
public:
    Steinberg::tresult PLUGIN_API connect(IConnectionPoint*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API disconnect(IConnectionPoint*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Lives with the test that made it, longer than the plug-in object using it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The messages named `id`, oldest first.
    std::vector<RecordedMessage> named(const std::string& id) const;

    std::vector<RecordedMessage> messages;
};

}  // namespace velto::host
