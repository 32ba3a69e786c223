// The real editor in the test host: the helper's page inside a host window on
// an X server of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "tools/host/plugin.h"
#include "x_session.h"

namespace velto::test {
namespace {

using namespace Steinberg;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// This 30-second limit bounds the wait for the page to report ready, both in waitReady and in the
// wait for two editors at once.
constexpr milliseconds kOpenLimit{30000};

// With VELTO_EDITOR_SCREENSHOTS naming a folder, every checked window is kept
// there as a PPM image for a person to look at.
void keepScreenshot(const std::vector<unsigned>& pixels, int width, int height) {
    const char* folder = std::getenv("VELTO_EDITOR_SCREENSHOTS");
    if (folder == nullptr || pixels.empty()) return;
    // The count is static, so it runs on across every test in the run, and each image name gets a
    // number no earlier capture used.
    static int count = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = std::string(folder) + "/" + test->name() + "-" + std::to_string(++count) + ".ppm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (unsigned p : pixels) {
        // Each pixel holds red in bits 16..23, green in bits 8..15 and blue in bits 0..7. Casting
        // to unsigned char keeps the low eight bits, so 0x00FF8000 is written as 255, 128, 0.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

double millisecondsSince(Clock::time_point start) {
    // A double duration keeps fractions of a millisecond, which the sub-millisecond onSize figures
    // need.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The host's frame around the view: it resizes as asked and lends the run loop.
class PlugFrame final : public IPlugFrame {
public:
    explicit PlugFrame(host::RunLoop& loop) : loop(loop) {}
    // The requested size goes straight to the view's onSize, so the view's own clamp decides the
    // result. A null view or null size gives kInvalidArgument.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        return view != nullptr && newSize != nullptr ? view->onSize(newSize) : kInvalidArgument;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // When the view asks the frame for the Linux run loop, the frame forwards the query to the
        // plug-in's host run loop. Apart from that, the frame answers only for FUnknown and
        // IPlugFrame.
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) return loop.queryInterface(iid, obj);
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        *obj = nullptr;
        return kNoInterface;
    }
    // The constant counts mean reference counting does nothing here: EditorInstance owns the frame
    // through unique_ptr, and the frame must outlive the view that holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    host::RunLoop& loop;
};

// One plug-in instance with its editor in a host window.
struct EditorInstance {
    // The destructor's close() runs before these members are destroyed, so the view is removed and
    // released while the window, frame and plug-in still exist.
    std::unique_ptr<host::Plugin> plugin;
    std::unique_ptr<PlugFrame> frame;
    std::unique_ptr<HostWindow> window;
    IPlugView* view = nullptr;
    double attachMs = 0.0;

    // Each call makes a new host window, and assigning it to the unique_ptr destroys any earlier
    // window. attachMs times only the attached call.
    tresult open(Display* display, int x = 0, int width = 760, int height = 620) {
        window = std::make_unique<HostWindow>(display, x, 0, width, height);
        view = plugin->controller()->createView(Vst::ViewType::kEditor);
        if (view == nullptr) return kResultFalse;
        view->setFrame(frame.get());
        // As hosts do: the view learns the window's size before it is attached.
        ViewRect size(0, 0, width, height);
        view->onSize(&size);
        const auto start = Clock::now();
        // The X window id itself is passed as the pointer value, which is the form the X11 embed
        // platform type uses for its parent.
        const tresult result = view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->id())),
                                              kPlatformTypeX11EmbedWindowID);
        attachMs = millisecondsSince(start);
        return result;
    }
    bool waitReady(milliseconds limit = kOpenLimit) {
        // The plug-in's own run loop is pumped until the window sees the page ready or the limit
        // passes, and the result is false on timeout.
        return plugin->runLoop().runUntil([&] { return window->pageReady(); }, limit);
    }
    double close() {
        // Once view is null a call returns 0 at once, so the destructor's call after an explicit
        // close has nothing left to do.
        if (view == nullptr) return 0.0;
        const auto start = Clock::now();
        view->removed();
        const double removedMs = millisecondsSince(start);
        view->release();
        view = nullptr;
        return removedMs;
    }
    ~EditorInstance() { close(); }
};

class EditorWindowTest : public ::testing::Test {
protected:
    // One X server and one display serve the whole suite. If the server fails, display stays null
    // and SetUp fails every test with its message.
    static void SetUpTestSuite() {
        // No accessibility bus on the test's X server: the helper would wait for one.
        setenv("NO_AT_BRIDGE", "1", 1);
        xvfb = new XvfbServer;
        if (xvfb->ok()) display = XOpenDisplay(xvfb->name().c_str());
    }
    static void TearDownTestSuite() {
        if (display != nullptr) XCloseDisplay(display);
        display = nullptr;
        delete xvfb;
        xvfb = nullptr;
    }
    void SetUp() override { ASSERT_NE(display, nullptr) << "Xvfb did not start"; }

