// The plug-in's end of the socket pair to the editor helper: one text line per
// message, written without blocking the host. Lines towards the helper:
//   D <json>   deliver a JSON value to the page
//   S <w> <h>  the view's new size
//   C          show the folder chooser
//   Q          quit
// and back from it:
//   M <json>   a message the page posted
//   K <json>   the folder chooser's answer, a message for the page
//   P          the page drew its first frames
//   L <text>   a line for the log
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velto {

// The helper finds its end of the socket pair at this descriptor.
inline constexpr int kHelperChannelFd = 3;

// Splits a byte stream into lines; a line is handed out without its "\n".
class LineSplitter {
public:
    template <typename Handler>
    void feed(const char* bytes, std::size_t count, Handler&& handler) {
        pending.append(bytes, count);
        std::size_t start = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
            handler(std::string_view(pending).substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
    }

private:
    std::string pending;
};

class HelperChannel {
public:
    explicit HelperChannel(int fd) : fd(fd) {}
    ~HelperChannel();
    HelperChannel(const HelperChannel&) = delete;
    HelperChannel& operator=(const HelperChannel&) = delete;

    // Queues `line` (a newline is added) and writes what the socket takes now.
    // False once the helper is gone.
    bool send(std::string_view line);
    // Writes what is still queued; false once the helper is gone.
    bool flush();
    // Reads what arrived and hands out each complete line. False at end of
    // file or on an error: the helper is gone.
    bool receive(const std::function<void(std::string_view line)>& handler);

private:
    int fd;
    std::string outbox;
    LineSplitter splitter;
    bool closed = false;
};

}  // namespace velto
