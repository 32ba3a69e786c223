// The floating-point mode the kernel renders in. A held note's upper partials
// fall below the normal float range within about two seconds, and subnormal
// arithmetic is tens of times slower on x86, so rendering flushes them to zero.
// The mode is also fixed to round-to-nearest with every exception masked, so
// the samples never depend on a host's floating-point settings. The caller's
// mode (including its status flags) is restored on the way out.
#pragma once

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#define VELTO_KERNEL_HAS_MXCSR 1
#endif

namespace velto::kernel {

#if defined(VELTO_KERNEL_HAS_MXCSR)
inline constexpr unsigned MXCSR_ALL_EXCEPTIONS_MASKED = 0x1F80;
inline constexpr unsigned MXCSR_FLUSH_TO_ZERO = 0x8000;
inline constexpr unsigned MXCSR_DENORMALS_ARE_ZERO = 0x0040;
inline constexpr unsigned KERNEL_RENDER_MXCSR =
    MXCSR_ALL_EXCEPTIONS_MASKED | MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO;

class RenderFloatingPointMode {
public:
    RenderFloatingPointMode() : saved_(_mm_getcsr()) { _mm_setcsr(KERNEL_RENDER_MXCSR); }
    ~RenderFloatingPointMode() { _mm_setcsr(saved_); }
    RenderFloatingPointMode(const RenderFloatingPointMode&) = delete;
    RenderFloatingPointMode& operator=(const RenderFloatingPointMode&) = delete;

private:
    unsigned saved_;
};
#else
class RenderFloatingPointMode {};
#endif

}  // namespace velto::kernel
