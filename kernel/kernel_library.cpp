// Loads the shared kernel library and resolves its prefixed entry points.
#include <dlfcn.h>

#include "kernel_api.h"

namespace velto {
namespace {

template <typename Fn>
bool resolve(void* handle, const char* symbol, Fn& out, std::string& error) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!out) error = std::string("kernel library lacks ") + symbol;
    return out != nullptr;
}

bool resolveAll(void* handle, KernelApi& api, std::string& error) {
    return resolve(handle, VELTO_KERNEL_SYMBOL(runtime_init), api.runtimeInit, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(set_panic_sink), api.setPanicSink, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(collect), api.collect, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(abi_version), api.abiVersion, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(create), api.create, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(input_view), api.inputView, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(output_view), api.outputView, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(push_event), api.pushEvent, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(process), api.process, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(reset), api.reset, error) &&
           resolve(handle, VELTO_KERNEL_SYMBOL(destroy), api.destroy, error);
}

}  // namespace

std::unique_ptr<KernelLibrary> KernelLibrary::open(const std::string& path, std::string& error) {
    // RTLD_LOCAL keeps the library's entry points out of the global namespace,
    // where they would collide with a statically linked kernel of the same build.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = "cannot load kernel library " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    std::unique_ptr<KernelLibrary> library(new KernelLibrary(handle));
    if (!resolveAll(handle, library->api_, error)) return nullptr;
    return library;
}

KernelLibrary::~KernelLibrary() { dlclose(handle_); }

}  // namespace velto
