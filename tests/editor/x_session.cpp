#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace velto::test {
namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

bool hasReadyProperty(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_VELTO_PAGE_READY", True);
    if (property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type != None && count > 0;
}

}  // namespace

XvfbServer::XvfbServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1200x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    std::size_t got = 0;
    while (got + 1 < sizeof number) {
        const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (number[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got == 0) return;
    display = ":" + std::to_string(std::atoi(number));
    setenv("DISPLAY", display.c_str(), 1);
    XSetErrorHandler(ignoreXErrors);
}

XvfbServer::~XvfbServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

HostWindow::HostWindow(Display* d, int x, int y, int width, int height) : display(d) {
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
}

HostWindow::~HostWindow() { destroy(); }

void HostWindow::resize(int width, int height) {
    XResizeWindow(display, window, width, height);
    XSync(display, False);
}

void HostWindow::destroy() {
    if (window == 0) return;
    XDestroyWindow(display, window);
    XSync(display, False);
    window = 0;
}

bool HostWindow::pageReady() const {
    if (window == 0) return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
    bool ready = false;
    for (unsigned i = 0; i < count && !ready; ++i) ready = hasReadyProperty(display, children[i]);
    if (children != nullptr) XFree(children);
    return ready;
}

std::vector<unsigned> HostWindow::capture(int& width, int& height) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
    std::vector<unsigned> pixels;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

PixelSummary summarise(const std::vector<unsigned>& pixels) {
    PixelSummary summary;
    if (pixels.empty()) return summary;
    std::set<unsigned> colours;
    std::size_t covered = 0;
    for (unsigned p : pixels) {
        if (p != 0) ++covered;
        if (colours.size() < 4096) colours.insert(p);
        if (((p >> 16) & 0xFF) > 0xC8 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xB0) summary.hasLight = true;
    }
    summary.covered = static_cast<double>(covered) / static_cast<double>(pixels.size());
    summary.colours = colours.size();
    return summary;
}

std::vector<pid_t> childrenNamed(const std::string& name, pid_t parentPid) {
    const pid_t wanted = parentPid > 0 ? parentPid : getpid();
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == wanted && (name.empty() || comm == name.substr(0, 15)) && state != 'Z') found.push_back(pid);
    }
    closedir(proc);
    return found;
}

ProcessCost costOfTree(pid_t root) {
    ProcessCost cost;
    std::ifstream stat("/proc/" + std::to_string(root) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long user = 0;
        unsigned long long system = 0;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14) user = std::stoull(field);
            if (index == 15) system = std::stoull(field);
        }
        cost.cpuSeconds = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream rollup("/proc/" + std::to_string(root) + "/smaps_rollup");
    while (std::getline(rollup, line)) {
        if (line.rfind("Pss:", 0) == 0) cost.memoryMiB = std::atof(line.c_str() + 4) / 1024.0;
    }
    for (pid_t child : childrenNamed("", root)) {
        const ProcessCost inner = costOfTree(child);
        cost.cpuSeconds += inner.cpuSeconds;
        cost.memoryMiB += inner.memoryMiB;
    }
    return cost;
}

}  // namespace velto::test
