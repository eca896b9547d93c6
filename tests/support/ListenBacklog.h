// A wider connection queue for a test HTTP server.
//
// cpp-httplib as packaged is a compiled library that listens with a backlog
// of 5, whatever its header is told. A burst of connections then overflows
// the queue, the kernel drops SYNs, and the client pays a one-second
// retransmit. A listening socket takes a new backlog when listen() is called
// on it again, so this records the server's socket as it is made and widens
// its queue once it is bound. It also keeps the port the server's own.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <memory>

namespace tomel_test {

class ListenBacklog {
public:
    // Before the server binds. The library's own options would also set
    // SO_REUSEPORT: a second server on the same port would then bind without
    // an error and the kernel would split the connections between the two.
    // SO_REUSEADDR alone lets a port in TIME_WAIT be bound again and still
    // refuses one that a server listens on.
    explicit ListenBacklog(httplib::Server& server) {
        server.set_socket_options([fd = fd_](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            *fd = sock;
        });
    }

    // After bind_to_any_port or bind_to_port.
    void Widen(int backlog = 128) const {
        if (*fd_ >= 0) ::listen(*fd_, backlog);
    }

private:
    std::shared_ptr<int> fd_ = std::make_shared<int>(-1);
};

}  // namespace tomel_test
