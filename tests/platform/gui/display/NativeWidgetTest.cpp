// A toolkit entry hosted in a child window: focus moves both ways and its
// keys pass through the message loop before they reach it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/gui/NativeHost.h"
#include "platform/gui/PopupWindow.h"
#include "platform/gui/Window.h"
#include "support/KeyRepeat.h"

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;

std::vector<std::pair<std::uint32_t, WParam>> g_focusLog;
// A key the windows answer themselves (as a box answers Return), never
// passing it on to the default handling; 0: none.
WParam g_answeredKey = 0;

LResult HostProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (m == WM_KILLFOCUS || m == WM_SETFOCUS) g_focusLog.push_back({m, wp});
    if ((m == WM_KEYDOWN || m == WM_KEYUP) && g_answeredKey && wp == g_answeredKey) return 0;
    if (m == WM_PAINT) {
        PaintStruct ps;
        BeginPaint(h, &ps);
        Rect rc;
        GetClientRect(h, &rc);
        ps.dc->FillRect(rc, 0xFFDDE4EEu);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Dispatches everything except the keys `skip` says to take.
void Pump(const std::function<bool(const Msg&)>& take = nullptr) {
    Msg msg;
    while (PeekMessage(&msg, true)) {
        if (take && take(msg)) continue;
        DispatchMessage(msg);
    }
}

void RunWhilePumping(const std::string& command,
                     const std::function<bool(const Msg&)>& take = nullptr) {
    auto done = std::async(std::launch::async, [&] { return std::system(command.c_str()); });
    while (done.wait_for(5ms) != std::future_status::ready) Pump(take);
    for (int i = 0; i < 40; ++i) {
        Pump(take);
        std::this_thread::sleep_for(5ms);
    }
}

// Pumps until the entry reads `text`, for 10 s at most.
bool PumpUntilText(GtkWidget* entry, const char* text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::string(gtk_entry_get_text(GTK_ENTRY(entry))) != text) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A window at (100, 100) with a child at (50, 60) hosting a text entry.
struct EntryHost {
    HWindow top = nullptr;
    HWindow child = nullptr;
    GtkWidget* entry = nullptr;
};

void OpenEntryHost(EntryHost& host) {
    ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
    WindowClassInfo info;
    info.name = L"EntryHost";
    info.proc = HostProc;
    RegisterWindowClass(info);
    host.top = CreateWindowEx(0, L"EntryHost", L"EntryHost", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                              200, nullptr, nullptr);
    host.child = CreateWindowEx(0, L"EntryHost", L"", WS_CHILD | WS_VISIBLE, 50, 60, 200, 30,
                                host.top, nullptr);
    ASSERT_NE(host.child, nullptr);
    host.entry = gtk_entry_new();
    ASSERT_TRUE(AttachNativeWidget(host.child, host.entry));
    // A click sent before the X server shows the window goes to whatever is
    // under the pointer then.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!gtk_widget_get_mapped(host.entry) && std::chrono::steady_clock::now() < end) {
        Pump();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(host.entry));
    RunWhilePumping("sleep 0.2");
}

TEST(NativeWidget, FocusAndKeysGoThroughTheWindowSystem) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    EntryHost host;
    ASSERT_NO_FATAL_FAILURE(OpenEntryHost(host));
    HWindow top = host.top;
    HWindow child = host.child;
    GtkWidget* entry = host.entry;
    EXPECT_EQ(GetNativeWidget(child), entry);
    RunWhilePumping("sleep 0.3");
    EXPECT_EQ(GetFocus(), top);

    // Clicking into the entry focuses the child window.
    g_focusLog.clear();
    RunWhilePumping("xdotool mousemove 200 175 click 1 sleep 0.2");
    EXPECT_EQ(GetFocus(), child);
    ASSERT_FALSE(g_focusLog.empty());
    EXPECT_EQ(g_focusLog.front(),
              (std::pair<std::uint32_t, WParam>{WM_KILLFOCUS, reinterpret_cast<WParam>(child)}));

    // Keys come out of the loop for the child; the ones the loop takes never
    // reach the entry.
    int takenX = 0;
    RunWhilePumping("xdotool type --delay 40 'axb'", [&](const Msg& m) {
        if (m.window == child && (m.message == WM_KEYDOWN || m.message == WM_KEYUP) &&
            m.wParam == 'X') {
            ++takenX;
            return true;
        }
        return false;
    });
    EXPECT_EQ(takenX, 2);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "ab");

    // Keys typed while the loop is busy all wait for it, in their order.
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    ASSERT_EQ(std::system("xdotool type --delay 5 'abcdefghijklmnopqrstuvwxyz0123456789'"), 0);
    RunWhilePumping("sleep 0.3");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "abcdefghijklmnopqrstuvwxyz0123456789");

    // Focusing the painted window takes the focus from the entry.
    SetFocus(top);
    RunWhilePumping("sleep 0.1");
    EXPECT_FALSE(gtk_widget_has_focus(entry));
    SetFocus(child);
    RunWhilePumping("sleep 0.1");
    EXPECT_TRUE(gtk_widget_has_focus(entry));

    DestroyWindow(top);
    ShutdownWindowSystem();
}

