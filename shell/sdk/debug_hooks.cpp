// In development builds the SDK answers a failed assertion by raising a debugger
// trap, and on Linux it assumes a debugger is always attached, so any SDK
// assertion would kill the host process. This reports the assertion on standard
// error instead and breaks only when a debugger really is attached.
#include "base/source/fdebug.h"

#if DEVELOPMENT

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool debuggerAttached() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

bool reportAssertion(const char* message) {
    std::fprintf(stderr, "velto-plugin-shell: SDK assertion: %s", message);
    return debuggerAttached();
}

const bool installed = [] {
    gAssertionHandler = reportAssertion;
    return true;
}();

}  // namespace

#endif

// Referenced from the link line so that the hook above is part of every binary
// that links the SDK, although no code calls into this file.
extern "C" const int velto_sdk_debug_hooks = 0;
