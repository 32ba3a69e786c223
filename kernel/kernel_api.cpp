#include "kernel_api.h"

namespace velto {

const KernelApi& staticKernelApi() {
    static const KernelApi api{
        VELTO_KERNEL_FN(runtime_init), VELTO_KERNEL_FN(set_panic_sink), VELTO_KERNEL_FN(collect),
        VELTO_KERNEL_FN(abi_version),  VELTO_KERNEL_FN(create),         VELTO_KERNEL_FN(input_view),
        VELTO_KERNEL_FN(output_view),  VELTO_KERNEL_FN(push_event),     VELTO_KERNEL_FN(process),
        VELTO_KERNEL_FN(reset),        VELTO_KERNEL_FN(destroy),
    };
    return api;
}

}  // namespace velto
