// Windows of one program reached from another program of the same user.
//
// A window that the other program looks up by class name is published under
// that name: its owner listens on the Unix stream socket
// "<runtime folder>/<class name>.sock". Finding the window means connecting
// to that socket. The kernel queues a few connections that the owner has
// not accepted yet; once that queue is full (the owner is stopped or stuck)
// a connection waits, so the sender waits only up to a time-out and takes
// that as no answer, never for ever. A post travels as one frame {message,
// wParam, lParam} and is delivered to the window's procedure on the owner's
// UI thread, in the order the frames arrived. WM_COPYDATA carries its bytes
// in the frame; the owner hands the procedure a CopyDataStruct of its own
// and answers with the procedure's result, which the sender waits for up to
// a time-out. Raising the window is a request that the owner carries out
// itself (show, foreground). A post or raise may ask to be answered once the
// owner's UI thread has taken it: a frame in the socket's buffer says
// nothing about an owner that is stopped or stuck.
//
// The owner accepts only peers running as its own user, and only WM_CLOSE,
// WM_COPYDATA (as a copy) and messages from WM_USER up. While such a message
// is handled IsForeignMessage() is true: its lParam is a number from another
// address space and is never to be taken for a pointer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

// Largest WM_COPYDATA payload carried; a larger frame closes the connection.
inline constexpr std::uint32_t kLinkMaxPayload = 1u << 20;
// Time a sender waits for the owner by default: for its connection to be
// accepted, and for the answer to a WM_COPYDATA or to a post or raise whose
// taking it awaits.
inline constexpr int kLinkAnswerTimeoutMs = 5000;

// Milliseconds from now to `deadline`, rounded up; 0 once it has passed: the
// time-out to hand the link's calls when several share one deadline.
int MsLeft(std::chrono::steady_clock::time_point deadline);

// What came of finding the window.
enum class LinkReach {
    Connected,  // the owner accepted the connection
    NoWindow,   // none listens under the name (or not as this user)
    NoAnswer,   // one listens but took no connection in time: it is stuck or
                // stopped, and its queue of connections is full
};

// What became of a message whose sender awaits the owner's answer.
enum class LinkAnswer {
    Taken,     // the owner's UI thread took it for its window
    Gone,      // the link closed or dropped it, or the window is gone
    NoAnswer,  // no answer in time: the owner is stuck or stopped
};

// The listening side. The owner keeps the object as long as the window is
// reachable; destruction stops listening and removes the socket file.
class WindowLinkServer {
public:
    WindowLinkServer();
    ~WindowLinkServer();
    WindowLinkServer(const WindowLinkServer&) = delete;
    WindowLinkServer& operator=(const WindowLinkServer&) = delete;

    // Call on the UI thread. False when there is no usable runtime folder, the
    // name is unusable, or a live window of that class already answers or
    // listens without taking connections (a socket file left by an ended
    // program is replaced).
    bool Publish(HWindow window, const std::wstring& className);
    void Close();
    bool IsPublished() const;

    // Path of the socket for a class name; empty when there is no runtime
    // folder or the name is unusable.
    static std::wstring SocketPath(const std::wstring& className);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The other program's window, as found by class name.
class RemoteWindow {
public:
    RemoteWindow() = default;
    ~RemoteWindow();
    RemoteWindow(RemoteWindow&& other) noexcept;
    RemoteWindow& operator=(RemoteWindow&& other) noexcept;
    RemoteWindow(const RemoteWindow&) = delete;
    RemoteWindow& operator=(const RemoteWindow&) = delete;

    // Finds the window: connects to its owner, waiting up to timeoutMs for
    // an owner whose queue of connections is full (a signal meanwhile does
    // not start the wait again).
    LinkReach Reach(const std::wstring& className, int timeoutMs = kLinkAnswerTimeoutMs);
    // Reach; false when no window was reached.
    bool Connect(const std::wstring& className);
    bool IsConnected() const { return fd_ >= 0; }
    void Close();

    // Queues the message for the window; true once the owner has the frame.
    // A failed send closes the connection.
    bool Post(std::uint32_t message, WParam wParam, LParam lParam);
    // Posts the message and waits up to timeoutMs until the owner's UI thread
    // has taken it (the answer comes before the window's procedure runs, so a
    // procedure that takes long or opens a dialog does not hold the sender).
    // The connection is closed unless the answer is Taken.
    LinkAnswer PostAndWait(std::uint32_t message, WParam wParam, LParam lParam,
                           int timeoutMs = kLinkAnswerTimeoutMs);
    // WM_COPYDATA with wParam and {data, size, bytes}: waits up to timeoutMs
    // for the owner's procedure to return (Taken, with its result). Unless
    // Taken the connection is closed: NoAnswer on time-out, Gone for a
    // closed link or a window that is gone.
    LinkAnswer CopyData(WParam wParam, std::uintptr_t data, const void* bytes, std::uint32_t size,
                        int timeoutMs = kLinkAnswerTimeoutMs, LResult* result = nullptr);
    // Asks the owner to show its window and bring it to the front.
    bool Raise();
    // Raise, waiting up to timeoutMs until the owner's UI thread has taken
    // the request (as PostAndWait).
    LinkAnswer RaiseAndWait(int timeoutMs = kLinkAnswerTimeoutMs);

private:
    bool SendFrame(std::uint32_t kind, std::uint32_t message, WParam wParam, LParam lParam,
                   std::uintptr_t data, const void* bytes, std::uint32_t size);
    // The owner's answer to the frame just sent, waited for up to timeoutMs.
    LinkAnswer AwaitAnswer(int timeoutMs, LResult* result);

    int fd_ = -1;
};

// Whether a window of that class answers now (a connection is made, waiting
// up to kLinkAnswerTimeoutMs as Reach does, and closed).
bool FindRemoteWindow(const std::wstring& className);

// True on the UI thread while a message from another program is handled.
bool IsForeignMessage();

}  // namespace Korvane::platform
