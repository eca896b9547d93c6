// The program's own loop while a file or folder chooser shows: posted
// messages, tasks, timers and paints are served as under a modal window;
// WM_QUIT ends the chooser and is posted again; the chooser goes with its
// owner's window; a second chooser asked for meanwhile is refused at once.
// The chooser is a real GTK chooser on the test's X server, answered by the
// test through its response.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "DisplayPump.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "support/ToolkitWindows.h"

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;
using gui_display_test::PumpUntil;

constexpr const char* kChooserTitle = "Chooser over its owner";
constexpr std::uint32_t kPing = WM_USER + 7;
constexpr std::uintptr_t kTick = 41;

// The chooser of this test while it is on the screen; null when none is.
GtkWidget* ShownChooser() {
    GtkWindow* window = Korvane::testsupport::ToolkitWindowTitled(kChooserTitle);
    return window && gtk_widget_get_mapped(GTK_WIDGET(window)) ? GTK_WIDGET(window) : nullptr;
}

// What the owner's window was given.
struct Served {
    std::atomic<int> posted{0};
    std::atomic<int> tasks{0};
    std::atomic<int> ticks{0};
    std::atomic<int> paints{0};
};
Served* g_served = nullptr;

LResult OwnerProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (g_served && m == kPing) ++g_served->posted;
    if (g_served && m == WM_TIMER && wp == kTick) ++g_served->ticks;
    if (m == WM_PAINT) {
        PaintStruct ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        if (g_served) ++g_served->paints;
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// A chooser run from the toolkit's side: `shown` is called once the chooser
// is on the screen; the chooser is cancelled (as its Cancel button would)
// once `answerWhen` holds, or after the time limit (timedOut).
struct Watch {
    std::function<void()> shown;
    std::function<bool()> answerWhen;
    std::chrono::steady_clock::time_point limit;
    bool sawIt = false;
    bool timedOut = false;
};

gboolean WatchChooser(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    GtkWidget* chooser = ShownChooser();
    if (!watch->sawIt) {
        if (!chooser) return G_SOURCE_CONTINUE;
        watch->sawIt = true;
        if (watch->shown) watch->shown();
        return G_SOURCE_CONTINUE;
    }
    const bool late = std::chrono::steady_clock::now() > watch->limit;
    if (!chooser) return late ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    if (watch->answerWhen && watch->answerWhen()) {
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
    if (!late) return G_SOURCE_CONTINUE;
    watch->timedOut = true;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

class ChooserLoop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        WindowClassInfo info;
        info.name = L"TomelChooserLoopOwner";
        info.proc = OwnerProc;
        RegisterWindowClass(info);
        g_served = &served_;
        owner_ = CreateWindowEx(0, L"TomelChooserLoopOwner", L"TomelChooserLoopOwner",
                                WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return served_.paints > 0; }, 10s));
    }
    void TearDown() override {
        g_served = nullptr;
        if (owner_ && IsWindow(owner_)) DestroyWindow(owner_);
        if (IsWindowSystemRunning()) ShutdownWindowSystem();
    }

    // Runs the folder chooser over the owner with `watch` looking at it;
    // what the chooser gave back. The limit is far beyond what a served
    // loop needs, even on a loaded machine.
    bool RunFolderChooser(Watch& watch) {
        watch.limit = std::chrono::steady_clock::now() + 30s;
        const guint timer = g_timeout_add(20, WatchChooser, &watch);
        std::wstring path;
        const bool chosen = ChooseFolder(owner_, L"Chooser over its owner", &path);
        if (g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
        return chosen;
    }

    Served served_;
    HWindow owner_ = nullptr;
};

