// A window link's socket whose owner takes no connection, as a sender meets
// a stopped copy's socket: the kernel queues the connections the owner has
// not accepted, and once that queue is full a connection waits (a
// non-blocking one fails with EAGAIN). The socket is a test listener that
// never accepts, or a real owner's, stopped with SIGSTOP.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tomel_test {

inline bool FillUnixAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

// A listener at `path` that never accepts (-1 when it cannot be made). The
// caller closes it; closing it also wakes a connection waiting for it.
inline int ListenWithoutAccepting(const std::string& path) {
    sockaddr_un address{};
    if (!FillUnixAddress(path, &address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Fills the queue of the socket listening at `path` with connections of
// its own, held until Release or the end of the object.
class FullLinkQueue {
public:
    explicit FullLinkQueue(const std::string& path) {
        sockaddr_un address{};
        if (!FillUnixAddress(path, &address)) return;
        // A listener's queue holds at most a few thousand (somaxconn).
        for (int i = 0; i < 8192 && !full_; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) return;
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                held_.push_back(fd);
                continue;
            }
            full_ = errno == EAGAIN;
            close(fd);
            if (!full_) return;  // nobody listens there
        }
    }
    ~FullLinkQueue() { Release(); }
    FullLinkQueue(const FullLinkQueue&) = delete;
    FullLinkQueue& operator=(const FullLinkQueue&) = delete;

    // Whether the queue was filled (a connection was turned away).
    bool Full() const { return full_; }
    void Release() {
        for (const int fd : held_) close(fd);
        held_.clear();
    }

private:
    std::vector<int> held_;
    bool full_ = false;
};

}  // namespace tomel_test
