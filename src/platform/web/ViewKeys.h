// The keyboard of a web view on the toolkit's side: which keys count as the
// user's acts in the page, and the Tab that moves the page's focus in from
// the window's controls or out to them. Only the web view's own code uses
// this (it includes the toolkit).
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace Korvane::platform {

// A key press that counts as the user's act in the page, as a click does:
// one the window system delivered (not one a program sent: the event's
// send_event flag), that is not a modifier alone (Shift, Ctrl, Alt...) and
// not Escape. Browsers count the same keys as a user's activation.
bool IsUserActivationKey(const GdkEventKey& e);

// Gives `view` a Tab (Shift+Tab when !forward) of the program's own, marked
// as sent by a program, so that the page moves its focus as for the user's
// key but counts nothing of it as the user's.
void PressTab(GtkWidget* view, bool forward);

// Calls `leaves(forward)` whenever the page in `view` gives its focus back
// to the toolkit: Tab passed its last field (forward) or Shift+Tab its
// first. The engine then asks the top-level window to move the toolkit's
// focus on from the view; that move is taken over and the toolkit's focus
// stays on the view. The watch ends with the view.
void WatchFocusLeaves(GtkWidget* view, std::function<void(bool forward)> leaves);

}  // namespace Korvane::platform
