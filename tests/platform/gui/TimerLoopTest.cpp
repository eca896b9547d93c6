#include <atomic>
#include <thread>

#include "platform/gui/GuiTestSupport.h"

namespace gui_test {
namespace {

using Loop = OffscreenTest;

std::vector<std::pair<HWindow, WParam>> TimerLog() {
    std::vector<std::pair<HWindow, WParam>> out;
    for (auto& r : Only({WM_TIMER})) out.push_back({r.window, r.wParam});
    return out;
}

TEST_F(Loop, TimersPerWindowAndIdFireInDueOrder) {
    HWindow a = MakeWindow(0, 0, 10, 10);
    HWindow b = MakeWindow(20, 0, 10, 10);
    Log().clear();
    ASSERT_TRUE(SetTimer(a, 10, 100));
    ASSERT_TRUE(SetTimer(b, 10, 130));
    ASSERT_TRUE(SetTimer(a, 11, 250));
    const std::uint32_t start = GetTickCount();
    Msg msg;
    std::vector<std::uint32_t> times;
    while (Only({WM_TIMER}).size() < 5 && GetMessage(&msg)) {
        if (msg.message == WM_TIMER) times.push_back(GetTickCount() - start);
        DispatchMessage(msg);
    }
    std::vector<std::pair<HWindow, WParam>> expected{{a, 10}, {b, 10}, {a, 10}, {a, 11}, {b, 10}};
    EXPECT_EQ(TimerLog(), expected);
    EXPECT_EQ(times, (std::vector<std::uint32_t>{100, 130, 200, 250, 260}));
}

TEST_F(Loop, ResettingRestartsKillingStopsAndTimersNeverPileUp) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    offscreen::SetAutoAdvance(false);
    SetTimer(h, 1, 100);
    offscreen::AdvanceTime(90);
    SetTimer(h, 1, 100);  // restarts: due 100 ms from now, one timer only
    offscreen::AdvanceTime(50);
    Log().clear();
    offscreen::PumpMessages();
    EXPECT_TRUE(TimerLog().empty());
    offscreen::AdvanceTime(1000);  // ten periods late: still one message
    offscreen::PumpMessages();
    EXPECT_EQ(TimerLog().size(), 1u);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    offscreen::AdvanceTime(1000);
    Log().clear();
    offscreen::PumpMessages();
    EXPECT_TRUE(TimerLog().empty());
    SetTimer(h, 2, 100);
    DestroyWindow(h);
    EXPECT_FALSE(KillTimer(h, 2));  // gone with the window
    EXPECT_FALSE(SetTimer(h, 2, 100));
}

TEST_F(Loop, PostsFromOtherThreadsArriveInOrderAndDeadWindowsDropThem) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    HWindow gone = MakeWindow(20, 0, 10, 10);
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) PostMessage(h, WM_APP + 5, i, 0);
        PostMessage(gone, WM_APP + 6, 0, 0);
        InvalidateRect(h, nullptr, false);
        SetTimer(h, 3, 50);
    });
    worker.join();
    DestroyWindow(gone);
    Log().clear();
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(), 0);
    auto posted = Only({WM_APP + 5, WM_APP + 6});
    ASSERT_EQ(posted.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(posted[i].wParam, static_cast<WParam>(i));
}

TEST_F(Loop, SendMessageFromAnotherThreadRunsOnTheUiThread) {
    HWindow h = MakeWindow(0, 0, 10, 10);
    std::thread::id seenOn;
    Respond() = [&](HWindow, std::uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m == WM_APP) {
            seenOn = std::this_thread::get_id();
            return static_cast<LResult>(w * 2);
        }
        return std::nullopt;
    };
    std::atomic<LResult> result{0};
    std::thread worker([&] {
        result = SendMessage(h, WM_APP, 21, 0);
        PostQuitMessage(0);
    });
    RunMessageLoop();
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(seenOn, std::this_thread::get_id());
}

// A modal loop as the window bases run it: the owner is disabled while the
// dialog lives; WM_QUIT ends the inner loop and is posted again for the outer.
void RunModal(HWindow dialog, bool* sawQuit) {
    HWindow owner = GetWindow(dialog, GW_OWNER);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableWindow(owner, false);
    Msg msg;
    *sawQuit = false;
    while (IsWindow(dialog)) {
        if (!GetMessage(&msg)) {
            *sawQuit = true;
            break;
        }
        if (msg.message == WM_CLOSE && msg.window == dialog) EnableWindow(owner, true);
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    EnableWindow(owner, true);
    if (*sawQuit) PostQuitMessage(static_cast<int>(msg.wParam));
}

TEST_F(Loop, NestedModalLoopsEndOnCloseAndPassQuitOutwards) {
    HWindow owner = MakeWindow(0, 0, 300, 300);
    RegisterRecordingClass(L"Dialog");
    for (bool quit : {false, true}) {
        HWindow dialog =
            CreateWindowEx(0, L"Dialog", L"", WS_POPUP, 10, 10, 100, 100, owner, nullptr);
        bool sawQuit = false;
        bool ownerDisabledInside = false;
        bool outerEnded = false;
        Respond() = [&](HWindow w, std::uint32_t m, WParam, LParam) -> std::optional<LResult> {
            if (w == dialog && m == WM_APP + 1) {
                ownerDisabledInside = !IsWindowEnabled(owner);
                if (quit) {
                    PostQuitMessage(7);
                } else {
                    PostMessage(dialog, WM_CLOSE, 0, 0);
                }
            }
            if (w == owner && m == WM_APP + 2) {
                RunModal(dialog, &sawQuit);
                outerEnded = true;
            }
            return std::nullopt;
        };
        PostMessage(owner, WM_APP + 2, 0, 0);
        PostMessage(dialog, WM_APP + 1, 0, 0);
        if (quit) {
            EXPECT_EQ(RunMessageLoop(), 7);  // the outer loop ends too
            EXPECT_TRUE(sawQuit);
            DestroyWindow(dialog);
        } else {
            Msg msg;
            while (!outerEnded && GetMessage(&msg)) DispatchMessage(msg);
            EXPECT_FALSE(sawQuit);
            EXPECT_FALSE(IsWindow(dialog));
        }
        EXPECT_TRUE(outerEnded);
        EXPECT_TRUE(ownerDisabledInside);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

}  // namespace
}  // namespace gui_test
