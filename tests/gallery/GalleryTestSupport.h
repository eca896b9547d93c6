// Helpers of the gallery tests on a real X server: the loop that runs the
// window system while waiting, the outside tools (xdotool, xwininfo,
// ImageMagick's import) run with our own fixed arguments, and pixels read
// back from the screen.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/gui/Window.h"
#include "ui/ZRPaintManager.h"

namespace Korvane::gallery {

// Runs the message loop until done() or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 4000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::Msg msg;
    while (std::chrono::steady_clock::now() < end) {
        while (platform::PeekMessage(&msg, true)) {
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

inline void Idle(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Runs a command line and gives its output. The window system keeps running
// meanwhile, so that a tool waiting for our window (or input that must be
// taken as it comes) does not wait on a frozen loop.
inline std::string RunTool(const std::string& command) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 30000);
    runner.join();
    return out;
}

inline void Xdo(const std::string& arguments) { RunTool("xdotool " + arguments + " 2>/dev/null"); }

inline std::string MoveTo(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); }

// The colour of one screen pixel as "#RRGGBB", read back from the X server.
inline std::string ScreenPixel(int x, int y) {
    const std::string out = RunTool("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                " -depth 8 txt:- 2>/dev/null");
    // The first line is a header; the pixel line holds "... #RRGGBB ...".
    const auto line = out.find('\n');
    const auto at = line == std::string::npos ? std::string::npos : out.find('#', line);
    return at == std::string::npos ? std::string() : out.substr(at, 7);
}

// "#RRGGBB" of an opaque 0xAARRGGBB colour.
inline std::string Hex(std::uint32_t argb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(argb & 0xFFFFFFu));
    return buf;
}

}  // namespace Korvane::gallery
