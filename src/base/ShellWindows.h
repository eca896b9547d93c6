// Window services of the shell: a window's text, centring a window and
// raising it to the front. Kept in this header so that the base library
// itself does not link the window system; the programs that have windows do.
#pragma once

#include <string>

#include "platform/gui/Window.h"

namespace Korvane {

// The window's text; empty for none or an unknown window.
inline std::wstring GetWindowTextString(platform::HWindow window) {
    return platform::GetWindowText(window);
}

// Centres a window without changing its size, z-order or activation: a child
// window on its parent's client area (and kept inside it); any other window
// on its owner when the owner is visible and not minimised, else on the
// work area, and kept inside the work area (a window larger than the area
// goes to its top-left corner).
inline bool CenterWindow(platform::HWindow window) {
    namespace p = platform;
    p::Rect own;
    if (!p::GetWindowRect(window, &own)) return false;
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    p::Rect reference;
    p::Rect area;
    if (p::GetWindowStyle(window) & p::WS_CHILD) {
        p::HWindow parent = p::GetParent(window);
        if (!p::GetClientRect(parent, &area)) return false;
        reference = area;
    } else {
        area = p::GetWorkArea(nullptr);
        reference = area;
        p::HWindow owner = p::GetWindow(window, p::GW_OWNER);
        p::Rect ownerRect;
        if (owner != nullptr && p::IsWindowVisible(owner) && !p::IsIconic(owner) &&
            p::GetWindowRect(owner, &ownerRect)) {
            reference = ownerRect;
        }
    }
    int x = (reference.left + reference.right) / 2 - width / 2;
    int y = (reference.top + reference.bottom) / 2 - height / 2;
    if (x < area.left) {
        x = area.left;
    } else if (x + width > area.right) {
        x = area.right - width;
    }
    if (y < area.top) {
        y = area.top;
    } else if (y + height > area.bottom) {
        y = area.bottom - height;
    }
    return p::SetWindowPos(window, nullptr, x, y, 0, 0,
                           p::SWP_NOSIZE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
}

// Raises a window in front of the others and activates it, keeping it
// maximised when it is; an active window is only shown when it is hidden.
inline void BringWindowToFront(platform::HWindow window) {
    namespace p = platform;
    if (p::GetActiveWindow() == window) {
        if (!p::IsWindowVisible(window)) p::ShowWindow(window, p::SW_SHOWNORMAL);
        return;
    }
    p::ShowWindow(window, p::IsZoomed(window) ? p::SW_SHOWMAXIMIZED : p::SW_SHOWNORMAL);
    const std::uint32_t keep = p::SWP_NOMOVE | p::SWP_NOSIZE;
    p::SetWindowPos(window, p::HWND_TOPMOST, 0, 0, 0, 0, keep);
    p::SetWindowPos(window, p::HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    p::SetForegroundWindow(window);
}

}  // namespace Korvane
