#include "platform/gui/ChooserRun.h"

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {

namespace {

// Room left around a chooser for the frame the window manager puts round it
// (its size is known only once the chooser shows).
constexpr int kFrameRoomX = 16;
constexpr int kFrameRoomY = 64;

// The chooser, with its frame, never grows beyond the work area of the
// screen its owner is on (the desktop's chooser asks for about 1100 x 750
// whatever the screen): its buttons stay on a small screen.
void FitToWorkArea(HWindow owner, GtkWidget* dialog) {
    const Rect area = GetWorkArea(owner);
    GdkGeometry limit{};
    limit.max_width = std::max(1, area.Width() - kFrameRoomX);
    limit.max_height = std::max(1, area.Height() - kFrameRoomY);
    gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &limit, GDK_HINT_MAX_SIZE);
}

// Ctrl+L gives the chooser's location box the focus at once but puts it on
// screen a moment later. A key let go in between (Ctrl+L let go at once, as
// key-press tools do) would be handed to a widget that cannot take events
// yet, which GTK refuses with a complaint on the terminal; the release has
// nothing to do there, so the chooser lets it go by.
gboolean DropReleaseBeforeFocusShows(GtkWidget* dialog, GdkEventKey*, gpointer) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    return focus && !gtk_widget_get_realized(focus) ? TRUE : FALSE;
}

// The chooser belongs to the toolkit window of its owner: the window manager
// keeps it over that window and treats it as that window's modal dialog, not
// as one that blocks the whole program. It goes with that window.
void BelongToOwner(HWindow owner, GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    void* container = owner ? GetNativeContainer(owner) : nullptr;
    if (!container) return;
    GtkWidget* top = gtk_widget_get_toplevel(static_cast<GtkWidget*>(container));
    if (!GTK_IS_WINDOW(top)) return;
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(top));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
}

// The chooser that runs now (UI thread); null when none does.
GtkWidget* g_running = nullptr;

// How the chooser's run ended.
struct Run {
    gint response = GTK_RESPONSE_NONE;
    bool over = false;
    bool destroyed = false;
};

void End(Run* run, gint response) {
    if (run->over) return;
    run->over = true;
    run->response = response;
    // The loop waits for the program's own messages: this one wakes it.
    PostWake();
}

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
    End(static_cast<Run*>(data), response);
    // Off the screen at once, with its grab: a window that the program
    // opened meanwhile takes input while the loops over this one return.
    gtk_widget_hide(GTK_WIDGET(dialog));
}

// The window manager's close: the dialog has answered it with
// GTK_RESPONSE_DELETE_EVENT already; the run destroys the chooser itself.
gboolean KeepOnClose(GtkWidget*, GdkEvent*, gpointer) {
    return TRUE;
}

// Hidden by someone else.
void OnHidden(GtkWidget*, gpointer data) {
    End(static_cast<Run*>(data), GTK_RESPONSE_NONE);
}

// Destroyed by someone else: with its owner's window.
void OnDestroyed(GtkWidget*, gpointer data) {
    auto* run = static_cast<Run*>(data);
    run->destroyed = true;
    End(run, GTK_RESPONSE_NONE);
}

// Serves the program's messages until the chooser has answered or is gone.
// WM_QUIT ends the run (as cancelled) and is posted again for the loop
// below; its exit code is returned through *exitCode.
bool LoopUntilAnswered(const Run& run, int* exitCode) {
    Msg msg;
    while (!run.over) {
        if (!GetMessage(&msg)) {
            *exitCode = static_cast<int>(msg.wParam);
            return false;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    return true;
}

}  // namespace

bool RunChooser(HWindow owner, GtkWidget* dialog, std::wstring* path) {
    if (g_running) {
        gtk_widget_destroy(dialog);
        gtk_window_present(GTK_WINDOW(g_running));
        return false;
    }
    BelongToOwner(owner, dialog);
    FitToWorkArea(owner, dialog);
    Run run;
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(DropReleaseBeforeFocusShows), nullptr);
    g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &run);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(KeepOnClose), nullptr);
    g_signal_connect(dialog, "unmap", G_CALLBACK(OnHidden), &run);
    g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroyed), &run);
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, false);
    }
    g_object_ref(dialog);
    g_running = dialog;
    gtk_widget_show(dialog);
    int exitCode = 0;
    const bool quit = !LoopUntilAnswered(run, &exitCode);
    g_running = nullptr;
    bool chosen = false;
    if (run.response == GTK_RESPONSE_ACCEPT && !run.destroyed) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            *path = Utf8ToWide(name);
            g_free(name);
            chosen = true;
        }
    }
    g_signal_handlers_disconnect_by_data(dialog, &run);
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, true);
        // As after a modal window: the owner takes the keyboard back where
        // it had it, whether or not the window manager gives the focus back.
        SetActiveWindow(owner);
    }
    if (quit) PostQuitMessage(exitCode);
    return chosen;
}

}  // namespace Korvane::platform::detail
