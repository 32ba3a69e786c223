#include "editor/web_view_plug_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "controller/run_loop_handler.h"
#include "controller/ui_bundle.h"
#include "editor/helper_channel.h"
#include "editor/helper_process.h"
#include "editor/page_delivery.h"
#include "editor/ui_scheme.h"
#include "formats/bridge_message.h"

namespace velto {

using namespace Steinberg;

namespace {

constexpr int32 kDefaultWidth = 760;
constexpr int32 kDefaultHeight = 620;
constexpr int32 kMinWidth = 480;
constexpr int32 kMaxWidth = 1400;
constexpr int32 kMinHeight = 360;
constexpr int32 kMaxHeight = 1100;
constexpr const char* kHelperName = "voradez-editor";

std::string helperProgram() {
    const std::string image = imagePathOf(reinterpret_cast<const void*>(&createWebViewEditor));
    return image.empty() ? std::string{} : (std::filesystem::path(image).parent_path() / kHelperName).string();
}

// The page asks for a folder with this; the helper shows the chooser, as a
// dialog inside the host's process could block the host.
bool isFolderRequest(std::string_view json) {
    BridgeMessage message;
    return parseBridgeMessage(json.data(), json.size(), message) && message.type == "velto.pickFolder";
}

}  // namespace

// The run loop's handle on the channel. The run loop may hold it after the view
// let go, so the view disarms it rather than relying on when it is freed.
class ChannelWatch final : public RunLoopHandler<Linux::IEventHandler> {
public:
    explicit ChannelWatch(WebViewPlugView* view) : view(view) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor /*fd*/) override {
        if (view != nullptr) view->onChannelReadable();
    }
    void disarm() { view = nullptr; }

private:
    ~ChannelWatch() override = default;
    WebViewPlugView* view;
};

void clampEditorRect(ViewRect& rect) {
    rect.right = rect.left + std::clamp(rect.getWidth(), kMinWidth, kMaxWidth);
    rect.bottom = rect.top + std::clamp(rect.getHeight(), kMinHeight, kMaxHeight);
}

WebViewPlugView::WebViewPlugView(VeltoController& owner, std::string root)
    : controller(&owner), uiRoot(std::move(root)) {
    rect = ViewRect(0, 0, kDefaultWidth, kDefaultHeight);
}

WebViewPlugView::~WebViewPlugView() {
    closeHelper();
    if (open) controller->setBridgeSink({});
}

