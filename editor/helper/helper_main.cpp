// The editor helper: a GTK window plugged into the host's X11 window, holding
// the web view that shows the page. It speaks to the plug-in over descriptor 3
// in text lines (editor/helper_channel.h) and ends when told to, when the
// plug-in's end closes, or when the host's window goes away.
//
//   voradez-editor --parent <window id> --root <ui folder> --address <url>
//                  --size <width> <height>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/helper/page_window.h"

namespace {

struct Options {
    unsigned long parent = 0;
    std::string root;
    std::string address;
    int width = 760;
    int height = 620;
};

bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--parent" && hasValue) {
            options.parent = std::strtoul(argv[++i], nullptr, 10);
        } else if (name == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (name == "--address" && hasValue) {
            options.address = argv[++i];
        } else if (name == "--size" && i + 2 < argc) {
            options.width = std::atoi(argv[++i]);
            options.height = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return options.parent != 0 && !options.root.empty() && !options.address.empty();
}

}  // namespace

// In sanitizer builds: fontconfig and JavaScriptCore keep process-wide caches
// until exit, which a leak check of the helper would otherwise report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "voradez-editor: usage: --parent <id> --root <dir> --address <url> --size <w> <h>\n");
        return 2;
    }
    // Only X11 can embed into the host's window.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "voradez-editor: no X11 display\n");
        return 1;
    }
    velto::PageWindow window(velto::kHelperChannelFd, options.root);
    if (!window.open(options.parent, options.address, options.width, options.height)) return 1;
    gtk_main();
    return 0;
}
