// An X server of the test's own (Xvfb, started with -noreset so connections
// never fail while it resets) and a host window on it for the editor.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace velto::test {

class XvfbServer {
public:
    // Starts Xvfb and points DISPLAY at it; `ok()` tells whether it runs.
    XvfbServer();
    ~XvfbServer();
    bool ok() const { return pid > 0 && !display.empty(); }
    const std::string& name() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};

// A top-level window as a host makes one for a plug-in's view.
class HostWindow {
public:
    HostWindow(Display* display, int x, int y, int width, int height);
    ~HostWindow();
    Window id() const { return window; }
    void resize(int width, int height);
    // Destroys the window now, as a host closing its editor window early does.
    void destroy();

    // True once the page inside has told its window it drew itself.
    bool pageReady() const;
    // The window's pixels, 0xRRGGBB each, row by row.
    std::vector<unsigned> capture(int& width, int& height) const;

private:
    Display* display;
    Window window = 0;
};

// Share of pixels that are not the window's black background, and how many
// distinct colours there are.
struct PixelSummary {
    double covered = 0.0;
    std::size_t colours = 0;
    bool hasLight = false;  // something near white, as the tines are
};
PixelSummary summarise(const std::vector<unsigned>& pixels);

// The pids of `parent`'s children running `name` (any name when empty).
std::vector<pid_t> childrenNamed(const std::string& name, pid_t parent = 0);

// CPU time used so far and proportional memory now, of a process and all its
// descendants (the helper with its web and network processes).
struct ProcessCost {
    double cpuSeconds = 0.0;
    double memoryMiB = 0.0;
};
ProcessCost costOfTree(pid_t root);

}  // namespace velto::test
