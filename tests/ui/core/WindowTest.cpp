#include <gtest/gtest.h>

#include "platform/gui/Tooltip.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using namespace uitest;
using namespace platform;

class WindowTest : public OffscreenTest {};

LParam ScreenPoint(int x, int y) {
    return MakeLParam(OffscreenTest::kLeft + x, OffscreenTest::kTop + y);
}

TEST_F(WindowTest, HitTestSizingBordersAndCaption) {
    TestWindow win;
    auto* drag = new ProbeControl(L"drag");
    drag->SetAttribute(L"caption", L"true");
    auto* button = new ProbeControl(L"button");
    win.Root()->Add(drag, {0, 0, 300, 30});
    win.Root()->Add(button, {250, 5, 290, 25});
    win.beforeAttach = [](TestWindow& w) {
        w.PaintManager().SetSizeBox({4, 4, 4, 4});
        w.PaintManager().SetSizeBoxCorner(5);
        w.PaintManager().SetCaptionRect({0, 0, 0, 30});
    };
    const HWindow h = Open(win, 300, 200);
    struct Case {
        int x, y;
        LResult code;
    };
    // L + sl + c - 1 = 8 is still the corner; 9 is the top edge.
    const Case cases[] = {
        {8, 0, HTTOPLEFT},    {9, 0, HTTOP},
        {295, 1, HTTOPRIGHT}, {0, 100, HTLEFT},
        {299, 100, HTRIGHT},  {0, 198, HTBOTTOMLEFT},
        {150, 199, HTBOTTOM}, {299, 199, HTBOTTOMRIGHT},
        {0, 8, HTTOPLEFT},    {100, 15, HTCAPTION},
        {260, 15, HTCLIENT},  {100, 100, HTCLIENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, SendMessage(h, WM_NCHITTEST, 0, ScreenPoint(c.x, c.y)))
            << c.x << "," << c.y;
    }
    // Maximised: no sizing borders, the caption still drags.
    ShowWindow(h, SW_MAXIMIZE);
    Pump();
    ASSERT_TRUE(IsZoomed(h));
    Rect r;
    GetWindowRect(h, &r);
    EXPECT_EQ(HTCAPTION, SendMessage(h, WM_NCHITTEST, 0, MakeLParam(r.left + 100, r.top + 2)));
}

TEST_F(WindowTest, RoundCornersShapeTheWindow) {
    struct Case {
        int cx, cy;
        bool topLeftCut, bottomLeftCut;
    };
    const Case cases[] = {{5, 5, true, true}, {5, 0, true, false}, {0, 5, false, true}};
    for (const Case& c : cases) {
        TestWindow win;
        win.beforeAttach = [&](TestWindow& w) { w.PaintManager().SetRoundCorner(c.cx, c.cy); };
        const HWindow h = Open(win, 100, 80);
        SendMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(100, 80));
        Region region;
        ASSERT_TRUE(GetWindowRegion(h, &region)) << c.cx << "," << c.cy;
        EXPECT_EQ(c.topLeftCut, !region.Contains({0, 0})) << c.cx << "," << c.cy;
        EXPECT_EQ(c.bottomLeftCut, !region.Contains({0, 79})) << c.cx << "," << c.cy;
        EXPECT_TRUE(region.Contains({50, 40}));
        EXPECT_TRUE(region.Contains({99, 40}));
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, PaintShowsControlsAndHoverColour) {
    TestWindow win;
    auto* button = new ProbeControl(L"button");
    button->ApplyAttributeList(L"normalbkcolor=\"#FF102030\" hotbkcolor=\"#FFA0B0C0\"");
    win.Root()->SetBkColor(0xFFFFFFFF);
    win.Root()->Add(button, {20, 20, 80, 50});
    const HWindow h = Open(win, 200, 100);
    UpdateWindow(h);
    const Bitmap* surface = GetWindowSurface(h);
    ASSERT_TRUE(surface);
    EXPECT_EQ(0xFFFFFFFFu, surface->GetPixel(5, 5));
    EXPECT_EQ(0xFF102030u, surface->GetPixel(50, 35));
    // The first paint sent the window-init notification for the root.
    ASSERT_FALSE(win.notes.empty());
    EXPECT_EQ((Note{UINOTIFY_WINDOWINIT, win.root}), win.notes.front());
    MoveTo(50, 35);
    UpdateWindow(h);
    EXPECT_EQ(0xFFA0B0C0u, GetWindowSurface(h)->GetPixel(50, 35));
}

