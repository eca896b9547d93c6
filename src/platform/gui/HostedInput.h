// The input of hosted widgets (web views, edit boxes) while their window
// takes none. Such a widget takes the pointer from the toolkit itself, not
// through the message queue, which keeps input from disabled windows (the
// owner of a modal window); this keeps the widget's input away in the same
// way. Only the GTK backend uses this (it includes the toolkit).
#pragma once

#include <gtk/gtk.h>

#include "platform/gui/Messages.h"

namespace Korvane::platform::detail {

// The object data of a hosted widget that names its child window (its
// HWindow); only hosted widgets have it.
inline constexpr const char* kHostKey = "tomel-window";

// The child window hosting `widget` or one of its ancestors, or null.
HWindow HostOf(GtkWidget* widget);

// Puts a handler before the toolkit's own that drops the pointer and touch
// input (buttons, wheel, motion, crossings, touches) of a hosted widget whose
// window, or a window it lies in, is disabled. The page or field behind looks
// and stays as it was: its hover, its scroll place and its focus; the pointer
// over it is the arrow meanwhile, its own shape back with the first input
// after. A button it took while its window took input still gets its
// release, far outside it, so that nothing stays dragged and what was
// pressed gets no click; a touch whose begin it took likewise gets its end,
// while the touch's updates and touches begun meanwhile stay away.
// A drag from anywhere finds no drop target over such a widget: the source
// is told nothing is taken there, and a drop there fails at once. Keys come
// through the message queue, which keeps them from disabled windows.
// `EndHostedInputGuard` gives the toolkit its handler back.
void GuardHostedInput();
void EndHostedInputGuard();

}  // namespace Korvane::platform::detail
