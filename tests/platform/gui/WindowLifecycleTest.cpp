#include <thread>

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Tooltip.h"

namespace gui_test {
namespace {

using Lifecycle = OffscreenTest;

TEST_F(Lifecycle, CreationSendsTheClassicSequenceAndShowsWhenVisible) {
    RegisterRecordingClass(L"Seq");
    HWindow h = CreateWindowEx(0, L"Seq", L"title", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200,
                               nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    auto seq = Numbers(Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW,
                             WM_SIZE, WM_MOVE}));
    std::vector<std::uint32_t> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                        WM_SHOWWINDOW,    WM_SIZE,     WM_MOVE};
    EXPECT_EQ(seq, expected);
    auto size = Only({WM_SIZE});
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].lParam, MakeLParam(300, 200));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetFocus(), h);
    Rect r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r, (Rect{10, 20, 310, 220}));
}

TEST_F(Lifecycle, CreationAbortedByNcCreateOrCreate) {
    RegisterRecordingClass(L"Abort");
    for (std::uint32_t refuse : {WM_NCCREATE, WM_CREATE}) {
        Log().clear();
        Respond() = [&](HWindow, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
            if (m == refuse) return refuse == WM_NCCREATE ? 0 : -1;
            return std::nullopt;
        };
        HWindow h =
            CreateWindowEx(0, L"Abort", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr);
        EXPECT_EQ(h, nullptr);
        EXPECT_TRUE(Only({WM_SHOWWINDOW}).empty());
        EXPECT_EQ(Only({WM_NCDESTROY}).size(), 1u);
        if (refuse == WM_NCCREATE) {
            EXPECT_TRUE(Only({WM_CREATE}).empty());
        }
    }
}

TEST_F(Lifecycle, StaleHandlesAreHarmlessAndNeverReused) {
    HWindow a = MakeWindow(0, 0, 50, 50);
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(a));
    HWindow b = MakeWindow(0, 0, 50, 50);
    EXPECT_NE(a, b);  // the slot is reused with a new generation
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
}

