#include <thread>

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Tooltip.h"

namespace gui_test {
namespace {

using Paint = OffscreenTest;

TEST_F(Paint, InvalidatedAreaIsPaintedOnceIntoTheWindowSurface) {
    Rect painted;
    int paints = 0;
    Respond() = [&](HWindow w, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m != WM_PAINT) return std::nullopt;
        ++paints;
        PaintStruct ps;
        EXPECT_TRUE(BeginPaint(w, &ps));
        painted = ps.paint;
        Rect all;
        GetClientRect(w, &all);
        ps.dc->FillRect(all, 0xFF00FF00u);  // clipped to the update area
        EndPaint(w, &ps);
        return 0;
    };
    HWindow h = MakeWindow(0, 0, 100, 80);
    ASSERT_EQ(paints, 1);
    EXPECT_EQ(painted, (Rect{0, 0, 100, 80}));
    const Bitmap* surface = GetWindowSurface(h);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetPixel(99, 79), 0xFF00FF00u);

    // Only the invalidated part is repainted.
    Respond() = [&](HWindow w, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m != WM_PAINT) return std::nullopt;
        ++paints;
        PaintStruct ps;
        BeginPaint(w, &ps);
        painted = ps.paint;
        ps.dc->FillRect({0, 0, 100, 80}, 0xFFFF0000u);
        EndPaint(w, &ps);
        return 0;
    };
    Rect part{10, 10, 20, 20};
    std::thread([&] { InvalidateRect(h, &part, false); }).join();  // marshalled
    InvalidateRect(h, &part, false);
    offscreen::PumpMessages();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(painted, part);
    EXPECT_EQ(surface->GetPixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(surface->GetPixel(25, 25), 0xFF00FF00u);
    Rect none;
    EXPECT_FALSE(GetUpdateRect(h, &none));
}

TEST_F(Paint, LayeredWindowKeepsPerPixelAlphaAndGetsNoPaintMessages) {
    HWindow h = MakeWindow(0, 0, 4, 4, 0, WS_EX_LAYERED);
    auto src = Bitmap::Create(6, 6);
    DeviceContext dc(*src);
    dc.ClearRect({0, 0, 6, 6}, 0xFFFFFFFFu);
    dc.ClearRect({2, 2, 3, 3}, 0x00000000u);  // one transparent pixel
    Point pos{50, 60};
    Size size{4, 4};
    ASSERT_TRUE(UpdateLayeredWindow(h, &pos, &size, *src, {1, 1}, 127));
    const Bitmap* s = GetWindowSurface(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPixel(0, 0), 0x7F7F7F7Fu);  // white at 127/255, premultiplied
    EXPECT_EQ(s->GetPixel(1, 1), 0u);
    Rect r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (Rect{50, 60, 54, 64}));
    Log().clear();
    InvalidateRect(h, nullptr, false);
    offscreen::PumpMessages();
    EXPECT_TRUE(Only({WM_PAINT}).empty());
    // A window without the layered style refuses.
    HWindow plain = MakeWindow(0, 0, 4, 4);
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, *src, {0, 0}, 255));
}

TEST_F(Paint, ConstantOpacityLetsALayeredWindowPaintItself) {
    int paints = 0;
    Respond() = [&](HWindow, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_PAINT) ++paints;
        return std::nullopt;
    };
    HWindow h = MakeWindow(0, 0, 40, 30, 0, WS_EX_LAYERED);
    auto src = Bitmap::Create(40, 30);
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, *src, {0, 0}, 255));
    std::uint8_t alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &alpha));
    EXPECT_EQ(alpha, 255);
    paints = 0;
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, 96, LWA_ALPHA));
    offscreen::PumpMessages();
    EXPECT_EQ(paints, 1);
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &alpha));
    EXPECT_EQ(alpha, 96);
    // A colour key, no flag, or a window that is not layered: refused.
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0x00FF00FFu, 0, LWA_COLORKEY));
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 10, 0));
    HWindow plain = MakeWindow(0, 0, 4, 4);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 10, LWA_ALPHA));
    EXPECT_FALSE(GetLayeredWindowAttributes(plain, &alpha));
    // Layered again after dropping the style: opaque until told otherwise.
    SetWindowExStyle(h, 0);
    SetWindowExStyle(h, WS_EX_LAYERED);
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &alpha));
    EXPECT_EQ(alpha, 255);
}

TEST_F(Paint, TooltipShowsTheToolTextInsideTheWorkArea) {
    HWindow host = MakeWindow(1800, 1000, 100, 30);
    HWindow tip =
        CreateWindowEx(0, kTooltipClassName, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host, nullptr);
    ASSERT_NE(tip, nullptr);
    ToolInfo ti;
    ti.flags = TTF_IDISHWND;
    ti.window = host;
    ti.id = reinterpret_cast<std::uintptr_t>(host);
    ti.text = L"第一章 一个很长的提示文字";
    ASSERT_EQ(SendMessage(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&ti)), 1);
    EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
    offscreen::MovePointer({1890, 1020});
    offscreen::PumpMessages();
    ti.text = L"新的提示";
    SendMessage(tip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LParam>(&ti));
    SendMessage(tip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LParam>(&ti));
    offscreen::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetTooltipShownText(tip), L"新的提示");
    EXPECT_EQ(GetFocus(), host);  // showing a tip does not take the focus
    Rect r;
    GetWindowRect(tip, &r);
    Rect work = GetWorkArea(tip);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    EXPECT_GT(r.Width(), 20);
    // The tip is transparent to the pointer: the host keeps getting input.
    EXPECT_EQ(SendMessage(tip, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    const Bitmap* s = GetWindowSurface(tip);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPixel(1, 1), 0xFFFFFFE1u);
    SendMessage(tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LParam>(&ti));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(GetTooltipShownText(tip), L"");
}

}  // namespace
}  // namespace gui_test
