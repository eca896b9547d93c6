#include "platform/gui/UiRequestedFolderChooser.h"

#include <gtk/gtk.h>

#include "platform/core/Text.h"
#include "platform/gui/ChooserRun.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

bool ChooseFolder(HWindow owner, const std::wstring& title, std::wstring* path,
                  const std::wstring& initial) {
    if (!path || !IsWindowSystemRunning() || GetWindowBackend() != WindowBackend::Gtk) return false;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        WideToUtf8(title).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
    if (!initial.empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), WideToUtf8(initial).c_str());
    }
    return detail::RunChooser(owner, dialog, path);
}

}  // namespace Korvane::platform
