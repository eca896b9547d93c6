#include "platform/gui/WindowLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

// Frame: magic, kind, message, payload size (u32 each), wParam, lParam,
// copy-data word (64 bits each), then the payload. Both ends run on one
// machine, so the fields travel in host byte order.
constexpr std::uint32_t kMagic = 0x4B4E4C54;  // "TLNK"
constexpr std::uint32_t kKindPost = 1;
constexpr std::uint32_t kKindCopyData = 2;
constexpr std::uint32_t kKindRaise = 3;
// Added to a post's or raise's kind: the owner answers (as to a copy) when
// its UI thread takes the frame.
constexpr std::uint32_t kAnswerWhenTaken = 0x100;
constexpr std::size_t kHeaderSize = 4 * 4 + 3 * 8;
// Answer to a copy (and to a frame that asks for one): magic, delivered flag
// (u32), the procedure's result (64; 0 for a post or raise).
constexpr std::size_t kAnswerSize = 4 + 4 + 8;
constexpr int kSendTimeoutMs = 2000;

struct Header {
    std::uint32_t magic = kMagic;
    std::uint32_t kind = 0;
    std::uint32_t message = 0;
    std::uint32_t size = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t data = 0;
};

void PutHeader(const Header& h, unsigned char* out) {
    std::memcpy(out, &h.magic, 4);
    std::memcpy(out + 4, &h.kind, 4);
    std::memcpy(out + 8, &h.message, 4);
    std::memcpy(out + 12, &h.size, 4);
    std::memcpy(out + 16, &h.wParam, 8);
    std::memcpy(out + 24, &h.lParam, 8);
    std::memcpy(out + 32, &h.data, 8);
}

Header GetHeader(const unsigned char* in) {
    Header h;
    std::memcpy(&h.magic, in, 4);
    std::memcpy(&h.kind, in + 4, 4);
    std::memcpy(&h.message, in + 8, 4);
    std::memcpy(&h.size, in + 12, 4);
    std::memcpy(&h.wParam, in + 16, 8);
    std::memcpy(&h.lParam, in + 24, 8);
    std::memcpy(&h.data, in + 32, 8);
    return h;
}

thread_local int foreignDepth = 0;

struct ForeignScope {
    ForeignScope() { ++foreignDepth; }
    ~ForeignScope() { --foreignDepth; }
    ForeignScope(const ForeignScope&) = delete;
    ForeignScope& operator=(const ForeignScope&) = delete;
};

bool UsableName(const std::wstring& name) {
    return !name.empty() && name.size() <= 64 && name.find(L'/') == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos && name != L"." && name != L"..";
}

bool FillAddress(const std::wstring& path, sockaddr_un* address) {
    std::string native = ToNativePath(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (native.empty() || native.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, native.data(), native.size());
    return true;
}

void SetSendTimeout(int fd) {
    timeval tv{};
    tv.tv_sec = kSendTimeoutMs / 1000;
    tv.tv_usec = (kSendTimeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool PeerIsOwnUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

bool SendAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Connects the non-blocking socket to the address by the deadline. A Unix
// socket whose listener's queue is full fails with EAGAIN (not EINPROGRESS):
// the connect is tried again every few milliseconds until the deadline. A
// signal meanwhile only costs a try; the deadline stays.
LinkReach ConnectBy(int fd, const sockaddr_un& address,
                    std::chrono::steady_clock::time_point deadline) {
    constexpr int kRetryMs = 20;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return LinkReach::Connected;
        }
        switch (errno) {
            case EISCONN:
                return LinkReach::Connected;
            case EINPROGRESS:
            case EALREADY: {
                // Connecting on its own: writable once done.
                const int left = MsLeft(deadline);
                pollfd p{fd, POLLOUT, 0};
                const int rc = poll(&p, 1, left);
                if (rc < 0 && errno == EINTR) continue;
                if (rc <= 0) return rc == 0 ? LinkReach::NoAnswer : LinkReach::NoWindow;
                int error = 0;
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                    return LinkReach::NoWindow;
                }
                return LinkReach::Connected;
            }
            case EAGAIN:
            case EINTR: {
                const int left = MsLeft(deadline);
                if (left <= 0) return LinkReach::NoAnswer;
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kRetryMs)));
                continue;
            }
            default:
                return LinkReach::NoWindow;  // no socket file, or nobody listens at it
        }
    }
}

