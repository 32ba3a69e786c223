// The controller's face towards an open editor: the page's messages come in
// through it, and the editor installs the sink through which the controller's
// messages reach the page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velto {

class BridgeHost {
public:
    // Receives one JSON text meant for the page; an empty function means no page.
    using Sink = std::function<void(const std::string&)>;

    virtual ~BridgeHost() = default;
    virtual void handleBridgeMessage(const char* data, std::size_t length) = 0;
    virtual void setBridgeSink(Sink sink) = 0;
    virtual void onEditorOpened() = 0;
    virtual void onEditorClosed() = 0;
    virtual void onEditorError(const char* reason) = 0;
};

}  // namespace velto