TEST_F(WindowTest, LayeredWindowAlphaIsClampedToPercent) {
    struct Case {
        int alpha;
        std::uint32_t expected;
    };
    // A white root: 50 % gives constant alpha 127; 150 counts as 100 %.
    const Case cases[] = {{50, 127}, {150, 255}, {-3, 255}};
    for (const Case& c : cases) {
        TestWindow win;
        win.Root()->SetBkColor(0xFFFFFFFF);
        win.beforeAttach = [&](TestWindow& w) {
            w.PaintManager().SetLayered(true);
            w.PaintManager().SetLayeredAlpha(c.alpha);
        };
        const HWindow h = Open(win, 40, 30);
        ASSERT_TRUE(win.PaintManager().PaintLayeredWindow(c.alpha));
        EXPECT_TRUE(GetWindowExStyle(h) & WS_EX_LAYERED);
        const Bitmap* surface = GetWindowSurface(h);
        ASSERT_TRUE(surface);
        EXPECT_EQ(c.expected, surface->GetPixel(10, 10) >> 24) << c.alpha;
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, TooltipAppearsAfterTheControlsDelayOnly) {
    TestWindow win;
    auto* tipped = new ProbeControl(L"tipped");
    tipped->ApplyAttributeList(
        L"tooltip=\"Hello tip\" tooltipdelaytime=\"500\" notify=\"mousehover\"");
    auto* silent = new ProbeControl(L"silent");
    silent->ApplyAttributeList(L"tooltip=\"never\" notify=\"mousehover\"");
    win.Root()->Add(tipped, {10, 10, 60, 40});
    win.Root()->Add(silent, {100, 10, 150, 40});
    Open(win);
    MoveTo(120, 20);
    Advance(1000);
    EXPECT_EQ(nullptr, win.PaintManager().GetToolTipWindow());
    MoveTo(20, 20);
    Advance(600);
    const HWindow tip = win.PaintManager().GetToolTipWindow();
    ASSERT_TRUE(tip);
    EXPECT_EQ(L"Hello tip", GetTooltipShownText(tip));
    EXPECT_EQ(1u, tipped->Codes(UIEVENT_MOUSEHOVER).size());
    EXPECT_TRUE(silent->Codes(UIEVENT_MOUSEHOVER).empty());
    MoveTo(120, 20);
    EXPECT_EQ(L"", GetTooltipShownText(tip));
}

// A press takes a shown tip away, and a press before the delay ran out keeps
// it from showing; either way the control shows no tip while the pointer
// stays on it, and shows it again once the pointer left and came back.
TEST_F(WindowTest, APressTakesTheTooltipAwayUntilThePointerLeavesTheControl) {
    using offscreen::Button;
    for (Button button : {Button::Left, Button::Right}) {
        TestWindow win;
        auto* tipped = new ProbeControl(L"tipped");
        tipped->ApplyAttributeList(L"tooltip=\"Open the chapter\" tooltipdelaytime=\"200\"");
        win.Root()->Add(tipped, {10, 10, 160, 40});
        win.Root()->Add(new ProbeControl(L"other"), {10, 60, 160, 90});
        const HWindow h = Open(win);
        const auto shown = [&] {
            return GetTooltipShownText(win.PaintManager().GetToolTipWindow());
        };
        const int b = static_cast<int>(button);

        MoveTo(20, 20);
        Advance(300);
        ASSERT_EQ(L"Open the chapter", shown()) << b;
        Press(button);
        EXPECT_EQ(L"", shown()) << b;
        Release(button);
        Advance(300);
        MoveTo(40, 25);
        Advance(300);
        EXPECT_EQ(L"", shown()) << b << ": back while the pointer stayed on the control";

        MoveTo(20, 70);
        MoveTo(20, 20);
        Advance(100);
        Press(button);
        Release(button);
        Advance(300);
        EXPECT_EQ(L"", shown()) << b << ": shown by the hover pending at the press";

        MoveTo(20, 70);
        MoveTo(20, 20);
        Advance(300);
        EXPECT_EQ(L"Open the chapter", shown()) << b;
        DestroyWindow(h);
        Pump();
    }
}

// The tip is a window of its own: it goes when its window is hidden or
// minimised and when its control is taken out, with the pointer unmoved.
TEST_F(WindowTest, ATooltipGoesWithItsWindowAndItsControl) {
    enum class Away { Hide, Minimise, RemoveControl };
    for (Away away : {Away::Hide, Away::Minimise, Away::RemoveControl}) {
        TestWindow win;
        auto* tipped = new ProbeControl(L"tipped");
        tipped->ApplyAttributeList(L"tooltip=\"Open the chapter\" tooltipdelaytime=\"200\"");
        win.Root()->Add(tipped, {10, 10, 160, 40});
        const HWindow h = Open(win);
        MoveTo(20, 20);
        Advance(300);
        const HWindow tip = win.PaintManager().GetToolTipWindow();
        ASSERT_EQ(L"Open the chapter", GetTooltipShownText(tip));
        switch (away) {
            case Away::Hide:
                ShowWindow(h, SW_HIDE);
                break;
            case Away::Minimise:
                ShowWindow(h, SW_MINIMIZE);
                break;
            case Away::RemoveControl:
                win.Root()->Remove(tipped);
                delete tipped;
                break;
        }
        Pump();
        EXPECT_FALSE(IsWindowVisible(tip)) << static_cast<int>(away);
        DestroyWindow(h);
        Pump();
    }
}

TEST_F(WindowTest, CloseReleasesHoverPressedAndFocus) {
    TestWindow win;
    auto* a = new ProbeControl(L"a");
    a->ApplyAttributeList(L"notify=\"click\"");
    win.Root()->Add(a, {10, 10, 60, 40});
    const HWindow h = Open(win);
    MoveTo(20, 20);
    Press();
    ASSERT_EQ(a, win.PaintManager().GetFocus());
    SendMessage(h, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(1, win.finalMessages);
    EXPECT_EQ(0u, a->GetState() & (UISTATE_PUSHED | UISTATE_HOT | UISTATE_CAPTURED));
    EXPECT_EQ(1u, a->Codes(UIEVENT_KILLFOCUS).size());
    EXPECT_EQ(1u, a->Codes(UIEVENT_BUTTONUP).size());
    EXPECT_EQ(1u, a->Codes(UIEVENT_MOUSELEAVE).size());
}

// A window whose handler for WM_MOVE swallows it.
class SwallowingWindow : public TestWindow {
public:
    LResult OnSize(std::uint32_t, WParam, LParam, bool&) override {
        ++sizes;
        return 0;  // handled stays true
    }
    int sizes = 0;
};

TEST_F(WindowTest, AHandlerThatKeepsHandledSwallowsItsMessage) {
    SwallowingWindow win;
    win.beforeAttach = [](TestWindow& w) { w.PaintManager().SetRoundCorner(6, 6); };
    const HWindow h = Open(win, 100, 80);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(100, 80));
    EXPECT_GE(win.sizes, 1);
    Region region;
    EXPECT_FALSE(GetWindowRegion(h, &region)) << "the paint manager never saw WM_SIZE";
}

TEST_F(WindowTest, SecondWindowOfARegisteredClassAndCentring) {
    TestWindow owner;
    const HWindow o = Open(owner, 400, 300);
    TestWindow dialog;
    const HWindow d = Open(dialog, 100, 50, o);
    ASSERT_TRUE(d);
    dialog.CenterWindow();
    Rect r;
    GetWindowRect(d, &r);
    EXPECT_EQ((Rect{kLeft + 150, kTop + 125, kLeft + 250, kTop + 175}), r);
    // Larger than the work area: pinned to its left and top edges.
    const Rect work = GetWorkArea(d);
    SetWindowPos(d, nullptr, 0, 0, work.Width() + 50, work.Height() + 40,
                 SWP_NOMOVE | SWP_NOZORDER);
    dialog.CenterWindow();
    GetWindowRect(d, &r);
    EXPECT_EQ(work.left, r.left);
    EXPECT_EQ(work.top, r.top);
    // A minimised owner: centred on the work area.
    SetWindowPos(d, nullptr, 0, 0, 100, 50, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(o, SW_MINIMIZE);
    dialog.CenterWindow();
    GetWindowRect(d, &r);
    EXPECT_EQ((work.left + work.right) / 2 - 50, r.left);
}

// A superclass of the tooltip class: the object is found through "WndX" and
// unhandled messages reach the tooltip's own procedure.
class TipSuperclass : public ZRWindowWnd {
public:
    std::wstring GetWindowClassName() const override { return L"TomelUiTipSuper"; }
    std::wstring GetSuperClassName() const override { return kTooltipClassName; }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        ++seen;
        return ZRWindowWnd::HandleMessage(message, wParam, lParam);
    }
    void OnFinalMessage(HWindow) override { final = true; }
    int seen = 0;
    bool final = false;
};

TEST_F(WindowTest, SuperclassWindowFindsItsObjectAndTheBaseProcedure) {
    TipSuperclass tip;
    const HWindow h = tip.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10);
    ASSERT_TRUE(h);
    EXPECT_EQ(&tip, GetProp(h, L"WndX"));
    ToolInfo info;
    info.window = h;
    info.text = L"from base";
    EXPECT_EQ(1, SendMessage(h, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&info)));
    // The tooltip procedure keeps the width it was given.
    EXPECT_EQ(-1, SendMessage(h, TTM_SETMAXTIPWIDTH, 0, 300));
    EXPECT_EQ(300, SendMessage(h, TTM_SETMAXTIPWIDTH, 0, 200));
    EXPECT_GT(tip.seen, 0);
    DestroyWindow(h);
    EXPECT_TRUE(tip.final);
    EXPECT_EQ(nullptr, tip.GetHWND());
}

