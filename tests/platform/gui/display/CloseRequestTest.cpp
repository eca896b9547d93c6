// The window manager's close request (WM_DELETE_WINDOW) reaches a top-level
// window as the toolkit's delete event, once: one WM_CLOSE.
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
#include "support/ToolkitWindows.h"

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

class CloseRequest : public ::testing::Test {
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

TEST_F(CloseRequest, ReachesTheWindowOnce) {
    HWindow h = CreateWindowEx(0, L"TomelCloseRequest", L"TomelCloseRequest", WS_POPUP | WS_VISIBLE,
                               120, 100, 320, 200, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    GtkWidget* toplevel =
        GTK_WIDGET(Korvane::testsupport::ToolkitWindowTitled("TomelCloseRequest"));
    ASSERT_NE(toplevel, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(toplevel); }, 10s));
    GdkWindow* native = gtk_widget_get_window(toplevel);
    ASSERT_TRUE(Korvane::testsupport::RequestClose(std::to_string(GDK_WINDOW_XID(native))));
    EXPECT_TRUE(PumpUntil([] { return g_closes > 0; }, 10s)) << "the close never came";
    PumpUntil([] { return false; }, 1s);
    EXPECT_EQ(g_closes, 1);
    DestroyWindow(h);
}

}  // namespace
