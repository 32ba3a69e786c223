#include "editor/helper_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velto {

HelperChannel::~HelperChannel() {
    if (fd >= 0) close(fd);
}

bool HelperChannel::send(std::string_view line) {
    if (closed) return false;
    outbox.append(line);
    outbox += '\n';
    return flush();
}

bool HelperChannel::flush() {
    while (!closed && !outbox.empty()) {
        // MSG_NOSIGNAL: a helper that died must not take the host down with SIGPIPE.
        const ssize_t written = ::send(fd, outbox.data(), outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            outbox.erase(0, static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;  // the rest goes with a later flush
        } else {
            closed = true;
        }
    }
    return !closed;
}

bool HelperChannel::receive(const std::function<void(std::string_view line)>& handler) {
    char buffer[16384];
    while (!closed) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            splitter.feed(buffer, static_cast<std::size_t>(got), handler);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            closed = true;
        }
    }
    return false;
}

}  // namespace velto
