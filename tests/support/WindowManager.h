// A window manager (openbox) on the test's X server, for the tests whose
// fault shows only where a manager reparents, focuses and stacks windows, as
// on a user's desktop. It is ended with the object, and with the test process
// when that is killed.
//
//     WindowManager wm;
//     if (!wm.Running()) GTEST_SKIP() << wm.Error();
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/CommandOutput.h"
#include "support/WindowSearch.h"

extern char** environ;

namespace Korvane::testsupport {

class WindowManager {
public:
    WindowManager() {
        if (!std::getenv("DISPLAY")) {
            error_ = "no display";
            return;
        }
        // A manager that ran before leaves its name and its mark on the root
        // window.
        CommandOutput("xprop -root -remove _NET_SUPPORTING_WM_CHECK -remove " +
                      std::string(kReady) + " 2>/dev/null");
        // Openbox names itself on the root window before it has taken in the
        // windows already there, and a window mapped in that time is never
        // taken in (it stays unmapped). The command it runs once it has
        // started marks the root window: from then on it takes in each window
        // that maps.
        const std::string mark =
            "xprop -root -f " + std::string(kReady) + " 8s -set " + std::string(kReady) + " yes";
        const char* argv[] = {"setpriv", "--pdeathsig", "TERM",       "--",
                              "openbox", "--startup",   mark.c_str(), nullptr};
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            pid_ = 0;
            error_ = "setpriv or openbox cannot be started";
            return;
        }
        // The manager is ready once its start command has marked the root
        // window.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                error_ = "openbox ended at its start";
                return;
            }
            if (Marked()) {
                running_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "openbox did not take the screen";
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return running_; }
    const std::string& Error() const { return error_; }

    // The X window (its number, as xdotool gives it) shown with exactly
    // this title (our own, without quotes); empty when none is shown.
    static std::string ShownWindowTitled(const std::string& title) {
        return FirstWindow("--onlyvisible --name '^" + title + "$'");
    }
    // True once the manager has taken the window in: framed, placed, and
    // the frame's extents named on the window. A move asked for before that
    // gives way to the manager's own placement.
    static bool HasPlaced(const std::string& window) {
        return !window.empty() &&
               Output("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null").find(" = ") !=
                   std::string::npos;
    }
    // The X window the manager has given the keyboard; empty when none.
    static std::string ActiveWindow() {
        const std::string active = Output("xdotool getactivewindow 2>/dev/null");
        return active.substr(0, active.find('\n'));
    }
    // True when the manager has given the window the keyboard.
    static bool IsActive(const std::string& window) {
        return !window.empty() && ActiveWindow() == window;
    }

private:
    static std::string Output(const std::string& command) { return CommandOutput(command); }
    static constexpr const char* kReady = "_TOMEL_TEST_WM_READY";
    static bool Marked() {
        return Output("xprop -root " + std::string(kReady) + " 2>/dev/null").find("\"yes\"") !=
               std::string::npos;
    }

    pid_t pid_ = 0;
    bool running_ = false;
    std::string error_;
};

}  // namespace Korvane::testsupport
