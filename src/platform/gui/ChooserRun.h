// Running a GTK file or folder chooser as a modal dialog of one of our
// windows (internal to the window layer).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gui/Window.h"

namespace Korvane::platform::detail {

// Runs `dialog` with `owner` disabled meanwhile, destroys it, and stores the
// chosen path. True when the user accepted a path.
bool RunChooser(HWindow owner, GtkWidget* dialog, std::wstring* path);

}  // namespace Korvane::platform::detail
