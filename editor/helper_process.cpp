#include "editor/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "editor/helper_channel.h"

namespace velto {
namespace {

constexpr int kSendBufferBytes = 1 << 20;

std::mutex pendingMutex;
std::vector<pid_t> pendingHelpers;

// The child gets the socket as descriptor 3 and nothing else of the host's:
// every other descriptor closed, no signal blocked, every signal at its default.
// posix_spawn does it without copying the host's address space, which a large
// host would pay for on every attach.
bool prepareSpawn(int channel, posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes) {
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    const bool ready = posix_spawn_file_actions_adddup2(&actions, channel, kHelperChannelFd) == 0 &&
                       posix_spawn_file_actions_addclosefrom_np(&actions, kHelperChannelFd + 1) == 0 &&
                       posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                       posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                       posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    if (!ready) {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    return ready;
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

    // The child's end is duplicated above descriptor 3 first, so that placing
    // it at 3 is a real duplication, which clears close-on-exec.
    const int channel = fcntl(pair[1], F_DUPFD_CLOEXEC, kHelperChannelFd + 1);
    close(pair[1]);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    pid_t pid = -1;
    if (channel >= 0 && prepareSpawn(channel, actions, attributes)) {
        if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    if (channel >= 0) close(channel);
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

}  // namespace velto
