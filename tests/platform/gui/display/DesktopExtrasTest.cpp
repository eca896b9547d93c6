// The global hot key and the tray icon on a real X server: a key pressed
// through the X test extension reaches the window that registered it; a
// desktop without a notification area gets no icon, one with a tray
// selection owner does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/GlobalHotKey.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/Window.h"

// Last: Xlib defines plain names (None, Bool) that the others use.
#include <X11/Xlib.h>

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;

std::vector<std::pair<WParam, LParam>> g_hotKeys;

LResult HotKeyProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (m == WM_HOTKEY) g_hotKeys.push_back({wp, lp});
    return DefWindowProc(h, m, wp, lp);
}

void Pump() {
    Msg msg;
    while (PeekMessage(&msg, true)) DispatchMessage(msg);
}

// Runs the command while the window system runs, then pumps for a moment,
// or, given `until`, until it holds (a loaded X server may deliver late).
void RunWhilePumping(const std::string& command, const std::function<bool()>& until = {}) {
    auto done = std::async(std::launch::async, [&] { return std::system(command.c_str()); });
    while (done.wait_for(5ms) != std::future_status::ready) Pump();
    const int rounds = until ? 2000 : 40;
    for (int i = 0; i < rounds && !(until && until()); ++i) {
        Pump();
        std::this_thread::sleep_for(5ms);
    }
}

class DesktopExtras : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        WindowClassInfo info;
        info.name = L"HotKeyHost";
        info.proc = HotKeyProc;
        RegisterWindowClass(info);
        window_ = CreateWindowEx(0, L"HotKeyHost", L"hot key", 0x00CF0000, 10, 10, 200, 100,
                                 nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        g_hotKeys.clear();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        Pump();
        ShutdownWindowSystem();
    }
    HWindow window_ = nullptr;
};

TEST_F(DesktopExtras, TheHotKeyReachesItsWindowUntilItIsReleased) {
    ASSERT_TRUE(RegisterHotKey(window_, 7, kHotKeyModAlt, 'R'));
    // The same key again for another id of ours is refused.
    EXPECT_FALSE(RegisterHotKey(window_, 8, kHotKeyModAlt, 'R'));
    // On a loaded machine the first press on a new X server now and then
    // goes by the grab (a second one never did): a press that brought no
    // message is pressed again, and each one that did brings one.
    for (int press = 0; press < 3 && g_hotKeys.empty(); ++press) {
        RunWhilePumping("xdotool key alt+r", [] { return !g_hotKeys.empty(); });
    }
    ASSERT_EQ(g_hotKeys.size(), 1u);
    EXPECT_EQ(g_hotKeys[0].first, 7u);
    EXPECT_EQ(g_hotKeys[0].second, static_cast<LParam>(('R' << 16) | kHotKeyModAlt));
    // R alone, or with another modifier, is not the hot key.
    RunWhilePumping("xdotool key r ctrl+r");
    EXPECT_EQ(g_hotKeys.size(), 1u);
    // Registering again under the same id replaces the key.
    ASSERT_TRUE(RegisterHotKey(window_, 7, kHotKeyModControl | kHotKeyModShift, 0x72));  // F3
    RunWhilePumping("xdotool key alt+r ctrl+shift+F3", [] { return g_hotKeys.size() >= 2; });
    ASSERT_EQ(g_hotKeys.size(), 2u);
    EXPECT_EQ(g_hotKeys[1].second, static_cast<LParam>((0x72 << 16) | 6));
    EXPECT_TRUE(UnregisterHotKey(window_, 7));
    EXPECT_FALSE(UnregisterHotKey(window_, 7));
    RunWhilePumping("xdotool key ctrl+shift+F3");
    EXPECT_EQ(g_hotKeys.size(), 2u);
}

TEST_F(DesktopExtras, AKeyAnotherProgramHoldsCannotBeRegistered) {
    // Another X client grabs Alt+Q first.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode q = XKeysymToKeycode(other, XStringToKeysym("q"));
    XGrabKey(other, q, Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_FALSE(RegisterHotKey(window_, 9, kHotKeyModAlt, 'Q'));
    XCloseDisplay(other);
    // A key with no name in the table is not registered either.
    EXPECT_FALSE(RegisterHotKey(window_, 9, kHotKeyModAlt, 0xFF));
}

TEST_F(DesktopExtras, TheTrayIconNeedsAHost) {
    // The bare server has no notification area: nothing is shown.
    EXPECT_FALSE(TrayHostPresent());
    TrayIcon icon;
    EXPECT_FALSE(
        icon.Show(window_, L"/nonexistent/tomel.png", L"Vellora", {{32822, L"显示"}}, 32822));
    EXPECT_FALSE(icon.IsShown());

    // A client that owns the tray selection is a host.
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(host));
    const Window owner = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(host, XInternAtom(host, name.c_str(), False), owner, CurrentTime);
    XSync(host, False);
    EXPECT_TRUE(TrayHostPresent());
    EXPECT_TRUE(icon.Show(window_, L"/nonexistent/tomel.png", L"Vellora",
                          {{32822, L"显示"}, {0, L""}, {32824, L"退出"}}, 32822));
    EXPECT_TRUE(icon.IsShown());
    icon.Remove();
    EXPECT_FALSE(icon.IsShown());
    XDestroyWindow(host, owner);
    XCloseDisplay(host);
}

}  // namespace