TEST_F(Lifecycle, DestroyOrderOwnedFirstThenParentBeforeChildren) {
    RegisterRecordingClass(L"Tree");
    HWindow top = CreateWindowEx(0, L"Tree", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    HWindow child =
        CreateWindowEx(0, L"Tree", L"", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top, nullptr);
    HWindow grandChild =
        CreateWindowEx(0, L"Tree", L"", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, child, nullptr);
    HWindow owned = CreateWindowEx(0, L"Tree", L"", WS_POPUP, 0, 0, 10, 10, top, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_TRUE(IsChild(top, grandChild));
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWindow, std::uint32_t>> got;
    for (auto& r : Only({WM_DESTROY, WM_NCDESTROY})) got.push_back({r.window, r.message});
    std::vector<std::pair<HWindow, std::uint32_t>> expected{
        {owned, WM_DESTROY},   {owned, WM_NCDESTROY},    {top, WM_DESTROY},
        {child, WM_DESTROY},   {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY},
        {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(got, expected);
    for (HWindow h : {top, child, grandChild, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Lifecycle, ClassesRegisterOnceAndSuperclassChainsToTheBaseProcedure) {
    WindowClassInfo info;
    EXPECT_FALSE(RegisterWindowClass(info));  // no name, no procedure
    RegisterRecordingClass(L"Once");
    info.name = L"ONCE";  // names compare without case
    info.proc = RecordingProc;
    bool exists = false;
    EXPECT_FALSE(RegisterWindowClass(info, &exists));
    EXPECT_TRUE(exists);

    // A superclass of the built-in tooltip class keeps the tooltip behaviour.
    WindowClassInfo tip;
    ASSERT_TRUE(GetWindowClassInfo(kTooltipClassName, &tip));
    static WindowProc baseProc = tip.proc;
    static int seen = 0;
    seen = 0;
    tip.name = L"MyTip";
    tip.proc = [](HWindow h, std::uint32_t m, WParam w, LParam l) -> LResult {
        if (m == TTM_ADDTOOLW) ++seen;
        return CallWindowProc(baseProc, h, m, w, l);
    };
    ASSERT_TRUE(RegisterWindowClass(tip));
    HWindow h = CreateWindowEx(0, L"MyTip", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    ToolInfo ti;
    ti.window = h;
    ti.text = L"x";
    EXPECT_EQ(SendMessage(h, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&ti)), 1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(GetClassName(h), L"MyTip");
}

TEST_F(Lifecycle, PropsUserDataAndSubclassing) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    int object = 0;
    EXPECT_TRUE(SetProp(h, L"WndX", &object));
    EXPECT_EQ(GetProp(h, L"WndX"), &object);
    EXPECT_EQ(RemoveProp(h, L"WndX"), &object);
    EXPECT_EQ(GetProp(h, L"WndX"), nullptr);
    EXPECT_EQ(SetWindowUserData(h, 42), 0);
    EXPECT_EQ(GetWindowUserData(h), 42);
    static int subclassed = 0;
    subclassed = 0;
    WindowProc old =
        SetWindowProc(h, [](HWindow w, std::uint32_t m, WParam wp, LParam lp) -> LResult {
            if (m == WM_USER + 7) return ++subclassed;
            return RecordingProc(w, m, wp, lp);
        });
    EXPECT_EQ(old, &RecordingProc);
    EXPECT_EQ(SendMessage(h, WM_USER + 7, 0, 0), 1);
}

TEST_F(Lifecycle, MaximiseUsesMinMaxInfoAndRestoreReturnsTheNormalRect) {
    Respond() = [](HWindow, std::uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_GETMINMAXINFO) {
            auto* mmi = reinterpret_cast<MinMaxInfo*>(l);
            mmi->maxTrackSize.y = 700;
            return 0;
        }
        return std::nullopt;
    };
    HWindow h = MakeWindow(100, 100, 400, 300);
    Log().clear();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    Rect r;
    GetWindowRect(h, &r);
    Rect work = GetWorkArea(h);
    EXPECT_EQ(r, (Rect{work.left, work.top, work.right, work.top + 700}));
    auto sizes = Only({WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (Rect{100, 100, 500, 400}));
    EXPECT_FALSE(IsZoomed(h));
}

// A window is minimised when the window manager iconifies it. One that
// ignores the request leaves the window as it was: on screen, hit by the
// pointer and taking clicks, with no minimised size reported.
TEST_F(Lifecycle, MinimisedOnlyWhenTheWindowManagerIconifies) {
    HWindow below = MakeWindow(0, 0, 400, 400);
    for (const bool iconifies : {false, true}) {
        SCOPED_TRACE(iconifies ? "window manager iconifies" : "window manager ignores");
        offscreen::SetWindowManagerIconifies(iconifies);
        HWindow h = MakeWindow(100, 100, 200, 100);
        Log().clear();
        SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        offscreen::PumpMessages();
        EXPECT_EQ(IsIconic(h), iconifies);
        const auto sizes = Only({WM_SIZE});
        EXPECT_EQ(sizes.size(), iconifies ? 1u : 0u);
        if (!sizes.empty()) {
            EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
        }
        EXPECT_EQ(WindowFromPoint({150, 150}), iconifies ? below : h);
        Log().clear();
        offscreen::MovePointer({150, 150});
        offscreen::PressButton(offscreen::Button::Left);
        offscreen::ReleaseButton(offscreen::Button::Left);
        offscreen::PumpMessages();
        const auto downs = Only({WM_LBUTTONDOWN});
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].window, iconifies ? below : h);

        // Restored: the normal rectangle again, and the pointer finds it.
        ShowWindow(h, SW_RESTORE);
        EXPECT_FALSE(IsIconic(h));
        Rect r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r, (Rect{100, 100, 300, 200}));
        EXPECT_EQ(WindowFromPoint({150, 150}), h);
        DestroyWindow(h);
    }
}

TEST_F(Lifecycle, WindowRegionShapesHitTesting) {
    HWindow h = MakeWindow(100, 100, 50, 50);
    Region round = Region::RoundRect(0, 0, 51, 51, 20, 20);
    ASSERT_TRUE(SetWindowRegion(h, &round, true));
    EXPECT_EQ(WindowFromPoint({125, 125}), h);
    EXPECT_EQ(WindowFromPoint({100, 100}), nullptr);  // the cut corner
    EXPECT_EQ(WindowFromPoint({149, 149}), nullptr);
    EXPECT_TRUE(GetWindowRegion(h, nullptr));
    SetWindowRegion(h, nullptr, true);
    EXPECT_EQ(WindowFromPoint({100, 100}), h);
    EXPECT_FALSE(GetWindowRegion(h, nullptr));
}

TEST_F(Lifecycle, TextAndIconsThroughMessages) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LParam>(L"书架"));
    EXPECT_EQ(GetWindowText(h), L"书架");
    wchar_t buf[2];
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, 2, reinterpret_cast<LParam>(buf)), 1);
    EXPECT_EQ(std::wstring(buf), L"书");
    std::uint32_t px[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0u};
    HIcon icon = CreateIconFromPixels(2, 2, px);
    ASSERT_NE(icon, nullptr);
    SendMessage(h, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(icon));
    EXPECT_EQ(reinterpret_cast<HIcon>(SendMessage(h, WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(GetIconBitmap(icon)->GetPixel(1, 0), 0xFF00FF00u);
    DestroyIcon(icon);
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST_F(Lifecycle, PositionChangesCanBeAdjustedAndReportOnlyWhatChanged) {
    Respond() = [](HWindow, std::uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WindowPos*>(l);
            wp->cx = std::min(wp->cx, 500);  // the window keeps itself narrow
            return 0;
        }
        return std::nullopt;
    };
    HWindow h = MakeWindow(10, 10, 100, 100);
    Log().clear();
    SetWindowPos(h, nullptr, 0, 0, 800, 300, SWP_NOMOVE | SWP_NOZORDER);
    Rect r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (Rect{10, 10, 510, 310}));
    auto sizes = Only({WM_SIZE, WM_MOVE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].message, static_cast<std::uint32_t>(WM_SIZE));
    EXPECT_EQ(sizes[0].lParam, MakeLParam(500, 300));
    Log().clear();
    MoveWindow(h, 10, 10, 500, 300, true);  // nothing changes: no messages after the query
    EXPECT_TRUE(Only({WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}).empty());
}

TEST_F(Lifecycle, HidingDropsFocusAndCaptureAndHiddenWindowsAreNotHit) {
    HWindow below = MakeWindow(0, 0, 200, 200);
    HWindow above = MakeWindow(50, 50, 100, 100);
    EXPECT_EQ(WindowFromPoint({60, 60}), above);
    SetCapture(above);
    ASSERT_EQ(GetFocus(), above);
    Log().clear();
    ShowWindow(above, SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Only({WM_KILLFOCUS}).size(), 1u);
    EXPECT_EQ(Only({WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(WindowFromPoint({60, 60}), below);
    // A topmost window stays above windows raised later.
    ShowWindow(above, SW_SHOWNA);
    SetWindowPos(above, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(below);
    EXPECT_EQ(WindowFromPoint({60, 60}), above);
    EXPECT_EQ(WindowFromPoint({10, 10}), below);
}

}  // namespace
}  // namespace gui_test
