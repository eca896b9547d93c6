// The framework on a real X server: the loop that runs the window system
// while a test waits, outside tools (xdotool, xwininfo, ImageMagick's import)
// run with our own fixed arguments, pixels read back from the screen, and a
// fixture that starts the GTK window system or skips without a display.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/gui/Window.h"
#include "support/CommandOutput.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane::platform {

// How a failed expectation shows a rectangle.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

}  // namespace Korvane::platform

namespace Korvane::testsupport {

// How long a display test waits for a state that comes by itself (a window
// mapped or placed, a page painted, a field focused, typed text arrived):
// long enough for a machine loaded on every core, and only spent when the
// state never comes.
constexpr int kLoadedWaitMs = 30000;

// Runs the message loop until done() or the time is up, looking every
// pollMs.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 4000, int pollMs = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::Msg msg;
    for (;;) {
        while (platform::PeekMessage(&msg, true)) {
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

inline void Idle(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Runs a command line and gives its output; the window system waits.
inline std::string RunCommand(const std::string& command) {
    return CommandOutput(command);
}

// Runs a command line while the window system keeps running, so that input
// it gives is taken as it comes rather than in one burst afterwards.
inline std::string RunWhilePumping(const std::string& command, int ms = 20000) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        out = RunCommand(command);
        done = true;
    });
    PumpUntil([&] { return done.load(); }, ms);
    runner.join();
    return out;
}

// xdotool with our own arguments (numbers and key names), while pumping.
inline void Xdo(const std::string& arguments) {
    RunWhilePumping("xdotool " + arguments + " 2>/dev/null");
}

// The xdotool words that move the pointer to a screen point.
inline std::string At(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

// The output of ImageMagick's import for one screen pixel.
inline std::string ImportPixel(int x, int y) {
    return RunCommand("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                      std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
}

// The colour of one screen pixel as "#RRGGBB", read back from the X server.
inline std::string ScreenPixel(int x, int y) {
    const std::string out = ImportPixel(x, y);
    // The first line is a header; the pixel line holds "... #RRGGBB ...".
    const auto line = out.find('\n');
    const auto at = line == std::string::npos ? std::string::npos : out.find('#', line);
    return at == std::string::npos ? std::string() : out.substr(at, 7);
}

// The GTK window system for one test; skipped where there is no display.
class RealDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
    }
    void TearDown() override {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
};

}  // namespace Korvane::testsupport
