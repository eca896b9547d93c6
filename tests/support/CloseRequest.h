// The window manager's close request to a window of the display, as a
// desktop's close button or Alt+F4 sends it.
#pragma once

#include <string>

namespace Korvane::testsupport {

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the X window `window` (its id in
// decimal, as xdotool gives it) and returns once the X server has read it;
// false when the display cannot be opened or the request not be made.
bool RequestClose(const std::string& window);

}  // namespace Korvane::testsupport
