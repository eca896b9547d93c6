// The main program's windows as the X server shows them, found and measured
// with xdotool, for the tests that drive the real program.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "support/RealDisplay.h"
#include "support/WindowGeometry.h"
#include "support/WindowSearch.h"

namespace Korvane::programwindows {

using Clock = std::chrono::steady_clock;
using testsupport::RunCommand;

// Polls `done` until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The first visible window named "Vellora" that is not `other`; empty when
// none comes within the time (one look with 0 seconds).
inline std::string FindWindow(const std::string& other, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        for (const std::string& id :
             testsupport::SearchWindows("--onlyvisible --name '^Vellora$'")) {
            if (id != other) return id;
        }
        if (Clock::now() >= end) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

using Geometry = testsupport::ShownGeometry;

// Where `window` shows; all zeros when it is gone.
inline Geometry GeometryOf(const std::string& window) {
    return testsupport::ShownGeometryOf(window).value_or(Geometry{});
}

// Asks a started program to end, waits up to 10 s, then kills it.
inline void StopProgram(pid_t pid) {
    kill(pid, SIGTERM);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace Korvane::programwindows
