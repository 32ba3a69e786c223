/* The kernel module's C entry interface.
 *
 * Every entry point carries the module prefix: the module identifier with dots
 * turned into underscores, a 12-hex-digit hash of the kernel's sources and an
 * underscore (for example com_veltomusic_voradez_0123456789ab_create). The build
 * generates kernel_prefix.h, which defines VELTO_KERNEL_PREFIX, so a kernel
 * whose sources changed can never be mistaken for an older one at link or load
 * time.
 */
#ifndef VELTO_KERNEL_MODULE_H
#define VELTO_KERNEL_MODULE_H

#include <stddef.h>
#include <stdint.h>

#include "kernel_prefix.h"

#define VELTO_KERNEL_CAT2(a, b) a##b
#define VELTO_KERNEL_CAT(a, b) VELTO_KERNEL_CAT2(a, b)
#define VELTO_KERNEL_FN(name) VELTO_KERNEL_CAT(VELTO_KERNEL_PREFIX, name)
#define VELTO_KERNEL_STR2(x) #x
#define VELTO_KERNEL_STR(x) VELTO_KERNEL_STR2(x)
/* The exported symbol name of one entry point, as text (for dlsym). */
#define VELTO_KERNEL_SYMBOL(name) VELTO_KERNEL_STR(VELTO_KERNEL_FN(name))

#if defined(VELTO_KERNEL_SHARED_BUILD)
#define VELTO_KERNEL_API __attribute__((visibility("default")))
#else
#define VELTO_KERNEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Constants of the entry interface (plain integer macros, so they compare
 * cleanly with the 64-bit float results of the entry points). */
#define VELTO_KERNEL_ABI_VERSION 2
#define VELTO_KERNEL_MAX_INSTANCES 32
#define VELTO_KERNEL_MAX_FRAMES 128
#define VELTO_KERNEL_OUT_CHANNELS 2
#define VELTO_KERNEL_MAX_EVENTS 64
#define VELTO_KERNEL_PARAMETER_COUNT 10
#define VELTO_KERNEL_OUTPUT_REGION (VELTO_KERNEL_OUT_CHANNELS * VELTO_KERNEL_MAX_FRAMES)

/* Event kinds of push_event. */
#define VELTO_KERNEL_EVENT_PARAMETER 1
#define VELTO_KERNEL_EVENT_NOTE_ON 2
#define VELTO_KERNEL_EVENT_NOTE_OFF 3
#define VELTO_KERNEL_EVENT_CONTROL_CHANGE 4

/* Status codes of push_event, process, reset and destroy. */
#define VELTO_KERNEL_STATUS_OK 0
/* the handle resolves to no live instance, or a frame or frame count exceeds the
 * instance's maximum block size */
#define VELTO_KERNEL_STATUS_NO_INSTANCE 1
/* the event is malformed for its kind, or a processor operation failed */
#define VELTO_KERNEL_STATUS_MALFORMED 2
/* the value is not finite, or the queue already holds 64 events */
#define VELTO_KERNEL_STATUS_REFUSED 3
/* the event's frame is earlier than the frame of the event queued before it */
#define VELTO_KERNEL_STATUS_OUT_OF_ORDER 4

/* Receives the one-line message of an internal fault. The kernel never returns to
 * its caller after calling it. */
typedef int32_t (*velto_kernel_panic_sink)(void* context, const uint8_t* message, size_t length, uint64_t location);

VELTO_KERNEL_API int32_t VELTO_KERNEL_FN(runtime_init)(void);
VELTO_KERNEL_API void VELTO_KERNEL_FN(set_panic_sink)(velto_kernel_panic_sink sink, void* context);
VELTO_KERNEL_API void VELTO_KERNEL_FN(collect)(void);
VELTO_KERNEL_API double VELTO_KERNEL_FN(abi_version)(void);
VELTO_KERNEL_API double VELTO_KERNEL_FN(create)(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels,
                                                double sampleRate);
VELTO_KERNEL_API void VELTO_KERNEL_FN(input_view)(uint32_t handle, float** data, size_t* count);
VELTO_KERNEL_API void VELTO_KERNEL_FN(output_view)(uint32_t handle, float** data, size_t* count);
VELTO_KERNEL_API double VELTO_KERNEL_FN(push_event)(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a,
                                                    double value);
VELTO_KERNEL_API double VELTO_KERNEL_FN(process)(uint32_t handle, uint32_t frames);
VELTO_KERNEL_API double VELTO_KERNEL_FN(reset)(uint32_t handle);
VELTO_KERNEL_API double VELTO_KERNEL_FN(destroy)(uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif
