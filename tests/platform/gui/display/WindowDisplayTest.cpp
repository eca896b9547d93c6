// A real undecorated window under X: its shape, caption drag, hover repaint,
// typed text, a tooltip and a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>

#include "DisplayPump.h"
#include "platform/gui/Tooltip.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowCore.h"
#include "support/WindowGeometry.h"

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;
using gui_display_test::PumpUntil;

std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Runs `command` on another thread while the message loop keeps going.
std::string RunPumping(const std::string& command) {
    auto result = std::async(std::launch::async, [&] { return Run(command); });
    while (result.wait_for(5ms) != std::future_status::ready) {
        Msg msg;
        while (PeekMessage(&msg, true)) DispatchMessage(msg);
    }
    return result.get();
}

// Colour of one screen pixel as 0xRRGGBB, read back through ImageMagick.
std::uint32_t ScreenPixel(int x, int y) {
    std::string out = RunPumping("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                 std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("#([0-9A-Fa-f]{6})"))) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(std::stoul(m[1].str(), nullptr, 16));
}

struct Demo {
    bool hovered = false;
    std::wstring typed;
    std::vector<int> keys;  // virtual-key codes of WM_KEYDOWN
    int paints = 0;
};
Demo g_demo;

constexpr std::uint32_t kCaption = 0xFF2050A0u;
constexpr std::uint32_t kBody = 0xFFF0F0F0u;
constexpr std::uint32_t kHot = 0xFFE03020u;

LResult DemoProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    switch (m) {
        case WM_NCHITTEST: {
            Point p = PointFromLParam(lp);
            ScreenToClient(h, &p);
            return p.y < 30 ? HTCAPTION : HTCLIENT;
        }
        case WM_PAINT: {
            PaintStruct ps;
            BeginPaint(h, &ps);
            Rect rc;
            GetClientRect(h, &rc);
            ps.dc->FillRect({0, 0, rc.right, 30}, kCaption);
            ps.dc->FillRect({0, 30, rc.right, rc.bottom}, kBody);
            ps.dc->FillRect({100, 80, 200, 140}, g_demo.hovered ? kHot : 0xFF30A040u);
            ps.dc->SetTextColor(0xFFFFFFFFu);
            Rect t{8, 0, rc.right, 30};
            ps.dc->DrawText(L"书架 Tomel", t, DT_SINGLELINE | DT_VCENTER);
            ++g_demo.paints;
            EndPaint(h, &ps);
            return 0;
        }
        case WM_MOUSEMOVE: {
            Point p = PointFromLParam(lp);
            bool hot = p.x >= 100 && p.x < 200 && p.y >= 80 && p.y < 140;
            if (hot != g_demo.hovered) {
                g_demo.hovered = hot;
                InvalidateRect(h, nullptr, false);
            }
            TrackMouseEvent({TME_LEAVE, h, HOVER_DEFAULT});
            return 0;
        }
        case WM_MOUSELEAVE:
            g_demo.hovered = false;
            InvalidateRect(h, nullptr, false);
            return 0;
        case WM_CHAR:
            g_demo.typed += static_cast<wchar_t>(wp);
            return 0;
        case WM_KEYDOWN:
            g_demo.keys.push_back(static_cast<int>(wp));
            return 0;
        default:
            return DefWindowProc(h, m, wp, lp);
    }
}

class Display : public ::testing::Test {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        g_demo = Demo{};
        WindowClassInfo info;
        info.name = L"TomelDemo";
        info.proc = DemoProc;
        RegisterWindowClass(info);
    }
    void TearDown() override {
        if (IsWindowSystemRunning()) ShutdownWindowSystem();
    }
    HWindow Open(const std::wstring& title) {
        HWindow h = CreateWindowEx(0, L"TomelDemo", title, WS_POPUP | WS_VISIBLE, 200, 150, 300,
                                   200, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        Region shape = Region::RoundRect(0, 0, 301, 201, 40, 40);
        SetWindowRegion(h, &shape, true);
        EXPECT_TRUE(PumpUntil([&] { return g_demo.paints > 0; }));
        PumpUntil([] { return false; }, 300ms);
        return h;
    }
};

TEST_F(Display, UndecoratedWindowHasTheRoundedShape) {
    HWindow h = Open(L"TomelShapeTest");
    std::string info = RunPumping("xwininfo -shape -name TomelShapeTest");
    ASSERT_NE(info.find("Window id"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  200"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 300"), std::string::npos) << info;
    EXPECT_NE(info.find("Window shape extents:  300x200+0+0"), std::string::npos) << info;
    // The cut corners show what lies below; the caption band next to them is ours.
    EXPECT_NE(ScreenPixel(200, 150), kCaption & 0xFFFFFF);
    EXPECT_NE(ScreenPixel(499, 349), kBody & 0xFFFFFF);
    EXPECT_EQ(ScreenPixel(250, 152), kCaption & 0xFFFFFF);
    EXPECT_EQ(ScreenPixel(250, 345), kBody & 0xFFFFFF);
    // Without the region the corner pixel is the window's again.
    SetWindowRegion(h, nullptr, true);
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(ScreenPixel(200, 150), kCaption & 0xFFFFFF);
}

TEST_F(Display, IconSetBeforeShowingReachesTheWindowManager) {
    HWindow h = CreateWindowEx(0, L"TomelDemo", L"TomelIconTest", WS_POPUP, 100, 100, 200, 100,
                               nullptr, nullptr);
    std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u);
    HIcon icon = CreateIconFromPixels(16, 16, red.data());
    SendMessage(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(icon));
    ShowWindow(h, SW_SHOWNORMAL);
    PumpUntil([] { return g_demo.paints > 0; });
    std::string prop = RunPumping("xprop -name TomelIconTest _NET_WM_ICON");
    EXPECT_NE(prop.find("Icon (16 x 16)"), std::string::npos) << prop.substr(0, 200);
    DestroyWindow(h);
    DestroyIcon(icon);
}

TEST_F(Display, DoubleClicksAndWheelTurnsArriveAsMessages) {
    static std::vector<std::pair<std::uint32_t, int>> got;  // message, wheel delta
    got.clear();
    WindowClassInfo info;
    info.name = L"TomelDblDemo";
    info.style = CS_DBLCLKS;
    info.proc = [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN) {
            got.push_back({m, 0});
        }
        if (m == WM_MOUSEWHEEL) got.push_back({m, GetWheelDelta(wp)});
        return DemoProc(w, m, wp, lp);
    };
    RegisterWindowClass(info);
    HWindow h = CreateWindowEx(0, L"TomelDblDemo", L"TomelDblTest", WS_POPUP | WS_VISIBLE, 200, 150,
                               300, 200, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([] { return g_demo.paints > 0; }));
    RunPumping(
        "xdotool mousemove 350 300 sleep 0.1 click --repeat 2 --delay 80 1 sleep 0.2 click 4 sleep "
        "0.1 "
        "click 5 sleep 0.1 click 3 sleep 0.2");
    PumpUntil([] { return got.size() >= 5; });
    std::vector<std::pair<std::uint32_t, int>> expected{{WM_LBUTTONDOWN, 0},
                                                        {WM_LBUTTONDBLCLK, 0},
                                                        {WM_MOUSEWHEEL, 120},
                                                        {WM_MOUSEWHEEL, -120},
                                                        {WM_RBUTTONDOWN, 0}};
    EXPECT_EQ(got, expected);
    DestroyWindow(h);
}

TEST_F(Display, CaptionDragMovesTheWindow) {
    HWindow h = Open(L"TomelDragTest");
    RunPumping(
        "xdotool mousemove 300 165 sleep 0.2 mousedown 1 sleep 0.2 mousemove 340 185 sleep 0.1 "
        "mousemove 380 205 sleep 0.2 mouseup 1 sleep 0.2");
    Rect r;
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowRect(h, &r);
        return r.left == 280 && r.top == 190;
    }));
    EXPECT_EQ(r.Width(), 300);
}

TEST_F(Display, BorderResizeKeepsTheMinimumTrackingSize) {
    HWindow h = Open(L"TomelResizeTest");
    // The bottom-right corner zone resizes; the window may not get smaller
    // than 200 x 150.
    static int hit = HTBOTTOMRIGHT;
    SetWindowProc(h, [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_GETMINMAXINFO) {
            reinterpret_cast<MinMaxInfo*>(lp)->minTrackSize = {200, 150};
            return 0;
        }
        if (m == WM_NCHITTEST) {
            Point p = PointFromLParam(lp);
            ScreenToClient(w, &p);
            if (p.x >= 270 && p.y >= 170) return hit;
        }
        return DemoProc(w, m, wp, lp);
    });
    RunPumping(
        "xdotool mousemove 480 335 sleep 0.2 mousedown 1 sleep 0.2 mousemove 450 320 sleep 0.1 "
        "mousemove 300 250 sleep 0.2 mouseup 1 sleep 0.2");
    Rect r;
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(h, &r);
        return r.Width() == 200 && r.Height() == 150;
    })) << r.Width()
        << "x" << r.Height();
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
}

TEST_F(Display, CaptureKeepsThePointerWhileTheButtonIsHeldOutside) {
    HWindow h = Open(L"TomelCaptureTest");
    static std::vector<Point> ups;
    ups.clear();
    SetWindowProc(h, [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_LBUTTONDOWN) SetCapture(w);
        if (m == WM_LBUTTONUP) {
            ups.push_back(PointFromLParam(lp));
            ReleaseCapture();
        }
        return DemoProc(w, m, wp, lp);
    });
    RunPumping(
        "xdotool mousemove 300 300 sleep 0.1 mousedown 1 sleep 0.1 mousemove 800 600 sleep 0.1 "
        "mousemove 900 700 sleep 0.1 mouseup 1 sleep 0.2");
    ASSERT_TRUE(PumpUntil([] { return !ups.empty(); }));
    EXPECT_EQ(ups.front(), (Point{700, 550}));  // client coordinates, outside the window
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Display, LayeredWindowShowsItsPixelsWithTheirAlpha) {
    HWindow h = CreateWindowEx(WS_EX_LAYERED, L"TomelDemo", L"TomelLayeredTest", WS_POPUP, 600, 400,
                               100, 50, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    auto content = Bitmap::Create(100, 50);
    DeviceContext dc(*content);
    dc.ClearRect({0, 0, 50, 50}, 0xFF00C000u);
    dc.ClearRect({50, 0, 100, 50}, 0x80FFFFFFu);
    Point pos{600, 400};
    Size size{100, 50};
    ASSERT_TRUE(UpdateLayeredWindow(h, &pos, &size, *content, {0, 0}, 255));
    ShowWindow(h, SW_SHOWNOACTIVATE);
    PumpUntil([] { return false; }, 400ms);
    EXPECT_EQ(ScreenPixel(620, 420), 0x00C000u);
    // Without a compositor the X server shows the premultiplied bytes.
    std::uint32_t half = ScreenPixel(680, 420);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x80, 1);
    EXPECT_EQ(half >> 16, half & 0xFF);
    // Constant opacity applies on top of the pixels' own alpha.
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, *content, {0, 0}, 127));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_NEAR(static_cast<int>((ScreenPixel(620, 420) >> 8) & 0xFF), 0xC0 * 127 / 255, 2);
}

TEST_F(Display, ConstantOpacityOfALayeredWindowScalesWhatTheScreenShows) {
    HWindow h = CreateWindowEx(WS_EX_LAYERED, L"TomelDemo", L"TomelOpacityTest", WS_POPUP, 600, 400,
                               100, 50, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA));
    ShowWindow(h, SW_SHOWNOACTIVATE);
    // It paints itself as any window does.
    EXPECT_TRUE(PumpUntil([&] { return g_demo.paints > 0; }));
    // Without a compositor the X server shows the premultiplied bytes: the
    // body's grey scaled by the opacity.
    auto shown = [] { return static_cast<int>(ScreenPixel(650, 430) & 0xFF); };
    PumpUntil([] { return false; }, 300ms);
    EXPECT_NEAR(shown(), 0xF0 * 128 / 255, 2);
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, 40, LWA_ALPHA));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_NEAR(shown(), 0xF0 * 40 / 255, 2);
    // No longer layered: opaque again.
    SetWindowExStyle(h, 0);
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(shown(), 0xF0);
    DestroyWindow(h);
}

TEST_F(Display, HoverRepaintsAKnownPixelAndLeaveRestoresIt) {
    HWindow h = Open(L"TomelHoverTest");
    (void)h;
    EXPECT_EQ(ScreenPixel(350, 260), 0x30A040u);
    RunPumping("xdotool mousemove 350 260 sleep 0.2 mousemove 352 261 sleep 0.2");
    ASSERT_TRUE(PumpUntil([] { return g_demo.hovered; }));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(ScreenPixel(350, 260), kHot & 0xFFFFFF);
    RunPumping("xdotool mousemove 900 700 sleep 0.2");
    ASSERT_TRUE(PumpUntil([] { return !g_demo.hovered; }));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(ScreenPixel(350, 260), 0x30A040u);
}

TEST_F(Display, TypedTextArrivesAsCharacters) {
    HWindow h = Open(L"TomelTypeTest");
    RunPumping("xdotool mousemove 350 300 click 1 sleep 0.2");
    PumpUntil([&] { return GetFocus() == h; });
    RunPumping(
        "xdotool type --delay 30 'Ab1 ' && xdotool key Return BackSpace shift+1 F5 Page_Down");
    EXPECT_TRUE(PumpUntil([] { return g_demo.typed.size() >= 7; }));
    EXPECT_EQ(g_demo.typed, std::wstring(L"Ab1 \r\b!"));
    // Keys carry the code of the key itself, whatever Shift makes of it.
    std::vector<int> expected{VK_LSHIFT, 'A',       'B', '1',       VK_SPACE, VK_RETURN,
                              VK_BACK,   VK_LSHIFT, '1', VK_F1 + 4, VK_NEXT};
    std::erase(expected, VK_LSHIFT);
    std::vector<int> got = g_demo.keys;
    std::erase(got, VK_SHIFT);
    EXPECT_EQ(got, expected);
}

TEST_F(Display, InputMethodCommitsBecomeCharacters) {
    HWindow h = Open(L"TomelImeTest");
    RunPumping("xdotool mousemove 350 300 click 1 sleep 0.2");
    PumpUntil([&] { return GetFocus() == h; });
    // The toolkit's own input method: Ctrl+Shift+U, a code point, space.
    RunPumping("xdotool key ctrl+shift+u sleep 0.1 type --delay 40 '4e66' && xdotool key space");
    EXPECT_TRUE(PumpUntil([] { return g_demo.typed.find(L'书') != std::wstring::npos; }, 3000ms))
        << g_demo.typed.size();
}

TEST_F(Display, TooltipAppearsNearThePointerAndAScreenshotShowsIt) {
    HWindow h = Open(L"TomelTipTest");
    RunPumping("xdotool mousemove 330 240 sleep 0.2");
    HWindow tip =
        CreateWindowEx(0, kTooltipClassName, L"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, h, nullptr);
    ToolInfo ti;
    ti.flags = TTF_IDISHWND;
    ti.window = h;
    ti.id = reinterpret_cast<std::uintptr_t>(h);
    ti.text = L"最近阅读：第十二章";
    SendMessage(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&ti));
    SendMessage(tip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LParam>(&ti));
    PumpUntil([] { return false; }, 400ms);
    Rect r;
    GetWindowRect(tip, &r);
    EXPECT_GE(r.top, 240);
    EXPECT_EQ(ScreenPixel(r.left + 2, r.top + 2), 0xFFFFE1u);
    const char* shot = std::getenv("TOMEL_SCREENSHOT");
    if (shot) RunPumping(std::string("import -window root ") + shot);
    SendMessage(tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LParam>(&ti));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_NE(ScreenPixel(r.left + 2, r.top + 2), 0xFFFFE1u);
}

// Two activations in a row: the focus events the first one causes arrive
// after the second was asked for. Taking them as the user's choice and asking
// the X server again would pass the focus back and forth for ever.
TEST_F(Display, QuickActivationsSettleOnTheLastWindow) {
    static int activations = 0;
    WindowClassInfo info;
    info.name = L"TomelActivateDemo";
    info.proc = [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_ACTIVATE && wp != WA_INACTIVE) ++activations;
        return DemoProc(w, m, wp, lp);
    };
    RegisterWindowClass(info);
    auto open = [](const wchar_t* title, int x) {
        HWindow h = CreateWindowEx(0, L"TomelActivateDemo", title, WS_POPUP | WS_VISIBLE, x, 150,
                                   300, 200, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    };
    // Each window is activated as it is shown.
    HWindow first = open(L"TomelActivateFirst", 100);
    HWindow second = open(L"TomelActivateSecond", 500);
    ASSERT_TRUE(PumpUntil([] { return g_demo.paints >= 2; }));
    for (int round = 0; round < 3; ++round) {
        SetFocus(first);
        SetFocus(second);
    }
    PumpUntil([] { return false; }, 1000ms);
    activations = 0;
    PumpUntil([] { return false; }, 1000ms);
    EXPECT_EQ(activations, 0) << "the activation went on passing between the windows";
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(RunPumping("xdotool getwindowfocus getwindowname"), "TomelActivateSecond\n");
}

