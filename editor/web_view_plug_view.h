// The plug-in's editor: a web page drawn by a helper program of ours inside
// the host's window. The host gives an X11 window; the helper puts a GtkPlug
// with the web view on it, and the two talk in text lines over a socket pair
// that the host's run loop watches. The plug-in itself never loads GTK or
// WebKit, so nothing of them can hurt the host.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "controller/cadence_clock.h"
#include "controller/velto_controller.h"
#include "public.sdk/source/common/pluginview.h"

namespace velto {

class HelperChannel;
class ChannelWatch;

// The size rules: width 480 to 1400, height 360 to 1100; left and top stay.
void clampEditorRect(Steinberg::ViewRect& rect);

class WebViewPlugView : public Steinberg::CPluginView {
public:
    WebViewPlugView(VeltoController& controller, std::string uiRoot);
    ~WebViewPlugView() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultTrue; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // Called by the run loop.
    void onChannelReadable();
    void onCadenceTick();

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> findRunLoop() const;
    bool startHelper(void* parent);
    void handleHelperLine(std::string_view line);
    void deliverToPage(const std::string& json);
    // Stops the timer, the watch and the channel, and lets the helper go.
    void closeHelper();
    void onHelperLost(const char* reason);

    Steinberg::IPtr<VeltoController> controller;
    std::string uiRoot;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    Steinberg::IPtr<ChannelWatch> watch;
    std::unique_ptr<HelperChannel> channel;
    pid_t helperPid = -1;
    VeltoCadenceClock* cadenceTimer = nullptr;
    bool open = false;  // between a successful attached and removed
    std::chrono::steady_clock::time_point attachedAt;
};

// The view for `controller`, or null (with an editor error) when the bundle
// has no UI folder. An empty override means the folder beside the binary.
Steinberg::IPlugView* createWebViewEditor(VeltoController& controller, const std::string& uiRootOverride = {});

}  // namespace velto