TEST_F(WindowTest, ProgramIconAtBothSizes) {
    TestWindow win;
    const HWindow h = Open(win);
    win.SetIcon();
    const auto big = reinterpret_cast<HIcon>(SendMessage(h, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HIcon>(SendMessage(h, WM_GETICON, ICON_SMALL, 0));
    ASSERT_TRUE(big);
    ASSERT_TRUE(small);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), GetIconBitmap(big)->Width());
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), GetIconBitmap(small)->Width());
    EXPECT_EQ(0xFF0000FFu, GetIconBitmap(big)->GetPixel(1, 1));  // the picture's blue
    win.SetIcon();  // again: the old icons are replaced
}

TEST_F(WindowTest, FolderChooserWithoutADisplayReportsCancel) {
    TestWindow win;
    Open(win);
    std::wstring path = L"unchanged";
    EXPECT_FALSE(win.BrowseForFolder(path));
    EXPECT_EQ(L"unchanged", path);
}

// ---------------------------------------------------------------------------
// Modal loops.

class ModalTest : public OffscreenTest {
protected:
    static constexpr std::uint32_t WM_TEST_STEP = WM_APP + 100;
};

class ScriptedDialog : public TestWindow {
public:
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == WM_APP + 100 && onStep) {
            onStep();
            return 0;
        }
        return TestWindow::HandleMessage(message, wParam, lParam);
    }
    std::function<void()> onStep;
};

