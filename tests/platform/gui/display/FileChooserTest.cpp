// The desktop's file chooser: on a small screen under a window manager, the
// chooser and its frame stay inside the work area, so its buttons show (the
// chooser asks for about 1100 x 750 whatever the screen); keys sent faster
// than a hand types them reach it without complaint. A chooser is the modal
// dialog of its owner's window, and the window manager's close request to
// that window while it runs closes nothing, then or later.
#include <gtest/gtest.h>

// After the test framework: Xlib defines Bool as a macro.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "DisplayPump.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "support/CloseRequest.h"
#include "support/ToolkitWindows.h"
#include "support/WindowManager.h"

namespace {

using namespace Korvane::platform;
using namespace std::chrono_literals;
using gui_display_test::PumpUntil;

// The work area of a 1024 x 768 screen.
constexpr int kWorkWidth = 1024;
constexpr int kWorkHeight = 768;

// The chooser as the window manager placed it, read from inside its own loop;
// the chooser is then cancelled as its Cancel button would.
struct Watch {
    GdkRectangle frame{};  // the chooser with its frame, on the screen
    bool framed = false;
    std::chrono::steady_clock::time_point end;
    GdkRectangle last{};
    int steady = 0;
};

GtkWidget* ShownChooser() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !found; w = w->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
            found = GTK_WIDGET(w->data);
        }
    }
    g_list_free(windows);
    return found;
}

gboolean LookAndCancel(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    GtkWidget* chooser = ShownChooser();
    GdkWindow* window = chooser ? gtk_widget_get_window(chooser) : nullptr;
    if (window) {
        // Framed once the frame reaches beyond the window itself; placed once
        // that has stopped changing.
        GdkRectangle frame{}, own{};
        gdk_window_get_frame_extents(window, &frame);
        gdk_window_get_origin(window, &own.x, &own.y);
        own.width = gdk_window_get_width(window);
        own.height = gdk_window_get_height(window);
        const bool framed = frame.width > own.width || frame.height > own.height;
        const bool same = frame.x == watch->last.x && frame.y == watch->last.y &&
                          frame.width == watch->last.width && frame.height == watch->last.height;
        watch->steady = framed && same ? watch->steady + 1 : 0;
        watch->last = frame;
        if (watch->steady >= 3) {
            watch->frame = frame;
            watch->framed = true;
        }
    }
    if (chooser && (watch->framed || std::chrono::steady_clock::now() > watch->end)) {
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

class FileChooserOnASmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        wm_ = std::make_unique<Korvane::testsupport::WindowManager>();
        if (!wm_->Running()) GTEST_SKIP() << wm_->Error();
        ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
        // A panel's strut along the right and the bottom leaves a work area
        // of 1024 x 768 at the top left.
        const int width = GetScreenRect().Width();
        const int height = GetScreenRect().Height();
        ASSERT_GT(width, kWorkWidth);
        ASSERT_GT(height, kWorkHeight);
        panel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_type_hint(GTK_WINDOW(panel_), GDK_WINDOW_TYPE_HINT_DOCK);
        gtk_window_set_default_size(GTK_WINDOW(panel_), 10, 10);
        gtk_window_move(GTK_WINDOW(panel_), kWorkWidth, kWorkHeight);
        gtk_widget_realize(panel_);
        const gulong strut[12] = {0, static_cast<gulong>(width - kWorkWidth),
                                  0, static_cast<gulong>(height - kWorkHeight),
                                  0, 0,
                                  0, static_cast<gulong>(height - 1),
                                  0, 0,
                                  0, static_cast<gulong>(width - 1)};
        gdk_property_change(gtk_widget_get_window(panel_),
                            gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                            gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                            reinterpret_cast<const guchar*>(strut), 12);
        gtk_widget_show(panel_);
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!(GetWorkArea().right == kWorkWidth && GetWorkArea().bottom == kWorkHeight) &&
               std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(GetWorkArea().right, kWorkWidth);
        ASSERT_EQ(GetWorkArea().bottom, kWorkHeight);
    }
    void TearDown() override {
        if (panel_) gtk_widget_destroy(panel_);
        if (IsWindowSystemRunning()) ShutdownWindowSystem();
        wm_.reset();
    }

    std::unique_ptr<Korvane::testsupport::WindowManager> wm_;
    GtkWidget* panel_ = nullptr;
};

