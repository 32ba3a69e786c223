// The kernel's eleven entry points as one table of function pointers, so a
// client can run against the statically linked kernel, against the shared
// library loaded at run time, or against a table with a replaced entry in tests.
#pragma once

#include <memory>
#include <string>

#include "kernel_module.h"

namespace velto {

struct KernelApi {
    decltype(&VELTO_KERNEL_FN(runtime_init)) runtimeInit = nullptr;
    decltype(&VELTO_KERNEL_FN(set_panic_sink)) setPanicSink = nullptr;
    decltype(&VELTO_KERNEL_FN(collect)) collect = nullptr;
    decltype(&VELTO_KERNEL_FN(abi_version)) abiVersion = nullptr;
    decltype(&VELTO_KERNEL_FN(create)) create = nullptr;
    decltype(&VELTO_KERNEL_FN(input_view)) inputView = nullptr;
    decltype(&VELTO_KERNEL_FN(output_view)) outputView = nullptr;
    decltype(&VELTO_KERNEL_FN(push_event)) pushEvent = nullptr;
    decltype(&VELTO_KERNEL_FN(process)) process = nullptr;
    decltype(&VELTO_KERNEL_FN(reset)) reset = nullptr;
    decltype(&VELTO_KERNEL_FN(destroy)) destroy = nullptr;
};

// The entry points of the kernel linked into this program.
const KernelApi& staticKernelApi();

// The shared kernel library (libvoradez_kernel.so) loaded with dlopen. Its
// symbols carry the build hash, so a library built from other sources fails to
// load instead of being mistaken for this one.
class KernelLibrary {
public:
    // Returns null and describes the failure in `error` when the library cannot be
    // opened or lacks an entry point.
    static std::unique_ptr<KernelLibrary> open(const std::string& path, std::string& error);

    ~KernelLibrary();
    KernelLibrary(const KernelLibrary&) = delete;
    KernelLibrary& operator=(const KernelLibrary&) = delete;

    const KernelApi& api() const { return api_; }

private:
    explicit KernelLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    KernelApi api_;
};

}  // namespace velto
