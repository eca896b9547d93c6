// Helpers shared by the edit, combo and menu tests on a real X server: the
// loop that runs the window system while waiting, xdotool, and a host
// window placed at a known screen point.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "../edit_TestSupport.h"
#include "platform/gui/Window.h"
#include "ui/ZRPaintManager.h"

namespace Korvane::popupstest {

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

// Runs an xdotool command line (arguments are ours: numbers and key names)
// while the window system keeps running, so that the input is taken as it
// comes rather than in one burst afterwards.
inline void Xdo(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " 2>/dev/null";
    std::atomic<bool> done{false};
    std::thread runner([&] {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) {
            }
            pclose(p);
        }
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 20000);
    runner.join();
}

// The colour of one screen pixel as "#RRGGBB", read back from the X server.
inline std::string ScreenPixel(int x, int y) {
    const std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                " -depth 8 txt:- 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    // The first line is a header; the pixel line holds "... #RRGGBB ...".
    const auto line = out.find('\n');
    const auto at = line == std::string::npos ? std::string::npos : out.find('#', line);
    return at == std::string::npos ? std::string() : out.substr(at, 7);
}

inline std::string At(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); }

class RealDisplayTest : public ::testing::Test {
public:
    static constexpr int kLeft = 200, kTop = 150;

protected:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
    }
    void TearDown() override {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    // Shows the host at (kLeft, kTop) and waits until it is painted.
    static platform::HWindow Show(HostWindow& w, int width = 420, int height = 300) {
        w.root->SetBkColor(0xFFF0F0F0u);
        const platform::HWindow h =
            w.Create(nullptr, L"TomelPopupsDisplay", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft, kTop, width,
                     height);
        EXPECT_TRUE(h);
        EXPECT_TRUE(PumpUntil([&] { return platform::GetWindowSurface(h) != nullptr; }));
        Idle(200);
        return h;
    }
    // Clicks a screen point with the real pointer.
    static void ClickScreen(int x, int y) {
        Xdo(At(x, y));
        Idle(100);
        Xdo(At(x, y) + " click 1");
        Idle(200);
    }
    static void Click(int x, int y) { ClickScreen(kLeft + x, kTop + y); }
};

}  // namespace Korvane::popupstest
