// Input grabs for pop-up windows (drop-down lists, menus).
//
// A pop-up that is shown over other windows must see a click that lands
// anywhere else, also outside the program, so that it can close. While a
// pop-up holds the grab, the pointer and the keyboard belong to the program:
// input over the program's own windows reaches them as usual, keys go to the
// focus window, and a button press outside every window of the program takes
// the keyboard focus away from the pop-up (SetFocus(null): WM_KILLFOCUS with
// wParam 0), as a click into another program would.
//
// Grabs nest: a pop-up opened from another pop-up takes the grab over, and
// when it goes the grab returns to the one below. A destroyed pop-up releases
// its grab by itself. On the offscreen backend nothing is grabbed; presses
// outside the program are simulated there with offscreen::FocusOtherProgram.
#pragma once

#include "platform/gui/Messages.h"

namespace Korvane::platform {

// Takes the pointer and keyboard grab for a shown top-level pop-up. False
// for an unknown or hidden window, or when the display refuses the grab
// (another program holds one); the pop-up then still works, but does not see
// outside clicks.
bool GrabPopupInput(HWindow popup);
// Gives up the grab of `popup` (when it holds it) and hands it back to the
// pop-up below it that is still shown.
void ReleasePopupInput(HWindow popup);
// The pop-up that holds the grab now, or null.
HWindow GetPopupGrab();

}  // namespace Korvane::platform
