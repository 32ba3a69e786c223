#include "shell/module_entry.h"

#include "shell/sdk/module_init.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace velto {
namespace {

struct ModuleState {
    std::mutex mutex;
    int entryCount = 0;
    std::atomic<void*> handle{nullptr};
    char path[kModulePathCapacity] = {};
};

// The mutex serialises entries and exits only; module initialisers may ask for
// the handle and path while an entry holds it.
ModuleState& moduleState() {
    static ModuleState state;
    return state;
}

// The binary that holds this code, found from one of its own addresses; the
// host's handle need not say where it was loaded from.
void rememberModulePath(char (&path)[kModulePathCapacity]) {
    path[0] = '\0';
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleEntry), &info) == 0 || info.dli_fname == nullptr) return;
    const size_t length = std::strlen(info.dli_fname);
    if (length >= sizeof(path)) return;
    std::memcpy(path, info.dli_fname, length + 1);
}

}  // namespace

void* getPlatformModuleHandle() { return moduleState().handle.load(); }

const char* getPlatformModulePath() {
    // The text changes only on the first entry and the last exit, which a host
    // does not overlap with its use of the module.
    return moduleState().path;
}

}  // namespace velto

bool ModuleEntry(void* sharedLibraryHandle) {
    if (sharedLibraryHandle == nullptr) return true;
    velto::ModuleState& state = velto::moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (++state.entryCount > 1) return true;
    velto::rememberModulePath(state.path);
    state.handle = sharedLibraryHandle;
    return Steinberg::InitModule();
}

bool ModuleExit(void) {
    velto::ModuleState& state = velto::moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.entryCount == 0) return false;
    if (--state.entryCount > 0) return true;
    const bool result = Steinberg::DeinitModule();
    state.handle = nullptr;
    state.path[0] = '\0';
    return result;
}