// Asking to be minimised changes nothing by itself: only the X server's word
// does. With no window manager (as here) the window stays on screen and goes
// on taking clicks; unmapped by another client it is minimised, and mapped
// again it is restored.
TEST_F(Display, AWindowIsMinimisedOnlyWhenTheServerSaysSo) {
    static std::vector<std::uint32_t> got;  // WM_LBUTTONDOWN, and WM_SIZE kinds + 1000
    got.clear();
    WindowClassInfo info;
    info.name = L"TomelMinimiseDemo";
    info.proc = [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_LBUTTONDOWN) got.push_back(m);
        if (m == WM_SIZE) got.push_back(1000 + static_cast<std::uint32_t>(wp));
        return DemoProc(w, m, wp, lp);
    };
    RegisterWindowClass(info);
    HWindow h = CreateWindowEx(0, L"TomelMinimiseDemo", L"TomelMinimiseTest",
                               WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX, 200, 150, 300, 200, nullptr,
                               nullptr);
    ASSERT_TRUE(PumpUntil([] { return g_demo.paints > 0; }));
    auto clicks = [] { return std::count(got.begin(), got.end(), WM_LBUTTONDOWN); };

    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntil([] { return false; }, 300ms);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(std::count(got.begin(), got.end(), 1000 + SIZE_MINIMIZED), 0);
    EXPECT_NE(RunPumping("xwininfo -name TomelMinimiseTest").find("IsViewable"), std::string::npos);
    Point inside{350, 300};
    EXPECT_EQ(WindowFromPoint(inside), h);
    RunPumping("xdotool mousemove 350 300 sleep 0.1 click 1 sleep 0.2");
    EXPECT_TRUE(PumpUntil([&] { return clicks() == 1; }));

    RunPumping("xdotool search --name '^TomelMinimiseTest$' windowunmap");
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(h); }));
    EXPECT_EQ(std::count(got.begin(), got.end(), 1000 + SIZE_MINIMIZED), 1);
    EXPECT_EQ(WindowFromPoint(inside), nullptr);

    RunPumping("xdotool search --name '^TomelMinimiseTest$' windowmap");
    ASSERT_TRUE(PumpUntil([&] { return !IsIconic(h); }));
    EXPECT_TRUE(IsWindowVisible(h));
    RunPumping("xdotool mousemove 352 302 sleep 0.1 click 1 sleep 0.2");
    EXPECT_TRUE(PumpUntil([&] { return clicks() == 2; }));
    DestroyWindow(h);
}

TEST_F(Display, ClosingAndShutdownWithOpenWindowsAreClean) {
    HWindow h = Open(L"TomelCloseTest");
    HWindow other = Open(L"TomelCloseTest2");
    PostMessage(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    EXPECT_EQ(RunPumping("xwininfo -name TomelCloseTest 2>&1").find("Map State: IsViewable"),
              std::string::npos);
    EXPECT_TRUE(IsWindow(other));
    ShutdownWindowSystem();  // destroys the remaining window
    EXPECT_FALSE(IsWindow(other));
}

// Where the X server shows the window titled `title` (no window manager
// here: the window's own place).
Rect ShownPlace(const std::string& title) {
    const auto shown = Korvane::testsupport::ParseShownGeometry(RunPumping(
        "xdotool search --name '^" + title + "$' getwindowgeometry --shell 2>/dev/null"));
    if (!shown) return {};
    return {shown->x, shown->y, shown->x + shown->width, shown->y + shown->height};
}

// A busy window manager can report a place the window had before (a
// configure event answering an older request) after the window was
// maximised: the window's record then holds the very rectangle a restore
// asks for. The restore still brings the window back there on the screen.
TEST_F(Display, ARestoreReachesTheScreenAfterALateReportOfTheOldPlace) {
    HWindow h = Open(L"TomelRestoreTest");
    const Rect normal{200, 150, 500, 350};
    ASSERT_TRUE(PumpUntil([&] { return ShownPlace("TomelRestoreTest") == normal; }));
    ShowWindow(h, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(PumpUntil([&] { return ShownPlace("TomelRestoreTest").Width() > 300; }));
    detail::NotifyPlaced(h, normal);
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return ShownPlace("TomelRestoreTest") == normal; }))
        << ShownPlace("TomelRestoreTest").Width();
    EXPECT_FALSE(IsZoomed(h));
    DestroyWindow(h);
}

}  // namespace
