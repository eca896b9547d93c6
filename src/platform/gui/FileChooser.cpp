#include "platform/gui/FileChooser.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/gui/ChooserRun.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

class GtkChooser final : public FileChooserDialog {
public:
    explicit GtkChooser(GtkWidget* dialog) : dialog_(dialog) {}
    void Center() override {
        gtk_window_set_position(GTK_WINDOW(dialog_), GTK_WIN_POS_CENTER_ALWAYS);
    }
    void HideReadOnlyChoice() override {}

private:
    GtkWidget* dialog_;
};

}  // namespace

namespace detail {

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
// as one that blocks the whole program.
void BelongToOwner(HWindow owner, GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    void* container = owner ? GetNativeContainer(owner) : nullptr;
    if (!container) return;
    GtkWidget* top = gtk_widget_get_toplevel(static_cast<GtkWidget*>(container));
    if (GTK_IS_WINDOW(top)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(top));
}

}  // namespace

bool RunChooser(HWindow owner, GtkWidget* dialog, std::wstring* path) {
    BelongToOwner(owner, dialog);
    FitToWorkArea(owner, dialog);
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(DropReleaseBeforeFocusShows), nullptr);
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, false);
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    bool chosen = false;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            *path = Utf8ToWide(name);
            g_free(name);
            chosen = true;
        }
    }
    gtk_widget_destroy(dialog);
    if (ownerWasEnabled) {
        EnableWindow(owner, true);
    }
    return chosen;
}

}  // namespace detail

bool ChooseOpenFile(HWindow owner, const std::wstring& title,
                    const std::vector<FileFilter>& filters, std::wstring* path,
                    FileChooserHook hook, const std::wstring& folder) {
    if (!path || !IsWindowSystemRunning() || GetWindowBackend() != WindowBackend::Gtk) {
        return false;
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        WideToUtf8(title).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(dialog), TRUE);
    for (const FileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, WideToUtf8(f.name).c_str());
        for (const std::wstring& pattern : f.patterns) {
            gtk_file_filter_add_pattern(filter, WideToUtf8(pattern).c_str());
        }
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), WideToUtf8(folder).c_str());
    }
    if (hook) {
        GtkChooser chooser(dialog);
        hook(chooser);
    }
    return detail::RunChooser(owner, dialog, path);
}

}  // namespace Korvane::platform
