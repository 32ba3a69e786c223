#include "editor/helper_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace velto {
namespace {

constexpr int kHelperChannelFd = 3;
constexpr int kSendBufferBytes = 1 << 20;

std::mutex pendingMutex;
std::vector<pid_t> pendingHelpers;

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeHelper(int channel, const char* program, char* const* argv) {
    if (channel != kHelperChannelFd) {
        dup2(channel, kHelperChannelFd);
    } else {
        fcntl(kHelperChannelFd, F_SETFD, 0);
    }
    syscall(SYS_close_range, kHelperChannelFd + 1, UINT_MAX, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    execv(program, argv);
    _exit(127);
}

}  // namespace

HelperLaunch launchHelper(const std::string& program, const std::vector<std::string>& arguments) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);

    std::vector<std::string> owned;
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) becomeHelper(pair[1], program.c_str(), argv.data());
    close(pair[1]);
    if (pid < 0) {
        close(pair[0]);
        return {};
    }
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    return {pid, pair[0]};
}

void releaseHelper(pid_t pid) {
    if (pid > 0) {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingHelpers.push_back(pid);
    }
    reapEndedHelpers();
}

void reapEndedHelpers() {
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::erase_if(pendingHelpers, [](pid_t pid) {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        // Ended, or no longer ours to wait for (a host that reaps children itself).
        return result == pid || result < 0;
    });
}

std::string imageFolderOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace velto
