// Starting and ending the editor helper program. The helper runs GTK and
// WebKit in a process of its own, so nothing of them lives in the host.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velto {

struct HelperLaunch {
    pid_t pid = -1;
    int fd = -1;  // the plug-in's end of the socket pair, non-blocking
};

// Starts `program` with `arguments` and the other end of a fresh socket pair as
// descriptor 3, every other descriptor closed and default signal handling. A
// pid of -1 when it cannot start.
HelperLaunch launchHelper(const std::string& program, const std::vector<std::string>& arguments);

// Lets the helper go without waiting for it: reaped now if it already ended,
// else on a later call of this function or of reapEndedHelpers.
void releaseHelper(pid_t pid);
void reapEndedHelpers();

}  // namespace velto
