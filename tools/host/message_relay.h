// Carries connection-point messages between the processor and the controller, as
// a host's connection proxy does: each side is connected to a relay, and the relay
// hands every message on to the other side after showing it to an observer.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <functional>

namespace velto::host {

enum class MessageDirection {
    toController,  // sent by the processor
    toProcessor,   // sent by the controller
};

using MessageObserver = std::function<void(MessageDirection, Steinberg::Vst::IMessage*)>;

class MessageRelay final : public Steinberg::Vst::IConnectionPoint {
public:
    // `destination` receives what the relay's sender sends; the relay holds a
    // reference to it until disconnect.
    MessageRelay(MessageDirection direction, Steinberg::Vst::IConnectionPoint* destination,
                 const MessageObserver* observer);

    // The sender's side: the sender connects to the relay and disconnects from it.
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // Drops the destination; later messages are refused.
    void detach();

private:
    ~MessageRelay();

    MessageDirection direction;
    Steinberg::Vst::IConnectionPoint* destination;
    const MessageObserver* observer;
    std::atomic<Steinberg::uint32> refCount{1};
};

}  // namespace velto::host