    std::unique_ptr<EditorInstance> load(const std::string& hostName = "Velto Test Host") {
        auto instance = std::make_unique<EditorInstance>();
        std::string error;
        host::LoadOptions options;
        options.hostName = hostName;
        instance->plugin = host::Plugin::load(VELTO_VORADEZ_BUNDLE, error, options);
        EXPECT_TRUE(instance->plugin) << error;
        // The frame is made only when the plug-in loaded, because it borrows that plug-in's run
        // loop. A load failure is recorded here, and each test then asserts on plugin.
        if (instance->plugin) instance->frame = std::make_unique<PlugFrame>(instance->plugin->runLoop());
        return instance;
    }

    // Waits up to a few seconds for the window to show the whole page (a
    // resize takes the helper and the web process a few frames), then checks.
    static void expectPageDrawn(EditorInstance& editor) {
        std::vector<unsigned> pixels;
        int width = 0;
        int height = 0;
        PixelSummary summary;
        // lastLook starts 100 ms in the past so the first check captures at once. After that,
        // captures come at most every 100 ms while the run loop keeps pumping.
        auto lastLook = Clock::now() - milliseconds(100);
        const auto drawn = [&] {
            if (Clock::now() - lastLook < milliseconds(100)) return false;
            lastLook = Clock::now();
            pixels = editor.window->capture(width, height);
            summary = summarise(pixels);
            // The page counts as drawn when more than 95% of the window is covered, more than 20
            // colours appear and a light area is present. After a timeout, the expectations below
            // report on the last capture taken.
            return summary.covered > 0.95 && summary.colours > 20 && summary.hasLight;
        };
        editor.plugin->runLoop().runUntil(drawn, milliseconds(5000));
        keepScreenshot(pixels, width, height);
        EXPECT_GT(summary.covered, 0.95) << "the page does not fill the window";
        EXPECT_GT(summary.colours, 20u) << "the window holds no drawing";
        EXPECT_TRUE(summary.hasLight) << "no tines drawn";
    }

    static XvfbServer* xvfb;
    static Display* display;
};

XvfbServer* EditorWindowTest::xvfb = nullptr;
Display* EditorWindowTest::display = nullptr;

