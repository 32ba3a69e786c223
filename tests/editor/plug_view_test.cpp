// The plug view and the page's controller side in process: what is refused
// before any helper starts, and the page's subscription.
#include <gtest/gtest.h>

#include <string>

#include "controller/editor_factory.h"
#include "controller_test_host.h"
#include "editor/editor_view_factory.h"
#include "editor/web_view_plug_view.h"

namespace velto::test {
namespace {

using namespace Steinberg;

void say(VeltoController& controller, const std::string& json) {
    // The raw JSON goes in as the page would send it over the bridge.
    controller.handleBridgeMessage(json.data(), json.size());
}

TEST(PageSubscription, RateIsCappedOnlyAboveAndClosingTheEditorEndsIt) {
    ControllerRig rig;
    VeltoController& controller = *rig.controller;
    // A rate of 120 Hz is lowered to 30, and the two named feeds become the bits 1 and 64.
    say(controller, R"({"type":"velto.diag.subscribe","feeds":["host","lifecycle"],"hz":120})");
    EXPECT_EQ(controller.subscribedFeedHz(), 30.0);
    EXPECT_EQ(controller.subscribedFeedBits(), 1u | 64u);
    // Only the top of the rate is capped: -5 is stored as it is.
    say(controller, R"({"type":"velto.diag.subscribe","feeds":["host"],"hz":-5})");
    EXPECT_EQ(controller.subscribedFeedHz(), -5.0);
    // Closing the editor clears both the rate and the feed bits, and it posts an editorClosed
    // event.
    controller.onEditorClosed();
    EXPECT_EQ(controller.subscribedFeedHz(), 0.0);
    EXPECT_EQ(controller.subscribedFeedBits(), 0u);
    EXPECT_NE(lastEventText(controller).find("\"kind\":\"editorClosed\""), std::string::npos);
}

TEST(EditorView, WithoutAFactoryOrAUiFolderThereIsNoEditor) {
    ControllerRig rig;
    VeltoController& controller = *rig.controller;
    // With no factory set, no editor is made. The factory is reset to null at the end so later
    // tests in this binary start without one.
    setEditorViewFactory(nullptr);
    EXPECT_EQ(controller.createView(Vst::ViewType::kEditor), nullptr);
    setEditorViewFactory(&createEditorView);
    // Only the editor view type is answered; any other type gives null.
    EXPECT_EQ(controller.createView("other"), nullptr);
    // This test binary carries no UI folder beside it.
    EXPECT_EQ(controller.createView(Vst::ViewType::kEditor), nullptr);
    EXPECT_NE(lastEventText(controller).find("\"reason\":\"no ui bundle in plugin\""), std::string::npos);
    setEditorViewFactory(nullptr);
}

TEST(EditorView, RefusesWhatItCannotShowBeforeStartingAnything) {
    // The rig's host has no run loop, so attached must fail before any helper starts, and no timer
    // is left registered.
    ControllerRig rig;  // a host without a run loop
    VeltoController& controller = *rig.controller;
    IPtr<IPlugView> view = owned(createWebViewEditor(controller, "/nonexistent/ui"));
    ASSERT_TRUE(view);

    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultTrue);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 760);
    EXPECT_EQ(size.getHeight(), 620);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
    // A null size gives kResultFalse from onSize but kInvalidArgument from checkSizeConstraint.
    EXPECT_EQ(view->onSize(nullptr), kResultFalse);

    int window = 0;
    EXPECT_EQ(view->attached(&window, "NSView"), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    // A real parent with the right type is still refused, here because there is no run loop, and
    // that reason goes out as an event.
    EXPECT_EQ(view->attached(&window, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_NE(lastEventText(controller).find("\"reason\":\"no run loop\""), std::string::npos);
    EXPECT_TRUE(rig.host.runLoop.timers.empty());
    // removed after a refused attach still returns kResultOk.
    EXPECT_EQ(view->removed(), kResultOk);
}

}  // namespace
}  // namespace velto::test
