// The window manager's close requests (WM_PROTOCOLS / WM_DELETE_WINDOW client
// messages to a top-level window), taken as Xlib reads them off the X
// connection rather than when GDK hands out its events.
//
// GDK holds back every event it has not yet delivered while a frame of one of
// its windows is being drawn, and stops reading the connection meanwhile. A
// frame that never finishes (its window's updates frozen inside it) would keep
// every later close away for good, and a program the user closed would go on
// running unseen. Here the
// connection is read whenever it has data, and a close request becomes the
// window's raw close input at once; the delete event GDK makes of the same
// request later is then passed over, so each request closes once.
//
// Every call: UI thread, GTK backend on X11 only.
#pragma once

#include <gtk/gtk.h>

#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {

// Starts reading the default display's connection for close requests; does
// nothing on a display that is not X11, or when it already reads it.
void WatchCloseRequests();
// Stops reading it (before the window system shuts down).
void StopWatchingCloseRequests();

// The realized toolkit window `toplevel` is the top-level window `window`
// (until ForgetCloseRequests).
void ListenForClose(GtkWidget* toplevel, HWindow window);
void ForgetCloseRequests(HWindow window);

// True when the close request behind a delete event of `window` was taken
// already; that event is then passed over.
bool CloseAlreadyTaken(HWindow window);

}  // namespace Korvane::platform::detail
