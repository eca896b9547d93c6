// Hosting of native widgets (edit boxes, web views) over a painted window.
// Only the platform layer's own areas use this (they include the toolkit);
// the pointer is opaque here.
#pragma once

#include "platform/gui/Messages.h"

namespace Korvane::platform {

// The fixed-position container (a GtkFixed*) of the top-level window that
// holds `window`; native widgets put into it lie over the painted surface at
// client coordinates of that top-level window. Null on the offscreen backend
// or for an unknown window.
void* GetNativeContainer(HWindow window);

}  // namespace Korvane::platform

namespace Korvane::platform {

// Makes a toolkit widget (a GtkWidget*) the content of the child window
// `child` (WS_CHILD). The widget lies in the top-level window's container and
// follows the child's position, size and visibility; the window takes it over
// and destroys it with itself. Focus is shared both ways: when the widget
// takes the keyboard focus, the window system focuses `child` (WM_KILLFOCUS
// with wParam = child goes to the window losing the focus); SetFocus(child)
// gives the widget the focus, and focusing any other window takes it back.
// Keys typed into the widget come out of GetMessage as WM_KEYDOWN/WM_KEYUP
// for `child` and reach the widget when they are dispatched (the default
// processing hands them over), so a message loop can take Tab or other keys
// first. The widget handles its own text input. False on the offscreen
// backend, for a window that is not a child, or when a widget is attached.
bool AttachNativeWidget(HWindow child, void* widget);
void* GetNativeWidget(HWindow child);

}  // namespace Korvane::platform
