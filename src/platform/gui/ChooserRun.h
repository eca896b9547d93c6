// Running a GTK file or folder chooser as a modal dialog of one of our
// windows (internal to the window layer).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gui/Window.h"

namespace Korvane::platform::detail {

// Runs `dialog` as the modal dialog of `owner`'s top-level window (transient
// for it; none when `owner` is null) with `owner` disabled meanwhile,
// destroys it, and stores the chosen path. True when the user accepted a
// path. While it runs, the toolkit drops the window manager's close requests
// to the program's other windows.
bool RunChooser(HWindow owner, GtkWidget* dialog, std::wstring* path);

}  // namespace Korvane::platform::detail
