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