TEST_F(EditorWindowTest, OpensDrawsResizesClosesAndReopens) {
    // The host name carries a line feed and a tab, so the hello delivery only reaches the page
    // intact if the escaping of control bytes works.
    auto editor = load("Velto\nTest\tHost");
    ASSERT_TRUE(editor->plugin);
    std::string error;
    ASSERT_TRUE(editor->plugin->configure(48000.0, 256, error)) << error;
    EXPECT_EQ(editor->view, nullptr);
    ASSERT_EQ(editor->open(display), kResultTrue);
    EXPECT_EQ(editor->view->isPlatformTypeSupported("NSView"), kResultFalse);
    // With the view already attached, a second attach with a null parent is refused.
    EXPECT_EQ(editor->view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    const auto opened = Clock::now();
    // The hello carries the host name with a line feed and a tab: the page
    // only draws if that delivery arrived intact.
    ASSERT_TRUE(editor->waitReady());
    std::printf("[ figures ] attached blocked %.1f ms; first paint %.0f ms after attach (cold)\n", editor->attachMs,
                millisecondsSince(opened) + editor->attachMs);
    expectPageDrawn(*editor);

    // Twenty resizes while the page lives; the last one beyond both limits.
    std::vector<double> onSizeMs;
    ViewRect size;
    for (int step = 0; step < 20; ++step) {
        // Steps 0..18 grow from 500x400 by 40x30 each, up to 1220x940, all inside the limits. Step
        // 19 asks for 2000x300, which onSize rewrites to 1400x360: the width is cut to the maximum
        // and the height raised to the minimum.
        size = step < 19 ? ViewRect(0, 0, 500 + 40 * step, 400 + 30 * step) : ViewRect(0, 0, 2000, 300);
        const auto resizeStart = Clock::now();
        ASSERT_EQ(editor->view->onSize(&size), kResultTrue);
        onSizeMs.push_back(millisecondsSince(resizeStart));
        // Pumping between resizes lets the run loop carry the helper's traffic while the sizes
        // keep coming.
        editor->plugin->runLoop().pumpOnce(milliseconds(5));
    }
    // After sorting the 20 times, index 10 serves as the median and back() is the largest.
    std::sort(onSizeMs.begin(), onSizeMs.end());
    EXPECT_EQ(size.getWidth(), 1400);
    EXPECT_EQ(size.getHeight(), 360);
    // The host window is resized to the clamped size so the page can fill it completely.
    editor->window->resize(1400, 360);
    expectPageDrawn(*editor);
    const double removedMs = editor->close();
    std::printf("[ figures ] onSize blocked %.2f ms median, %.2f ms most; removed blocked %.2f ms\n",
                onSizeMs[onSizeMs.size() / 2], onSizeMs.back(), removedMs);
    // No handlers remain on the run loop after close, which shows that removed unregistered
    // everything attach had added.
    EXPECT_EQ(editor->plugin->runLoop().eventHandlerCount(), 0u);

    // Reopening on the same plug-in instance gives the warm figure, set against the cold first
    // open.
    ASSERT_EQ(editor->open(display), kResultTrue);
    const auto reopened = Clock::now();
    ASSERT_TRUE(editor->waitReady());
    std::printf("[ figures ] first paint %.0f ms after attach (warm)\n",
                millisecondsSince(reopened) + editor->attachMs);
    expectPageDrawn(*editor);
}

// An idle page must not keep a core busy: a constant animation or a timer
// gone wild shows here.
TEST_F(EditorWindowTest, AnIdleOpenEditorCostsLittle) {
    auto editor = load();
    ASSERT_TRUE(editor->plugin);
    ASSERT_EQ(editor->open(display), kResultTrue);
    ASSERT_TRUE(editor->waitReady());
    // A one-second settle keeps start-up work out of the measurement.
    editor->plugin->runLoop().runFor(milliseconds(1000));
    const auto helpers = childrenNamed("voradez-editor");
    ASSERT_EQ(helpers.size(), 1u);
    const ProcessCost before = costOfTree(helpers[0]);
    const auto start = Clock::now();
    editor->plugin->runLoop().runFor(milliseconds(3000));
    const ProcessCost after = costOfTree(helpers[0]);
    // The share is the helper tree's CPU seconds over the wall seconds that passed. For example,
    // 0.06 s of CPU over 3.0 s gives 0.02, which is 2% of one core and under the 3% limit.
    const double share = (after.cpuSeconds - before.cpuSeconds) / (millisecondsSince(start) / 1000.0);
    std::printf("[ figures ] idle editor: %.1f%% of a core, %.0f MiB (helper, web and network processes)\n",
                share * 100.0, after.memoryMiB);
    EXPECT_LT(share, 0.03);
}

TEST_F(EditorWindowTest, AKilledHelperIsAnEditorErrorAndTheNextOpenWorks) {
    auto editor = load();
    ASSERT_TRUE(editor->plugin);
    ASSERT_EQ(editor->open(display), kResultTrue);
    ASSERT_TRUE(editor->waitReady());
    const auto helpers = childrenNamed("voradez-editor");
    ASSERT_EQ(helpers.size(), 1u);
    // SIGKILL gives the helper no chance to say goodbye, so the view learns of the loss only from
    // the channel closing.
    kill(helpers[0], SIGKILL);
    // The channel's end of file reaches the view through the run loop.
    ASSERT_TRUE(editor->plugin->runLoop().runUntil([&] { return editor->plugin->runLoop().eventHandlerCount() == 0; },
                                                   milliseconds(5000)));
    editor->close();
    ASSERT_EQ(editor->open(display), kResultTrue);
    ASSERT_TRUE(editor->waitReady());
    expectPageDrawn(*editor);
}

TEST_F(EditorWindowTest, TheHostDestroyingItsWindowBeforeRemovedHurtsNothing) {
    auto editor = load();
    ASSERT_TRUE(editor->plugin);
    ASSERT_EQ(editor->open(display), kResultTrue);
    ASSERT_TRUE(editor->waitReady());
    // The window goes away before removed is called. The 300 ms run lets the resulting X events
    // reach the helper and the view.
    editor->window->destroy();
    editor->plugin->runLoop().runFor(milliseconds(300));
    editor->close();
    ASSERT_EQ(editor->open(display), kResultTrue);
    ASSERT_TRUE(editor->waitReady());
}

TEST_F(EditorWindowTest, TwoInstancesShowTwoEditorsAtOnce) {
    auto first = load();
    auto second = load();
    ASSERT_TRUE(first->plugin && second->plugin);
    ASSERT_EQ(first->open(display, 0, 600, 480), kResultTrue);
    ASSERT_EQ(second->open(display, 620, 800, 640), kResultTrue);
    // Each plug-in has its own run loop. Every time the first loop checks the predicate, the
    // predicate pumps the second loop for 5 ms, so one wait moves both editors forward.
    const bool bothReady = first->plugin->runLoop().runUntil(
        [&] {
            second->plugin->runLoop().pumpOnce(milliseconds(5));
            return first->window->pageReady() && second->window->pageReady();
        },
        kOpenLimit);
    ASSERT_TRUE(bothReady);
    expectPageDrawn(*first);
    expectPageDrawn(*second);
    // Two editors open at once mean two helper processes.
    EXPECT_EQ(childrenNamed("voradez-editor").size(), 2u);
}

}  // namespace
}  // namespace velto::test