// A connected socket of this user's owner at the class's path (-1 and why
// in `reach` when there is none), waiting up to timeoutMs.
int ConnectTo(const std::wstring& className, int timeoutMs, LinkReach* reach) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    *reach = LinkReach::NoWindow;
    sockaddr_un address{};
    if (!FillAddress(WindowLinkServer::SocketPath(className), &address)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    *reach = ConnectBy(fd, address, deadline);
    // The sender's reads and writes block (bounded by their own time-outs).
    const int flags = fcntl(fd, F_GETFL);
    if (*reach == LinkReach::Connected &&
        (!PeerIsOwnUser(fd) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        *reach = LinkReach::NoWindow;
    }
    if (*reach != LinkReach::Connected) {
        close(fd);
        return -1;
    }
    SetSendTimeout(fd);
    return fd;
}

// One accepted connection; tasks that answer a copy keep it alive.
struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection() { close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Answer(bool delivered, LResult result) {
        unsigned char out[kAnswerSize];
        std::uint32_t flag = delivered ? 1 : 0;
        std::int64_t value = result;
        std::memcpy(out, &kMagic, 4);
        std::memcpy(out + 4, &flag, 4);
        std::memcpy(out + 8, &value, 8);
        std::lock_guard<std::mutex> lock(writeMutex);
        SendAll(fd, out, sizeof out);
    }

    int fd;
    std::mutex writeMutex;
    std::vector<unsigned char> input;  // listener thread only
};

bool AcceptedMessage(std::uint32_t message) {
    return message == WM_CLOSE || message >= WM_USER;
}

}  // namespace

bool IsForeignMessage() {
    return foreignDepth > 0;
}

// ---------------------------------------------------------------------------
// The listening side
// ---------------------------------------------------------------------------
struct WindowLinkServer::State {
    HWindow window = nullptr;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int listenFd = -1;
    int wakeFd = -1;
    std::thread thread;

    ~State() {
        if (listenFd >= 0) close(listenFd);
        if (wakeFd >= 0) close(wakeFd);
    }

    void Run();
    // False when the connection is to be dropped.
    bool ReadFrom(const std::shared_ptr<Connection>& connection);
    bool Deliver(const std::shared_ptr<Connection>& connection, const Header& header,
                 std::vector<unsigned char> payload);
};

void WindowLinkServer::State::Run() {
    std::vector<std::shared_ptr<Connection>> connections;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        for (const auto& c : connections) {
            fds.push_back({c->fd, POLLIN, 0});
        }
        int rc = poll(fds.data(), fds.size(), -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        std::vector<std::shared_ptr<Connection>> kept;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            short revents = fds[i + 2].revents;
            if (revents == 0 || ReadFrom(connections[i])) {
                kept.push_back(connections[i]);
            }
        }
        connections.swap(kept);
        if (fds[1].revents & POLLIN) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (PeerIsOwnUser(fd) && connections.size() < 64) {
                    SetSendTimeout(fd);
                    connections.push_back(std::make_shared<Connection>(fd));
                } else {
                    close(fd);
                }
            }
        }
    }
}

