// CPU seconds spent by the calling thread. Paired benchmarks time their turns
// with it: on a machine shared with other work, wall time also counts the
// moments the thread was not running at all.
#pragma once

#include <time.h>

namespace velto::bench {

inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace velto::bench
