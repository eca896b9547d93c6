// The touches of a hosted widget while its window is disabled. The test's X
// server has no touch device, so the touches are the toolkit's own events
// put into its queue: they pass the window system's handler as a real
// touch screen's would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DisplayPump.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/Window.h"

namespace {

using namespace Korvane::platform;
using gui_display_test::PumpUntil;

LResult Proc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    return DefWindowProc(h, m, wp, lp);
}

// A window with a child hosting a widget that logs the touches reaching it:
// "begin 1" for the begin of touch 1, "end 1 outside" for an end away from
// the widget.
class HostedTouch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        WindowClassInfo info;
        info.name = L"TouchHost";
        info.proc = Proc;
        RegisterWindowClass(info);
        top_ = CreateWindowEx(0, L"TouchHost", L"TouchHost", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                              200, nullptr, nullptr);
        HWindow child = CreateWindowEx(0, L"TouchHost", L"", WS_CHILD | WS_VISIBLE, 20, 20, 200,
                                       100, top_, nullptr);
        box_ = gtk_event_box_new();
        gtk_widget_add_events(box_, GDK_TOUCH_MASK);
        g_signal_connect(box_, "touch-event", G_CALLBACK(OnTouch), &log_);
        ASSERT_TRUE(AttachNativeWidget(child, box_));
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_realized(box_); }));
    }
    void TearDown() override {
        if (top_) DestroyWindow(top_);
        if (IsWindowSystemRunning()) ShutdownWindowSystem();
    }

    static gboolean OnTouch(GtkWidget* widget, GdkEventTouch* e, gpointer data) {
        static const char* names[] = {"begin", "update", "end", "cancel"};
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        const bool inside = e->x >= 0 && e->y >= 0 && e->x < a.width && e->y < a.height;
        static_cast<std::vector<std::string>*>(data)->push_back(
            std::string(names[e->type - GDK_TOUCH_BEGIN]) + " " +
            std::to_string(GPOINTER_TO_UINT(e->sequence)) + (inside ? "" : " outside"));
        return TRUE;
    }

    // Puts a touch event of touch `id` in the middle of the widget into the
    // toolkit's queue.
    void Touch(GdkEventType type, guint id) {
        GdkEvent* e = gdk_event_new(type);
        e->touch.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box_)));
        e->touch.sequence = static_cast<GdkEventSequence*>(GUINT_TO_POINTER(id));
        e->touch.time = GDK_CURRENT_TIME;
        GtkAllocation a;
        gtk_widget_get_allocation(box_, &a);
        e->touch.x = a.width / 2.0;
        e->touch.y = a.height / 2.0;
        GdkDevice* pointer = gdk_seat_get_pointer(
            gdk_display_get_default_seat(gdk_window_get_display(e->touch.window)));
        gdk_event_set_device(e, pointer);
        gdk_event_set_source_device(e, pointer);
        gdk_event_put(e);
        gdk_event_free(e);
    }

    // The touches that reached the widget once the toolkit's queue is empty.
    std::string Log() {
        EXPECT_TRUE(PumpUntil([] { return !gdk_events_pending(); }));
        std::string all;
        for (const std::string& line : log_) all += (all.empty() ? "" : ", ") + line;
        log_.clear();
        return all;
    }

    HWindow top_ = nullptr;
    GtkWidget* box_ = nullptr;
    std::vector<std::string> log_;
};

// A touch the widget took the begin of ends in it, away from it, when the
// window is disabled meanwhile (whether it ends or is cancelled); its moves
// meanwhile stay away. A touch begun while the window is disabled reaches
// nothing, its end and cancel neither.
TEST_F(HostedTouch, OnlyTheEndOfATouchTakenBeforePassesWhileDisabled) {
    Touch(GDK_TOUCH_BEGIN, 1);
    Touch(GDK_TOUCH_BEGIN, 2);
    EXPECT_EQ(Log(), "begin 1, begin 2");

    EnableWindow(top_, false);
    for (GdkEventType type : {GDK_TOUCH_UPDATE, GDK_TOUCH_BEGIN, GDK_TOUCH_UPDATE, GDK_TOUCH_END}) {
        Touch(type, 3);
    }
    Touch(GDK_TOUCH_BEGIN, 4);
    Touch(GDK_TOUCH_CANCEL, 4);
    Touch(GDK_TOUCH_UPDATE, 1);
    Touch(GDK_TOUCH_END, 1);
    Touch(GDK_TOUCH_CANCEL, 2);
    EXPECT_EQ(Log(), "end 1 outside, cancel 2 outside");

    // Ended, a touch does not end again.
    Touch(GDK_TOUCH_END, 1);
    EXPECT_EQ(Log(), "");

    EnableWindow(top_, true);
    for (GdkEventType type : {GDK_TOUCH_BEGIN, GDK_TOUCH_UPDATE, GDK_TOUCH_END}) Touch(type, 5);
    EXPECT_EQ(Log(), "begin 5, update 5, end 5");
}

}  // namespace