bool WindowLinkServer::State::ReadFrom(const std::shared_ptr<Connection>& connection) {
    unsigned char buffer[16384];
    ssize_t n = recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) {
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    }
    if (n == 0) {
        return false;
    }
    std::vector<unsigned char>& input = connection->input;
    input.insert(input.end(), buffer, buffer + n);
    std::size_t used = 0;
    while (input.size() - used >= kHeaderSize) {
        Header header = GetHeader(input.data() + used);
        if (header.magic != kMagic || header.size > kLinkMaxPayload ||
            (header.kind != kKindCopyData && header.size != 0)) {
            return false;
        }
        if (input.size() - used < kHeaderSize + header.size) {
            break;
        }
        const unsigned char* start = input.data() + used + kHeaderSize;
        std::vector<unsigned char> payload(start, start + header.size);
        used += kHeaderSize + header.size;
        if (!Deliver(connection, header, std::move(payload))) {
            return false;
        }
    }
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool WindowLinkServer::State::Deliver(const std::shared_ptr<Connection>& connection,
                                      const Header& header, std::vector<unsigned char> payload) {
    HWindow target = window;
    // The connection to answer once the UI thread takes the frame, if asked.
    std::shared_ptr<Connection> taker =
        (header.kind & kAnswerWhenTaken) != 0 ? connection : nullptr;
    switch (header.kind & ~kAnswerWhenTaken) {
        case kKindPost: {
            if (!AcceptedMessage(header.message)) {
                if (taker) taker->Answer(false, 0);
                return true;  // dropped; the connection stays
            }
            std::uint32_t message = header.message;
            auto wParam = static_cast<WParam>(header.wParam);
            auto lParam = static_cast<LParam>(header.lParam);
            RunOnUiThread([target, message, wParam, lParam, taker] {
                const bool live = IsWindow(target);
                if (taker) taker->Answer(live, 0);
                if (live) {
                    ForeignScope foreign;
                    SendMessage(target, message, wParam, lParam);
                }
            });
            return true;
        }
        case kKindCopyData: {
            auto wParam = static_cast<WParam>(header.wParam);
            auto data = static_cast<std::uintptr_t>(header.data);
            RunOnUiThread([target, connection, wParam, data, bytes = std::move(payload)] {
                if (!IsWindow(target)) {
                    connection->Answer(false, 0);
                    return;
                }
                CopyDataStruct copy;
                copy.data = data;
                copy.size = static_cast<std::uint32_t>(bytes.size());
                copy.bytes = bytes.empty() ? nullptr : bytes.data();
                LResult result;
                {
                    ForeignScope foreign;
                    result =
                        SendMessage(target, WM_COPYDATA, wParam, reinterpret_cast<LParam>(&copy));
                }
                connection->Answer(true, result);
            });
            return true;
        }
        case kKindRaise:
            RunOnUiThread([target, taker] {
                const bool live = IsWindow(target);
                if (taker) taker->Answer(live, 0);
                if (live) {
                    ShowWindow(target, SW_SHOW);
                    SetForegroundWindow(target);
                }
            });
            return true;
        default:
            return false;
    }
}

WindowLinkServer::WindowLinkServer() = default;

WindowLinkServer::~WindowLinkServer() {
    Close();
}

std::wstring WindowLinkServer::SocketPath(const std::wstring& className) {
    if (!UsableName(className)) {
        return {};
    }
    std::wstring folder = RuntimeFolder();
    return folder.empty() ? std::wstring() : folder + L"/" + className + L".sock";
}

bool WindowLinkServer::IsPublished() const {
    return state_ != nullptr;
}

bool WindowLinkServer::Publish(HWindow window, const std::wstring& className) {
    Close();
    if (!IsWindow(window)) {
        return false;
    }
    std::wstring path = SocketPath(className);
    sockaddr_un address{};
    if (!FillAddress(path, &address)) {
        return false;
    }
    auto state = std::make_shared<State>();
    state->window = window;
    state->path = ToNativePath(path);

    struct stat st {};
    if (lstat(state->path.c_str(), &st) == 0) {
        // Only a socket file may be replaced, and only when nobody listens.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
            return false;
        }
        // One that listens without taking connections is alive as well.
        LinkReach reach;
        int live = ConnectTo(className, kLinkAnswerTimeoutMs, &reach);
        if (live >= 0) close(live);
        if (reach != LinkReach::NoWindow) return false;
        unlink(state->path.c_str());
    }
    state->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state->listenFd < 0) {
        return false;
    }
    // The runtime folder is private; the socket file is as well.
    mode_t old = umask(0177);
    int rc = bind(state->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(old);
    if (rc != 0 || listen(state->listenFd, 16) != 0) {
        return false;
    }
    if (lstat(state->path.c_str(), &st) != 0) {
        return false;
    }
    state->device = st.st_dev;
    state->inode = st.st_ino;
    state->wakeFd = eventfd(0, EFD_CLOEXEC);
    if (state->wakeFd < 0) {
        unlink(state->path.c_str());
        return false;
    }
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->Run(); });
    state_ = std::move(state);
    return true;
}

void WindowLinkServer::Close() {
    if (!state_) {
        return;
    }
    std::uint64_t one = 1;
    ssize_t ignored = write(state_->wakeFd, &one, sizeof one);
    (void)ignored;
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    // Remove the file only when it is still ours: a later owner may have
    // replaced it.
    struct stat st {};
    if (lstat(state_->path.c_str(), &st) == 0 && st.st_dev == state_->device &&
        st.st_ino == state_->inode) {
        unlink(state_->path.c_str());
    }
    state_.reset();
}