tresult PLUGIN_API WebViewPlugView::isPlatformTypeSupported(FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

IPtr<Linux::IRunLoop> WebViewPlugView::findRunLoop() const {
    if (plugFrame != nullptr) {
        FUnknownPtr<Linux::IRunLoop> fromFrame(plugFrame);
        if (fromFrame) return fromFrame;
    }
    FUnknownPtr<Linux::IRunLoop> fromHost(controller->getHostContext());
    return fromHost;
}

tresult PLUGIN_API WebViewPlugView::attached(void* parent, FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (open) return kResultFalse;
    attachedAt = std::chrono::steady_clock::now();
    reapEndedHelpers();
    runLoop = findRunLoop();
    if (!runLoop) {
        controller->onEditorError("no run loop");
        return kResultFalse;
    }
    if (!startHelper(parent)) {
        closeHelper();
        controller->onEditorError("editor helper did not start");
        return kResultFalse;
    }
    open = true;
    controller->setBridgeSink([this](const std::string& json) { deliverToPage(json); });
    cadenceTimer = veltoStartCadenceClock([](void* view) { static_cast<WebViewPlugView*>(view)->onCadenceTick(); },
                                          this, kCadenceIntervalSeconds, runLoop.get());
    controller->onEditorOpened();
    return CPluginView::attached(parent, type);
}

bool WebViewPlugView::startHelper(void* parent) {
    const std::string program = helperProgram();
    if (program.empty()) return false;
    const HelperLaunch launch = launchHelper(
        program, {"--parent", std::to_string(reinterpret_cast<std::uintptr_t>(parent)), "--root", uiRoot, "--address",
                  uiPageAddress(uiRoot), "--size", std::to_string(rect.getWidth()), std::to_string(rect.getHeight())});
    if (launch.pid < 0) return false;
    helperPid = launch.pid;
    channel = std::make_unique<HelperChannel>(launch.fd);
    watch = owned(new ChannelWatch(this));
    return runLoop->registerEventHandler(watch, launch.fd) == kResultOk;
}

tresult PLUGIN_API WebViewPlugView::removed() {
    if (channel) channel->send("Q");
    closeHelper();
    if (open) {
        open = false;
        controller->onEditorClosed();
        controller->setBridgeSink({});
    }
    return CPluginView::removed();
}

void WebViewPlugView::closeHelper() {
    veltoStopCadenceClock(cadenceTimer);
    cadenceTimer = nullptr;
    if (watch) {
        watch->disarm();
        if (runLoop) runLoop->unregisterEventHandler(watch);
        watch = nullptr;
    }
    channel.reset();
    if (helperPid > 0) releaseHelper(helperPid);
    helperPid = -1;
}

void WebViewPlugView::onHelperLost(const char* reason) {
    closeHelper();
    // The page is gone: nothing more goes its way until the next attach.
    controller->setBridgeSink({});
    controller->onEditorError(reason);
}

void WebViewPlugView::onChannelReadable() {
    if (!channel) return;
    const bool alive = channel->receive([this](std::string_view line) { handleHelperLine(line); });
    if (!alive && channel) onHelperLost("editor helper exited");
}

void WebViewPlugView::onCadenceTick() {
    controller->tickCadence();
    if (channel && !channel->flush()) onHelperLost("editor helper exited");
    reapEndedHelpers();
}

void WebViewPlugView::handleHelperLine(std::string_view line) {
    if (line.size() < 1) return;
    const std::string_view body = line.size() > 2 ? line.substr(2) : std::string_view{};
    switch (line[0]) {
        case 'M':
            if (isFolderRequest(body)) {
                if (channel) channel->send("C");
            } else {
                controller->handleBridgeMessage(body.data(), body.size());
            }
            break;
        case 'K': deliverToPage(std::string(body)); break;
        case 'P': {
            const auto elapsed = std::chrono::steady_clock::now() - attachedAt;
            std::fprintf(stderr, "velto-plugin-shell: editor page drawn %.0f ms after attach\n",
                         std::chrono::duration<double, std::milli>(elapsed).count());
            break;
        }
        case 'L':
            std::fprintf(stderr, "velto-plugin-shell: editor: %.*s\n", static_cast<int>(body.size()), body.data());
            break;
        default: break;
    }
}

void WebViewPlugView::deliverToPage(const std::string& json) {
    // A helper that is gone is noticed at the run loop's next look at the
    // channel, not inside whatever controller call is sending.
    if (channel) channel->send("D " + escapeControlBytesInStrings(json));
}

tresult PLUGIN_API WebViewPlugView::checkSizeConstraint(ViewRect* newRect) {
    if (newRect == nullptr) return kInvalidArgument;
    clampEditorRect(*newRect);
    return kResultOk;
}

tresult PLUGIN_API WebViewPlugView::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kResultFalse;
    clampEditorRect(*newSize);
    const tresult result = CPluginView::onSize(newSize);
    if (channel) {
        channel->send("S " + std::to_string(newSize->getWidth()) + " " + std::to_string(newSize->getHeight()));
    }
    return result;
}

IPlugView* createWebViewEditor(VeltoController& controller, const std::string& uiRootOverride) {
    const std::string root = uiRootOverride.empty() ? pluginUiRoot() : uiRootOverride;
    if (!root.empty()) {
        try {
            return new WebViewPlugView(controller, root);
        } catch (const std::exception&) {
            // No memory for a view: the host shows none.
        }
    }
    std::fprintf(stderr, "velto-plugin-shell: no UI bundle found; editor disabled\n");
    controller.onEditorError("no ui bundle in plugin");
    return nullptr;
}

}  // namespace velto