TEST_F(FileChooserOnASmallScreen, TheChooserAndItsFrameFitTheWorkArea) {
    Watch watch;
    watch.end = std::chrono::steady_clock::now() + 60s;
    const guint timer = g_timeout_add(200, LookAndCancel, &watch);
    std::wstring path;
    // Centred on the screen, as the reader asks for its chooser.
    const FileChooserHook centre = [](FileChooserDialog& dialog) { dialog.Center(); };
    EXPECT_FALSE(ChooseOpenFile(nullptr, L"Choose a book", {{L"Text", {L"*.txt"}}}, &path, centre));
    // The timer ends itself with the chooser; it may not have met one.
    if (g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
    ASSERT_TRUE(watch.framed) << "the chooser was not framed and placed in time";
    const Rect area = GetWorkArea();
    const GdkRectangle& f = watch.frame;
    EXPECT_GE(f.x, area.left);
    EXPECT_GE(f.y, area.top);
    EXPECT_LE(f.x + f.width, area.right) << "frame " << f.x << "+" << f.width;
    EXPECT_LE(f.y + f.height, area.bottom) << "frame " << f.y << "+" << f.height;
}

// Ctrl+L let go at once, as key-press tools send it: the press, then both
// releases before the chooser's loop runs again.
struct QuickKeys {
    int complaints = 0;
    bool sent = false;
    bool locationShown = false;
    int waited = 0;
};

GdkEvent* KeyEvent(GtkWidget* chooser, GdkEventType type, guint keyval, guint state) {
    GdkDisplay* display = gtk_widget_get_display(chooser);
    GdkEvent* e = gdk_event_new(type);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(chooser)));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.keyval = keyval;
    e->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count) &&
        count > 0) {
        e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        e->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    e->key.is_modifier = keyval == GDK_KEY_Control_L;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    return e;
}

void Send(GdkEvent* e) {
    gtk_main_do_event(e);
    gdk_event_free(e);
}

gboolean PressCtrlLQuickly(gpointer data) {
    auto* keys = static_cast<QuickKeys*>(data);
    GtkWidget* chooser = ShownChooser();
    if (!chooser) return G_SOURCE_CONTINUE;
    if (!keys->sent) {
        Send(KeyEvent(chooser, GDK_KEY_PRESS, GDK_KEY_Control_L, 0));
        Send(KeyEvent(chooser, GDK_KEY_PRESS, GDK_KEY_l, GDK_CONTROL_MASK));
        Send(KeyEvent(chooser, GDK_KEY_RELEASE, GDK_KEY_l, GDK_CONTROL_MASK));
        Send(KeyEvent(chooser, GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK));
        keys->sent = true;
        return G_SOURCE_CONTINUE;
    }
    // The location box has the focus and is on screen.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
    keys->locationShown = focus && GTK_IS_ENTRY(focus) && gtk_widget_get_mapped(focus);
    if (keys->locationShown || ++keys->waited > 200) {
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void CountComplaint(const gchar*, GLogLevelFlags, const gchar*, gpointer data) {
    ++static_cast<QuickKeys*>(data)->complaints;
}

TEST(FileChooserKeys, CtrlLLetGoAtOnceOpensTheLocationBoxWithoutComplaint) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
    QuickKeys keys;
    const guint handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        CountComplaint, &keys);
    const guint timer = g_timeout_add(50, PressCtrlLQuickly, &keys);
    std::wstring path;
    EXPECT_FALSE(ChooseOpenFile(nullptr, L"Choose a book", {{L"Text", {L"*.txt"}}}, &path));
    if (g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
    g_log_remove_handler("Gtk", handler);
    ShutdownWindowSystem();
    EXPECT_TRUE(keys.sent);
    EXPECT_TRUE(keys.locationShown);
    EXPECT_EQ(keys.complaints, 0);
}

// The owner's window and what it saw of a chooser that ran over it: the
// chooser is looked at from inside its own loop, the window manager's close
// request goes to the owner's window, and the chooser is cancelled a while
// later.
struct OwnedChooser {
    GtkWindow* ownerWindow = nullptr;
    bool shown = false;
    bool transient = false;     // for the owner's window, as the toolkit has it
    bool transientOnX = false;  // the same, as the window manager reads it
    bool modal = false;
    bool closeSent = false;
    std::chrono::steady_clock::time_point cancelAt;
};

int g_ownerCloses = 0;

// Counts the close requests and keeps the window.
LResult CountingProc(HWindow h, std::uint32_t m, WParam wp, LParam lp) {
    if (m == WM_CLOSE) {
        ++g_ownerCloses;
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

std::string XidOf(GtkWindow* window) {
    return std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window))));
}

