#include "platform/gui/FileChooser.h"

#include <gtk/gtk.h>

#include "platform/core/Text.h"
#include "platform/gui/ChooserRun.h"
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