// A key held down in the entry with the server repeating it, each of its
// messages kept from the entry, by the loop or by the window's own answer:
// none of them is handed to the entry later, in place of another key. The
// keys typed after it reach the entry at once, each as itself.
TEST(NativeWidget, AHeldKeyKeptFromTheEntryLeavesNothingBehind) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    EntryHost host;
    ASSERT_NO_FATAL_FAILURE(OpenEntryHost(host));
    RunWhilePumping("xdotool mousemove 200 175 click 1 sleep 0.2");
    ASSERT_EQ(GetFocus(), host.child);
    Korvane::testsupport::KeyRepeatOn repeat;
    ASSERT_TRUE(repeat.IsOn());

    const auto takeX = [&](const Msg& m) {
        return m.window == host.child && (m.message == WM_KEYDOWN || m.message == WM_KEYUP) &&
               m.wParam == 'X';
    };
    struct Case {
        const char* name;
        bool loopTakes;  // else the window answers it
    };
    for (const Case& c :
         {Case{"taken out of the loop", true}, Case{"answered by the window", false}}) {
        SCOPED_TRACE(c.name);
        gtk_entry_set_text(GTK_ENTRY(host.entry), "");
        g_answeredKey = c.loopTakes ? 0 : 'X';
        // About 25 repeats: more presses than the messages' tags tell apart.
        RunWhilePumping("xdotool keydown x sleep 1.3 keyup x",
                        c.loopTakes ? std::function<bool(const Msg&)>(takeX) : nullptr);
        RunWhilePumping("xdotool type --delay 60 'ab'");
        EXPECT_TRUE(PumpUntilText(host.entry, "ab")) << gtk_entry_get_text(GTK_ENTRY(host.entry));
        RunWhilePumping("xdotool type --delay 60 'cd'");
        EXPECT_TRUE(PumpUntilText(host.entry, "abcd")) << gtk_entry_get_text(GTK_ENTRY(host.entry));
    }
    g_answeredKey = 0;
    DestroyWindow(host.top);
    ShutdownWindowSystem();
}

// A drop-down list over a window whose hosted widget has the focus: the
// focus events its input grab causes in the widget must not take the focus
// back, or the list closes as soon as it opens.
TEST(NativeWidget, APopUpHoldingTheInputKeepsTheFocusFromAHostedWidget) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    EntryHost host;
    ASSERT_NO_FATAL_FAILURE(OpenEntryHost(host));
    HWindow top = host.top;
    HWindow child = host.child;
    GtkWidget* entry = host.entry;
    RunWhilePumping("xdotool mousemove 200 175 click 1 sleep 0.2");
    ASSERT_EQ(GetFocus(), child);

    HWindow popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"EntryHost", L"", WS_POPUP,
                                   120, 140, 160, 120, top, nullptr);
    ASSERT_NE(popup, nullptr);
    ShowWindow(popup, SW_SHOW);
    SetFocus(popup);
    ASSERT_TRUE(GrabPopupInput(popup));
    g_focusLog.clear();
    // A web view takes its focus-in again while the grab holds the input,
    // as the toolkit would send it.
    GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
    focusIn->focus_change.in = TRUE;
    focusIn->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(entry)));
    gtk_widget_send_focus_change(entry, focusIn);
    gdk_event_free(focusIn);
    RunWhilePumping("sleep 0.5");
    EXPECT_EQ(GetFocus(), popup);
    for (const auto& [message, other] : g_focusLog) {
        EXPECT_NE(message, static_cast<std::uint32_t>(WM_KILLFOCUS)) << other;
    }

    // Released, the program's windows take the focus again as the window
    // system gives it.
    ReleasePopupInput(popup);
    DestroyWindow(popup);
    RunWhilePumping("xdotool mousemove 200 175 click 1 sleep 0.2");
    EXPECT_EQ(GetFocus(), child);
    DestroyWindow(top);
    ShutdownWindowSystem();
}

}  // namespace