gboolean LookCloseOwnerAndCancel(gpointer data) {
    auto* run = static_cast<OwnedChooser*>(data);
    GtkWidget* chooser = ShownChooser();
    if (!chooser) return G_SOURCE_CONTINUE;
    if (!run->shown) {
        run->shown = true;
        run->transient = gtk_window_get_transient_for(GTK_WINDOW(chooser)) == run->ownerWindow;
        ::Window parent = 0;
        GdkWindow* window = gtk_widget_get_window(chooser);
        run->transientOnX =
            XGetTransientForHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &parent) &&
            std::to_string(parent) == XidOf(run->ownerWindow);
        run->modal = gtk_window_get_modal(GTK_WINDOW(chooser));
        run->closeSent = Korvane::testsupport::RequestClose(XidOf(run->ownerWindow));
        run->cancelAt = std::chrono::steady_clock::now() + 2s;
        return G_SOURCE_CONTINUE;
    }
    if (std::chrono::steady_clock::now() < run->cancelAt) return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

TEST(FileChooserOwner, IsModalToItsOwnersWindowWhichItsCloseRequestLeavesOpen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ASSERT_TRUE(InitWindowSystem(WindowBackend::Gtk));
    WindowClassInfo info;
    info.name = L"TomelChooserOwner";
    info.proc = CountingProc;
    RegisterWindowClass(info);
    struct Case {
        const char* what;
        bool folder;      // the folder chooser, else the file chooser
        bool childOwner;  // owned by a child of the window, else by the window
    } const cases[] = {
        {"the folder chooser of a child", true, true},
        {"the file chooser of the window", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ownerCloses = 0;
        HWindow top = CreateWindowEx(0, L"TomelChooserOwner", L"TomelChooserOwner",
                                     WS_POPUP | WS_VISIBLE, 120, 100, 420, 300, nullptr, nullptr);
        ASSERT_NE(top, nullptr);
        HWindow child = CreateWindowEx(0, L"TomelChooserOwner", L"", WS_CHILD | WS_VISIBLE, 20, 20,
                                       100, 40, top, nullptr);
        ASSERT_NE(child, nullptr);
        OwnedChooser run;
        run.ownerWindow = Korvane::testsupport::ToolkitWindowTitled("TomelChooserOwner");
        ASSERT_NE(run.ownerWindow, nullptr);
        ASSERT_TRUE(
            PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(run.ownerWindow)); }, 10s));
        const guint timer = g_timeout_add(100, LookCloseOwnerAndCancel, &run);
        std::wstring path;
        const HWindow owner = c.childOwner ? child : top;
        if (c.folder) {
            EXPECT_FALSE(ChooseFolder(owner, L"Choose a folder", &path));
        } else {
            EXPECT_FALSE(ChooseOpenFile(owner, L"Choose a book", {{L"Text", {L"*.txt"}}}, &path));
        }
        if (g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
        ASSERT_TRUE(run.shown);
        EXPECT_TRUE(run.transient);
        EXPECT_TRUE(run.transientOnX);
        EXPECT_TRUE(run.modal);
        ASSERT_TRUE(run.closeSent);
        // The request made while the chooser ran is not carried out after it.
        PumpUntil([] { return g_ownerCloses > 0; }, 2s);
        EXPECT_EQ(g_ownerCloses, 0) << "the close made under the chooser came after it";
        // The window closes on the next request, once.
        ASSERT_TRUE(Korvane::testsupport::RequestClose(XidOf(run.ownerWindow)));
        EXPECT_TRUE(PumpUntil([] { return g_ownerCloses > 0; }, 10s)) << "the close never came";
        PumpUntil([] { return false; }, 1s);
        EXPECT_EQ(g_ownerCloses, 1);
        DestroyWindow(top);
    }
    ShutdownWindowSystem();
}

}  // namespace
