// Which of the user's key presses start something: a key held down is one
// act from the moment the X server has it go down until it goes up, however
// often it repeats and wherever the keyboard went meanwhile (another window,
// a page's pop-up menu, another program). Only the web view's own code uses
// this (it includes the toolkit).
#pragma once

#include <gtk/gtk.h>

namespace Korvane::platform {

// Starts reading the key events of every window of the process on
// `display` as the X server reports them, before the toolkit hands them on:
// the server marks each press that only repeats a held key. Once for the
// process; later calls do nothing. Without an X11 display nothing is read.
void WatchHeldKeys(GdkDisplay* display);

// Whether `press`, a key press the window system delivered, is its key
// going down: true once for each such press of the server's, false for a
// repeat of a key held down (whichever window had the keyboard when it went
// down) and for a copy of a press seen before (the engine hands a key it
// did not use back to the view, sometimes after newer repeats). Without the
// watch (not X11), each press newer than the last one taken of its key is
// new.
bool TakeKeyDown(const GdkEventKey& press);

}  // namespace Korvane::platform
