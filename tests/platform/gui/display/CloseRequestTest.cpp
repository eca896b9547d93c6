// The window manager's close request (WM_DELETE_WINDOW) reaches a top-level
// window once, also while the toolkit holds back its events: a frame of the
// window that never finishes (its updates frozen after the frame began)
// keeps every event the toolkit has not yet delivered away from the program.
#include <gtest/gtest.h>

// After the test framework: Xlib defines Bool as a macro.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "DisplayPump.h"
#include "platform/gui/Window.h"
#include "support/CloseRequest.h"

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;
using gui_display_test::PumpUntil;

int g_closes = 0;

// Counts the close requests and keeps the window.
LResult KeepingProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (m == WM_CLOSE) {
        ++g_closes;
        return 0;
    }
    if (m == WM_PAINT) {
        PaintStruct ps;
        BeginPaint(h, &ps);
        Rect rc;
        GetClientRect(h, &rc);
        ps.dc->FillRect(rc, 0xFFF4ECD8u);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

GtkWidget* ToplevelTitled(const char* title) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(it->data));
        if (t && std::string(t) == title) found = GTK_WIDGET(it->data);
    }
    g_list_free(all);
    return found;
}

// Freezes the window's updates in the next frame, just after the toolkit
// has begun holding back its events: the frame then never finishes until
// Thaw.
struct FrameFreezer {
    GdkWindow* window = nullptr;
    gulong handler = 0;
    bool armed = false;
    bool frozen = false;

    static void OnFlushEvents(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<FrameFreezer*>(data);
        if (!self->armed || self->frozen) return;
        self->frozen = true;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_freeze_toplevel_updates_libgtk_only(self->window);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    void Arm(GdkWindow* w) {
        window = w;
        armed = true;
        GdkFrameClock* clock = gdk_window_get_frame_clock(w);
        handler = g_signal_connect(clock, "flush-events", G_CALLBACK(OnFlushEvents), this);
        gdk_frame_clock_request_phase(clock, GdkFrameClockPhase(GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS |
                                                                GDK_FRAME_CLOCK_PHASE_PAINT));
    }
    void Thaw() {
        if (!frozen) return;
        frozen = false;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_thaw_toplevel_updates_libgtk_only(window);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    ~FrameFreezer() {
        if (!window) return;
        g_signal_handler_disconnect(gdk_window_get_frame_clock(window), handler);
        Thaw();
    }
};

class CloseRequest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        WindowClassInfo info;
        info.name = L"TomelCloseRequest";
        info.proc = KeepingProc;
        RegisterWindowClass(info);
        g_closes = 0;
    }
    void TearDown() override {
        if (IsWindowSystemRunning()) ShutdownWindowSystem();
    }
};

TEST_P(CloseRequest, ReachesTheWindowOnce) {
    const bool heldBack = GetParam();
    HWindow h = CreateWindowEx(0, L"TomelCloseRequest", L"TomelCloseRequest", WS_POPUP | WS_VISIBLE,
                               120, 100, 320, 200, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    GtkWidget* toplevel = ToplevelTitled("TomelCloseRequest");
    ASSERT_NE(toplevel, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(toplevel); }, 10s));
    GdkWindow* native = gtk_widget_get_window(toplevel);
    FrameFreezer freezer;
    if (heldBack) {
        freezer.Arm(native);
        ASSERT_TRUE(PumpUntil([&] { return freezer.frozen; }, 10s));
    }
    ASSERT_TRUE(Korvane::testsupport::RequestClose(std::to_string(GDK_WINDOW_XID(native))));
    EXPECT_TRUE(PumpUntil([] { return g_closes > 0; }, 10s))
        << (heldBack ? "the close was held back with the frame" : "the close never came");
    // The toolkit's own delete event for the same request, once it delivers
    // its events again, closes nothing more.
    if (heldBack) {
        freezer.Thaw();
        gtk_widget_queue_draw(toplevel);
    }
    PumpUntil([] { return false; }, 1s);
    EXPECT_EQ(g_closes, 1);
    DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(Frames, CloseRequest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WhileAFrameHoldsEventsBack"
                                                           : "WhenEventsFlow");
                         });

}  // namespace
