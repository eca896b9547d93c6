#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/WindowCore.h"

namespace gui_test {
namespace {

using Input = OffscreenTest;
using offscreen::Button;

constexpr std::uint32_t kMouse[] = {
    WM_NCHITTEST,      WM_SETCURSOR,   WM_MOUSEMOVE,     WM_LBUTTONDOWN, WM_LBUTTONUP,
    WM_LBUTTONDBLCLK,  WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_MOUSELEAVE,  WM_MOUSEHOVER,
    WM_CAPTURECHANGED, WM_RBUTTONDOWN, WM_RBUTTONUP,     WM_CONTEXTMENU};

std::vector<Received> MouseLog() {
    std::vector<Received> out;
    for (const auto& r : Log()) {
        if (std::find(std::begin(kMouse), std::end(kMouse), r.message) != std::end(kMouse)) {
            out.push_back(r);
        }
    }
    return out;
}

TEST_F(Input, PointerEventsComeAfterHitTestAndSetCursor) {
    HWindow h = MakeWindow(100, 100, 200, 100);
    Log().clear();
    offscreen::MovePointer({130, 140});
    offscreen::PumpMessages();
    auto log = MouseLog();
    ASSERT_EQ(Numbers(log), (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_EQ(log[0].lParam, MakeLParam(130, 140));  // screen point
    EXPECT_EQ(log[1].wParam, reinterpret_cast<WParam>(h));
    EXPECT_EQ(log[1].lParam, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(log[2].lParam, MakeLParam(30, 40));  // client point
    EXPECT_EQ(GetStandardCursorId(GetCursor()), IDC_ARROW);

    // A caption answer turns the same events into non-client messages.
    Respond() = [](HWindow, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_NCHITTEST) return HTCAPTION;
        return std::nullopt;
    };
    Log().clear();
    offscreen::MovePointer({131, 141});
    offscreen::PumpMessages();
    log = MouseLog();
    ASSERT_EQ(Numbers(log),
              (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_NCMOUSEMOVE}));
    EXPECT_EQ(log[1].lParam, MakeLParam(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(log[2].wParam, static_cast<WParam>(HTCAPTION));
    EXPECT_EQ(log[2].lParam, MakeLParam(131, 141));
}

TEST_F(Input, BorderHitTestSetsTheSizingCursor) {
    MakeWindow(100, 100, 200, 100);
    struct Case {
        int hit;
        int cursor;
    } cases[] = {{HTLEFT, IDC_SIZEWE},         {HTBOTTOM, IDC_SIZENS}, {HTTOPLEFT, IDC_SIZENWSE},
                 {HTBOTTOMLEFT, IDC_SIZENESW}, {HTCAPTION, IDC_ARROW}, {HTCLIENT, IDC_ARROW}};
    int x = 150;
    for (const auto& c : cases) {
        Respond() = [&](HWindow, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
            if (m == WM_NCHITTEST) return c.hit;
            return std::nullopt;
        };
        SetCursor(LoadStandardCursor(IDC_WAIT));
        offscreen::MovePointer({x++, 150});
        offscreen::PumpMessages();
        EXPECT_EQ(GetStandardCursorId(GetCursor()), c.cursor) << "hit " << c.hit;
    }
}

struct ClickCase {
    const char* name;
    std::uint32_t classStyle;
    std::uint32_t gapMs;
    int dx;
    std::uint32_t secondMessage;
};

class DoubleClick : public OffscreenTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClick, SecondPressIsDoubleClickOnlyWhenAllowed) {
    const auto& c = GetParam();
    MakeWindow(0, 0, 100, 100, c.classStyle);
    offscreen::MovePointer({50, 50});
    offscreen::PressButton(Button::Left);
    offscreen::ReleaseButton(Button::Left);
    offscreen::PumpMessages();
    offscreen::AdvanceTime(c.gapMs);
    offscreen::MovePointer({50 + c.dx, 50});
    offscreen::PumpMessages();
    Log().clear();
    offscreen::PressButton(Button::Left);
    offscreen::PumpMessages();
    auto presses = Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].message, c.secondMessage);
    EXPECT_EQ(presses[0].wParam & MK_LBUTTON, MK_LBUTTON);
    auto cursor = Only({WM_SETCURSOR});
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(cursor[0].lParam)), WM_LBUTTONDOWN);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleClick,
                         ::testing::Values(ClickCase{"Dblclks", CS_DBLCLKS, 100, 0,
                                                     WM_LBUTTONDBLCLK},
                                           ClickCase{"NoClassStyle", 0, 100, 0, WM_LBUTTONDOWN},
                                           ClickCase{"TooSlow", CS_DBLCLKS, 600, 0, WM_LBUTTONDOWN},
                                           ClickCase{"TooFar", CS_DBLCLKS, 100, 5, WM_LBUTTONDOWN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Input, ThirdQuickClickIsAPlainPressAgain) {
    MakeWindow(0, 0, 100, 100, CS_DBLCLKS);
    offscreen::MovePointer({10, 10});
    for (int i = 0; i < 3; ++i) {
        offscreen::PressButton(Button::Left);
        offscreen::ReleaseButton(Button::Left);
    }
    Log().clear();
    offscreen::PumpMessages();
    EXPECT_EQ(Numbers(Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})),
              (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, LeaveTrackingFiresOnceWhenThePointerLeaves) {
    HWindow h = MakeWindow(100, 100, 100, 100);
    offscreen::MovePointer({150, 150});
    offscreen::PumpMessages();
    TrackMouseEventInfo t{TME_LEAVE, h, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(t));
    Log().clear();
    offscreen::MovePointer({160, 150});
    offscreen::MovePointer({400, 400});
    offscreen::MovePointer({401, 400});
    offscreen::PumpMessages();
    EXPECT_EQ(Numbers(Only({WM_MOUSEMOVE, WM_MOUSELEAVE})),
              (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_MOUSELEAVE}));

    // Arming while the pointer is already outside reports the leave at once.
    Log().clear();
    TrackMouseEvent(t);
    offscreen::PumpMessages();
    EXPECT_EQ(Only({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(Input, LeaveWhileTheButtonIsHeldThenReleaseOutsideGoesToTheCapture) {
    HWindow h = MakeWindow(100, 100, 100, 100);
    Respond() = [](HWindow w, std::uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_LBUTTONDOWN) SetCapture(w);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        if (m == WM_MOUSEMOVE && GetXParam(l) >= 0) TrackMouseEvent({TME_LEAVE, w, HOVER_DEFAULT});
        return std::nullopt;
    };
    offscreen::MovePointer({150, 150});
    offscreen::PressButton(Button::Left);
    offscreen::PumpMessages();
    EXPECT_EQ(GetCapture(), h);
    Log().clear();
    offscreen::MovePointer({50, 60});  // outside, button still down
    offscreen::ReleaseButton(Button::Left);
    offscreen::PumpMessages();
    auto log = Only(
        {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSELEAVE, WM_LBUTTONUP, WM_CAPTURECHANGED});
    ASSERT_EQ(Numbers(log), (std::vector<std::uint32_t>{WM_MOUSELEAVE, WM_MOUSEMOVE, WM_LBUTTONUP,
                                                        WM_CAPTURECHANGED}));
    EXPECT_EQ(log[1].lParam,
              MakeLParam(-50, -40));  // captured: client coordinates outside the window
    EXPECT_EQ(PointFromLParam(log[2].lParam), (Point{-50, -40}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, HoverAfterTheTimeUnlessThePointerMovesAway) {
    HWindow h = MakeWindow(0, 0, 200, 200);
    offscreen::SetAutoAdvance(false);
    offscreen::MovePointer({50, 50});
    offscreen::PumpMessages();
    TrackMouseEvent({TME_HOVER | TME_LEAVE, h, 300});
    Log().clear();
    offscreen::AdvanceTime(200);
    offscreen::MovePointer({51, 51});  // inside the hover rectangle: the clock keeps running
    offscreen::PumpMessages();
    offscreen::AdvanceTime(100);
    offscreen::PumpMessages();
    auto hover = Only({WM_MOUSEHOVER});
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].lParam, MakeLParam(51, 51));

    TrackMouseEvent({TME_HOVER, h, 300});
    Log().clear();
    offscreen::AdvanceTime(200);
    offscreen::MovePointer({60, 60});  // out of the rectangle: starts again
    offscreen::PumpMessages();
    offscreen::AdvanceTime(200);
    offscreen::PumpMessages();
    EXPECT_TRUE(Only({WM_MOUSEHOVER}).empty());
    offscreen::AdvanceTime(100);
    offscreen::PumpMessages();
    EXPECT_EQ(Only({WM_MOUSEHOVER}).size(), 1u);
}

TEST_F(Input, CaptionDragAndBorderResizeMoveTheWindow) {
    int hit = HTCAPTION;
    Respond() = [&](HWindow, std::uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_NCHITTEST) return hit;
        if (m == WM_GETMINMAXINFO) {
            reinterpret_cast<MinMaxInfo*>(l)->minTrackSize = {150, 120};
            return 0;
        }
        return std::nullopt;
    };
    HWindow h = MakeWindow(100, 100, 200, 150);
    offscreen::MovePointer({150, 110});
    offscreen::PressButton(Button::Left);
    offscreen::MovePointer({180, 130});
    offscreen::MovePointer({190, 150});
    offscreen::ReleaseButton(Button::Left);
    Log().clear();
    offscreen::PumpMessages();
    Rect r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (Rect{140, 140, 340, 290}));
    EXPECT_EQ(Only({WM_ENTERSIZEMOVE}).size(), 1u);
    EXPECT_EQ(Only({WM_EXITSIZEMOVE}).size(), 1u);
    EXPECT_FALSE(Only({WM_MOVE}).empty());

    // Dragging the bottom-right corner inwards stops at the minimum size.
    hit = HTBOTTOMRIGHT;
    offscreen::MovePointer({338, 288});
    offscreen::PressButton(Button::Left);
    offscreen::MovePointer({200, 200});
    offscreen::ReleaseButton(Button::Left);
    offscreen::PumpMessages();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (Rect{140, 140, 290, 260}));
}

TEST_F(Input, KeysAndTextGoToTheFocusWindow) {
    HWindow a = MakeWindow(0, 0, 50, 50);
    HWindow b = MakeWindow(100, 0, 50, 50);
    Log().clear();
    EXPECT_EQ(SetFocus(a), b);
    auto focus = Only({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].window, b);
    EXPECT_EQ(focus[0].wParam, reinterpret_cast<WParam>(a));
    EXPECT_EQ(focus[1].window, a);
    EXPECT_EQ(focus[1].wParam, reinterpret_cast<WParam>(b));

    Log().clear();
    offscreen::PressKey(VK_TAB);
    offscreen::ReleaseKey(VK_TAB);
    offscreen::PressKey(VK_LMENU);
    offscreen::PressKey('F');
    offscreen::ReleaseKey('F');
    offscreen::ReleaseKey(VK_LMENU);
    offscreen::CommitText(U"a书\U0001F600");
    offscreen::PumpMessages();
    auto keys = Only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR});
    std::vector<std::pair<std::uint32_t, WParam>> got;
    for (auto& k : keys) {
        EXPECT_EQ(k.window, a);
        got.push_back({k.message, k.wParam});
    }
    std::vector<std::pair<std::uint32_t, WParam>> expected{
        {WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}, {WM_SYSKEYDOWN, VK_MENU},
        {WM_SYSKEYDOWN, 'F'}, {WM_SYSKEYUP, 'F'}, {WM_SYSKEYUP, VK_MENU},
        {WM_CHAR, L'a'},      {WM_CHAR, L'书'},   {WM_CHAR, 0x1F600}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(keys[1].lParam & (1u << 31), static_cast<LParam>(1u << 31));  // key-up bit
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

// A key held as the program loses the focus is released in another program
// (Alt of Alt+Tab): when the focus comes back, the keys are plain keys again,
// and a modifier held at that moment counts as held.
TEST_F(Input, KeysHeldAsTheFocusLeavesAreUpWhenItComesBack) {
    HWindow a = MakeWindow(0, 0, 50, 50);
    SetFocus(a);
    offscreen::PressKey(VK_LMENU);
    offscreen::FocusOtherProgram(a);
    offscreen::PumpMessages();
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);

    offscreen::FocusWindow(a);
    offscreen::PumpMessages();
    Log().clear();
    offscreen::PressKey(VK_F1 + 10);
    offscreen::ReleaseKey(VK_F1 + 10);
    offscreen::PumpMessages();
    auto keys = Only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[1].message, WM_KEYUP);

    offscreen::FocusOtherProgram(a);
    offscreen::FocusWindow(a, Korvane::platform::detail::RawInput::ModControl);
    offscreen::PumpMessages();
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
    offscreen::ReleaseKey(VK_LCONTROL);
    offscreen::PumpMessages();
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(Input, DisabledWindowsGetNoInput) {
    HWindow owner = MakeWindow(0, 0, 100, 100);
    EnableWindow(owner, false);
    Log().clear();
    offscreen::MovePointer({10, 10});
    offscreen::PressButton(Button::Left);
    offscreen::PressKey('A');
    offscreen::PumpMessages();
    EXPECT_TRUE(Only({WM_NCHITTEST, WM_LBUTTONDOWN, WM_KEYDOWN}).empty());
    EnableWindow(owner, true);
    offscreen::ReleaseButton(Button::Left);
    offscreen::PumpMessages();
    EXPECT_EQ(Only({WM_LBUTTONUP}).size(), 1u);
}

