// The thread of a test that closes a modal dialog from outside, as a user
// does. The dialog runs its loop inside the call that opened it, where the
// test's own steps wait, so the closing input comes from a thread of its own.
// The owner keeps this as its last member: the thread ends (Stop is set and
// the thread joined) before the rest of the owner goes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/CloseRequest.h"
#include "support/CommandOutput.h"

namespace Korvane::testsupport {

class DialogCloserThread {
public:
    explicit DialogCloserThread(std::function<void()> run) : thread_(std::move(run)) {}
    ~DialogCloserThread() {
        stop_ = true;
        thread_.join();
    }
    DialogCloserThread(const DialogCloserThread&) = delete;
    DialogCloserThread& operator=(const DialogCloserThread&) = delete;

    // The test is over: the thread gives nothing more.
    bool Stopping() const { return stop_; }
    // The (last) closing input has been given.
    bool Sent() const { return sent_; }
    void MarkSent() { sent_ = true; }
    // The input left the dialog up, and the window manager closed it.
    bool Missed() const { return missed_; }

    // Input that left the X window `window` up would keep the test in the
    // dialog's loop: once it has stayed for 15 s, the window manager closes
    // it and the input counts as missed. False when it was missed.
    bool WaitGoneOrClose(const std::string& window) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!stop_ && Viewable(window) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (stop_ || !Viewable(window)) return true;
        missed_ = true;
        RequestClose(window);
        return false;
    }
    static bool Viewable(const std::string& window) {
        return CommandOutput("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") !=
               std::string::npos;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> sent_{false};
    std::atomic<bool> missed_{false};
    std::thread thread_;
};

}  // namespace Korvane::testsupport
