// Running a GTK file or folder chooser as a modal dialog of one of our
// windows (internal to the window layer).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gui/Window.h"

namespace Korvane::platform::detail {

// Runs `dialog` as the modal dialog of `owner`'s top-level window (transient
// for it, destroyed with it; none when `owner` is null) with `owner` disabled
// meanwhile, destroys it, and stores the chosen path. True when the user
// accepted a path.
//
// While it shows, the program's own loop runs (as a modal window's does):
// posted messages, RunOnUiThread tasks, the window link's deliveries, timers
// and paints are served until the chooser answers. GTK holds a grab for
// the modal chooser meanwhile, so the program's other windows take no input
// and the window manager's close requests to them are dropped. WM_QUIT
// ends the chooser as cancelled and is posted again once it is gone. One
// chooser runs at a time: a request while one shows destroys `dialog`,
// brings the running chooser forward and returns false at once.
bool RunChooser(HWindow owner, GtkWidget* dialog, std::wstring* path);

}  // namespace Korvane::platform::detail