TEST_F(Input, WheelCarriesDeltaAndScreenPoint) {
    HWindow h = MakeWindow(100, 100, 100, 100);
    offscreen::MovePointer({120, 130});
    Log().clear();
    offscreen::TurnWheel(-120);
    offscreen::PumpMessages();
    auto wheel = Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].window, h);
    EXPECT_EQ(GetWheelDelta(wheel[0].wParam), -120);
    EXPECT_EQ(wheel[0].lParam, MakeLParam(120, 130));
}

TEST_F(Input, CloseRequestBecomesSysCommandThenClose) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    Log().clear();
    offscreen::RequestClose(h);
    offscreen::PumpMessages();
    EXPECT_EQ(Numbers(Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})),
              (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

// A disabled window hears the window manager's close request only while a
// modal window of its own (shown and taking input) holds it: the modal loop
// then closes that window first.
TEST_F(Input, CloseRequestForADisabledWindowOnlyUnderAModalWindowOfItsOwn) {
    struct Case {
        const char* what;
        bool dialog;         // an owned window exists
        bool dialogShown;    // ... and is shown
        bool dialogEnabled;  // ... and takes input
        bool heard;
    } const cases[] = {
        {"modal dialog open", true, true, true, true},
        {"no window of its own", false, false, false, false},
        {"its window hidden", true, false, true, false},
        {"its window disabled too", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWindow owner = MakeWindow(0, 0, 100, 100);
        HWindow dialog = nullptr;
        if (c.dialog) {
            dialog = CreateWindowEx(0, L"Rec0", L"", WS_POPUP | (c.dialogShown ? WS_VISIBLE : 0),
                                    10, 10, 50, 50, owner, nullptr);
            ASSERT_NE(dialog, nullptr);
            EnableWindow(dialog, c.dialogEnabled);
        }
        EnableWindow(owner, false);
        Log().clear();
        offscreen::RequestClose(owner);
        offscreen::PumpMessages();
        const auto heard = Only({WM_SYSCOMMAND});
        EXPECT_EQ(heard.size(), c.heard ? 1u : 0u);
        if (!heard.empty()) {
            EXPECT_EQ(heard[0].window, owner);
        }
        if (IsWindow(owner)) DestroyWindow(owner);
    }
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST_F(Input, ChildWindowsGetTheirOwnCoordinatesAndAskTheParentForTheCursor) {
    HWindow top = MakeWindow(100, 100, 300, 200);
    HWindow child =
        CreateWindowEx(0, L"Rec0", L"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 50, top, nullptr);
    ASSERT_NE(child, nullptr);
    Respond() = [&](HWindow w, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (w == top && m == WM_SETCURSOR) {
            SetCursor(LoadStandardCursor(IDC_HAND));
            return 1;
        }
        return std::nullopt;
    };
    Log().clear();
    offscreen::MovePointer({160, 150});
    offscreen::PumpMessages();
    auto log = Only({WM_SETCURSOR, WM_MOUSEMOVE});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].window, child);  // the child's default processing asks the parent
    EXPECT_EQ(log[1].window, top);
    EXPECT_EQ(log[1].wParam, reinterpret_cast<WParam>(child));
    EXPECT_EQ(log[2].window, child);
    EXPECT_EQ(log[2].lParam, MakeLParam(10, 10));
    EXPECT_EQ(GetStandardCursorId(GetCursor()), IDC_HAND);
    Rect r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (Rect{150, 140, 250, 190}));
}

TEST_F(Input, FocusComesBackToTheChildThatHadItWhenTheProgramIsReactivated) {
    HWindow top = MakeWindow(100, 100, 300, 200);
    HWindow child =
        CreateWindowEx(0, L"Rec0", L"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 50, top, nullptr);
    SetFocus(child);
    offscreen::FocusOtherProgram(top);
    offscreen::PumpMessages();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Log().clear();
    offscreen::FocusWindow(top);
    offscreen::PumpMessages();
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), top);
    auto act = Only({WM_ACTIVATE});
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(LoWord(act[0].wParam), WA_ACTIVE);
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST_F(Input, PressOnAnInactiveWindowActivatesItUnlessItRefuses) {
    HWindow a = MakeWindow(0, 0, 100, 100);
    HWindow b = MakeWindow(200, 0, 100, 100);
    ASSERT_EQ(GetActiveWindow(), b);
    LResult answer = MA_ACTIVATE;
    Respond() = [&](HWindow, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_MOUSEACTIVATE) return answer;
        return std::nullopt;
    };
    struct Case {
        LResult answer;
        bool activates;
        bool clickArrives;
    } cases[] = {{MA_NOACTIVATEANDEAT, false, false},
                 {MA_NOACTIVATE, false, true},
                 {MA_ACTIVATEANDEAT, true, false},
                 {MA_ACTIVATE, true, true}};
    for (const auto& c : cases) {
        SetFocus(b);
        answer = c.answer;
        Log().clear();
        offscreen::MovePointer({50, 50});
        offscreen::PressButton(offscreen::Button::Left);
        offscreen::ReleaseButton(offscreen::Button::Left);
        offscreen::PumpMessages();
        EXPECT_EQ(GetActiveWindow() == a, c.activates) << c.answer;
        EXPECT_EQ(Only({WM_LBUTTONDOWN}).size(), c.clickArrives ? 1u : 0u) << c.answer;
        auto ma = Only({WM_MOUSEACTIVATE});
        ASSERT_EQ(ma.size(), 1u);
        EXPECT_EQ(ma[0].lParam, MakeLParam(HTCLIENT, WM_LBUTTONDOWN));
        offscreen::AdvanceTime(1000);  // no double click next round
    }
    // An active window is not asked again.
    Log().clear();
    offscreen::PressButton(offscreen::Button::Left);
    offscreen::PumpMessages();
    EXPECT_TRUE(Only({WM_MOUSEACTIVATE}).empty());
}

}  // namespace
}  // namespace gui_test