TEST_F(ChooserLoop, PostedMessagesTasksTimersAndPaintsAreServedWhileItShows) {
    std::thread sender;
    const int paintsBefore = served_.paints;
    Watch watch;
    // From another thread, as the window link and downloads send them.
    watch.shown = [&] {
        sender = std::thread([this] {
            PostMessage(owner_, kPing, 0, 0);
            RunOnUiThread([this] { ++served_.tasks; });
            SetTimer(owner_, kTick, 30);
            InvalidateRect(owner_, nullptr, false);
        });
    };
    watch.answerWhen = [&] {
        return served_.posted > 0 && served_.tasks > 0 && served_.ticks >= 2 &&
               served_.paints > paintsBefore;
    };
    EXPECT_FALSE(RunFolderChooser(watch));
    if (sender.joinable()) sender.join();
    KillTimer(owner_, kTick);
    ASSERT_TRUE(watch.sawIt) << "the chooser did not show";
    EXPECT_FALSE(watch.timedOut) << "posted " << served_.posted << ", tasks " << served_.tasks
                                 << ", ticks " << served_.ticks << ", paints "
                                 << served_.paints - paintsBefore;
    // The owner takes input again.
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ChooserLoop, QuitEndsTheChooserAndIsPostedAgain) {
    Watch watch;
    watch.shown = [] { RunOnUiThread([] { PostQuitMessage(7); }); };
    EXPECT_FALSE(RunFolderChooser(watch));
    ASSERT_TRUE(watch.sawIt) << "the chooser did not show";
    EXPECT_FALSE(watch.timedOut) << "the chooser stayed under WM_QUIT";
    EXPECT_EQ(ShownChooser(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    // The quit is there for the loop the chooser ran under.
    Msg msg;
    bool quit = false;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!quit && std::chrono::steady_clock::now() < end) {
        if (!PeekMessage(&msg, true)) {
            std::this_thread::sleep_for(5ms);
        } else if (!(quit = msg.message == WM_QUIT)) {
            DispatchMessage(msg);
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ChooserLoop, TheChooserGoesWithItsOwnersWindow) {
    Watch watch;
    watch.shown = [this] { PostMessage(owner_, WM_CLOSE, 0, 0); };
    EXPECT_FALSE(RunFolderChooser(watch));
    ASSERT_TRUE(watch.sawIt) << "the chooser did not show";
    EXPECT_FALSE(watch.timedOut) << "the chooser outlived its owner";
    EXPECT_FALSE(IsWindow(owner_));
    EXPECT_EQ(Korvane::testsupport::ToolkitWindowTitled(kChooserTitle), nullptr);
}

// A message served under the chooser asks for another one: refused at once,
// the first one stays until it is answered.
LResult AskingProc(HWindow h, std::uint32_t m, WParam wp, LParam lp);
struct SecondAsk {
    bool asked = false;
    bool chosen = true;
    bool firstStayed = false;
} g_second;

LResult AskingProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (m != kPing) return OwnerProc(h, m, wp, lp);
    std::wstring path;
    g_second.chosen = ChooseOpenFile(h, L"Second chooser", {{L"Text", {L"*.txt"}}}, &path);
    g_second.asked = true;
    g_second.firstStayed = ShownChooser() != nullptr;
    return 0;
}

TEST_F(ChooserLoop, ASecondChooserAskedForMeanwhileIsRefused) {
    g_second = {};
    SetWindowProc(owner_, AskingProc);
    Watch watch;
    watch.shown = [this] { PostMessage(owner_, kPing, 0, 0); };
    watch.answerWhen = [] { return g_second.asked; };
    EXPECT_FALSE(RunFolderChooser(watch));
    ASSERT_TRUE(watch.sawIt) << "the chooser did not show";
    EXPECT_FALSE(watch.timedOut) << "the request for a second chooser was not served";
    EXPECT_TRUE(g_second.asked);
    EXPECT_FALSE(g_second.chosen);
    EXPECT_TRUE(g_second.firstStayed);
    EXPECT_EQ(Korvane::testsupport::ToolkitWindowTitled("Second chooser"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

}  // namespace