// ---------------------------------------------------------------------------
// The sending side
// ---------------------------------------------------------------------------
RemoteWindow::~RemoteWindow() {
    Close();
}

RemoteWindow::RemoteWindow(RemoteWindow&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RemoteWindow& RemoteWindow::operator=(RemoteWindow&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LinkReach RemoteWindow::Reach(const std::wstring& className, int timeoutMs) {
    Close();
    LinkReach reach;
    fd_ = ConnectTo(className, timeoutMs, &reach);
    return reach;
}

bool RemoteWindow::Connect(const std::wstring& className) {
    return Reach(className) == LinkReach::Connected;
}

void RemoteWindow::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool RemoteWindow::SendFrame(std::uint32_t kind, std::uint32_t message, WParam wParam,
                             LParam lParam, std::uintptr_t data, const void* bytes,
                             std::uint32_t size) {
    if (fd_ < 0 || size > kLinkMaxPayload || (size > 0 && bytes == nullptr)) {
        return false;
    }
    Header header;
    header.kind = kind;
    header.message = message;
    header.size = size;
    header.wParam = wParam;
    header.lParam = lParam;
    header.data = data;
    std::vector<unsigned char> frame(kHeaderSize + size);
    PutHeader(header, frame.data());
    if (size > 0) {
        std::memcpy(frame.data() + kHeaderSize, bytes, size);
    }
    if (!SendAll(fd_, frame.data(), frame.size())) {
        Close();
        return false;
    }
    return true;
}

bool RemoteWindow::Post(std::uint32_t message, WParam wParam, LParam lParam) {
    return SendFrame(kKindPost, message, wParam, lParam, 0, nullptr, 0);
}

bool RemoteWindow::Raise() {
    return SendFrame(kKindRaise, 0, 0, 0, 0, nullptr, 0);
}

LinkAnswer RemoteWindow::PostAndWait(std::uint32_t message, WParam wParam, LParam lParam,
                                     int timeoutMs) {
    if (!SendFrame(kKindPost | kAnswerWhenTaken, message, wParam, lParam, 0, nullptr, 0)) {
        return LinkAnswer::Gone;
    }
    return AwaitAnswer(timeoutMs, nullptr);
}

LinkAnswer RemoteWindow::RaiseAndWait(int timeoutMs) {
    if (!SendFrame(kKindRaise | kAnswerWhenTaken, 0, 0, 0, 0, nullptr, 0)) {
        return LinkAnswer::Gone;
    }
    return AwaitAnswer(timeoutMs, nullptr);
}

LinkAnswer RemoteWindow::CopyData(WParam wParam, std::uintptr_t data, const void* bytes,
                                  std::uint32_t size, int timeoutMs, LResult* result) {
    if (!SendFrame(kKindCopyData, WM_COPYDATA, wParam, 0, data, bytes, size)) {
        return LinkAnswer::Gone;
    }
    return AwaitAnswer(timeoutMs, result);
}

LinkAnswer RemoteWindow::AwaitAnswer(int timeoutMs, LResult* result) {
    unsigned char answer[kAnswerSize];
    std::size_t have = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (have < kAnswerSize) {
        const int left = MsLeft(deadline);
        if (left <= 0) {
            Close();  // a late answer must not be read as the next one's
            return LinkAnswer::NoAnswer;
        }
        pollfd p{fd_, POLLIN, 0};
        int rc = poll(&p, 1, left);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) continue;
        ssize_t n = recv(fd_, answer + have, kAnswerSize - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Close();
            return LinkAnswer::Gone;
        }
        have += static_cast<std::size_t>(n);
    }
    std::uint32_t magic = 0;
    std::uint32_t delivered = 0;
    std::int64_t value = 0;
    std::memcpy(&magic, answer, 4);
    std::memcpy(&delivered, answer + 4, 4);
    std::memcpy(&value, answer + 8, 8);
    if (magic != kMagic || delivered != 1) {
        Close();
        return LinkAnswer::Gone;
    }
    if (result != nullptr) {
        *result = static_cast<LResult>(value);
    }
    return LinkAnswer::Taken;
}

int MsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool FindRemoteWindow(const std::wstring& className) {
    LinkReach reach;
    int fd = ConnectTo(className, kLinkAnswerTimeoutMs, &reach);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

}  // namespace Korvane::platform
