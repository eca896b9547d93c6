// The keyboard of a web view on the toolkit's side: which key presses are
// the user's own acts in the page, and the Tab that moves the page's focus
// in from the window's controls or out to them. Only the web view's own
// code uses this (it includes the toolkit).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace Korvane::platform {

// A key press that counts as the user's act in the page, as a click does:
// one the window system delivered (not one a program sent: the event's
// send_event flag), that is not a modifier alone (Shift, Ctrl, Alt...) and
// not Escape. Browsers count the same keys as a user's activation.
bool IsUserActivationKey(const GdkEventKey& e);

// The keys of the user's that are down in a view. A key held down is one
// act: the window system repeats it as further presses with no release
// between them (the toolkit asks X for detectable auto-repeat), and a press
// of a key that is already down starts nothing new; a press after the
// key's release does. A release the view never sees (the keyboard went
// elsewhere while the key was down) must not keep the key down: the view
// forgets every key when it loses the keyboard, and a key whose last press
// or repeat is older than any repeat's delay counts as released.
class HeldKeys {
public:
    // Whether `press` (one of the user's) starts a new press: false for a
    // key already down (a repeat) and for a press seen before (handed back).
    bool Press(const GdkEventKey& press);
    // A release of the user's; a release older than the key's press (one
    // handed back after the key went down again) leaves it down.
    void Release(const GdkEventKey& release);
    // The view lost the keyboard: releases may go elsewhere.
    void Clear() { down_.clear(); }

private:
    struct Down {
        guint16 code;
        guint32 pressed;  // the key's first press, in the server's time
        guint32 last;     // its last press or repeat
    };
    std::vector<Down> down_;
    GdkEventKey lastPress_{};
};

// Gives `view` a Tab (Shift+Tab when !forward) of the program's own, marked
// as sent by a program, so that the page moves its focus as for the user's
// key but counts nothing of it as the user's.
void PressTab(GtkWidget* view, bool forward);

// Calls `leaves(forward)` whenever the page in `view` gives its focus back
// to the toolkit: Tab passed its last field (forward) or Shift+Tab its
// first. The engine then asks the top-level window to move the toolkit's
// focus on from the view; that move is taken over and the toolkit's focus
// stays on the view. The watch ends with the view.
void WatchFocusLeaving(GtkWidget* view, std::function<void(bool forward)> leaves);

}  // namespace Korvane::platform