TEST_F(ModalTest, NestedModalDialogsDisableAndRestoreTheirOwners) {
    TestWindow main;
    const HWindow m = Open(main, 400, 300);
    ScriptedDialog first, second;
    std::vector<std::string> log;
    bool ownerDisabledInFirst = false, firstDisabledInSecond = false;

    second.onStep = [&] {
        firstDisabledInSecond = !IsWindowEnabled(first.GetHWND());
        log.push_back("second closes");
        second.Close();
    };
    first.onStep = [&] {
        ownerDisabledInFirst = !IsWindowEnabled(m);
        log.push_back("first opens second");
        second.Create(first.GetHWND(), L"second", WS_POPUP, 0, 10, 10, 50, 50);
        second.PostMessage(WM_TEST_STEP);
        second.ShowModal();
        log.push_back("second returned");
        first.Close();
    };
    first.Create(m, L"first", WS_POPUP, 0, 0, 0, 80, 80);
    first.PostMessage(WM_TEST_STEP);
    platform::offscreen::SetAutoAdvance(true);
    first.ShowModal();
    log.push_back("first returned");
    EXPECT_EQ((std::vector<std::string>{"first opens second", "second closes", "second returned",
                                        "first returned"}),
              log);
    EXPECT_TRUE(ownerDisabledInFirst);
    EXPECT_TRUE(firstDisabledInSecond);
    EXPECT_TRUE(IsWindowEnabled(m));
    EXPECT_FALSE(IsWindow(first.GetHWND()));
}

TEST_F(ModalTest, QuitDuringAModalDialogEndsTheOuterLoopToo) {
    TestWindow main;
    const HWindow m = Open(main, 400, 300);
    ScriptedDialog dialog;
    dialog.onStep = [] { PostQuitMessage(7); };
    dialog.Create(m, L"dialog", WS_POPUP, 0, 0, 0, 80, 80);
    dialog.PostMessage(WM_TEST_STEP);
    platform::offscreen::SetAutoAdvance(true);
    dialog.ShowModal();
    EXPECT_TRUE(IsWindowEnabled(m));
    // The quit was posted again for the main loop.
    EXPECT_EQ(7, ZRPaintManager::MessageLoop());
    DestroyWindow(dialog.GetHWND());
}

}  // namespace
}  // namespace Korvane
