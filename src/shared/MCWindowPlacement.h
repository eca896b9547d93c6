// Where a top-level window was and how it was shown, kept in a section of
// "set.ini": "Left", "Top", "Right", "Bottom" (the last normal, not
// maximised, rectangle in screen coordinates, each 0 by default) and
// "FullScrren" (1 when the window was maximised). The main window uses
// [WindowExtomel]; the reader's window keeps the same keys in its own section.
#pragma once

#include <string>

#include "ui/core/ZRControl.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

inline constexpr wchar_t kMainWindowPlacementSection[] = L"WindowExtomel";

// Size a window takes when its stored rectangle cannot be used (first start).
inline constexpr ZRSize kDefaultWindowSize{950, 680};

struct MCStoredPlacement {
    ZRRect normalRect{0, 0, 0, 0};
    bool maximized = false;
};

MCStoredPlacement ReadWindowPlacement(const std::wstring& section);
void WriteWindowPlacement(const std::wstring& section, const ZRRect& normalRect, bool maximized);

// Whether a stored rectangle can be used in the work area: bottom and right
// not negative, left and top not past the work area's right and bottom
// edges, and at least the window's minimum size.
bool IsUsableWindowRect(const ZRRect& stored, const ZRRect& workArea, ZRSize minSize);

// Places the window as stored in `section` and shows it: moved and sized to
// the stored rectangle when it is usable in the work area of the window's
// monitor, else sized to `fallback` and centred on that work area (z-order
// unchanged either way); then shown maximised when it was, else shown
// normally and activated. *normalRect (may be null) receives the stored
// rectangle as read.
void RestoreWindowPlacement(ZRWindowWnd& window, const std::wstring& section, ZRSize minSize,
                            ZRRect* normalRect = nullptr, ZRSize fallback = kDefaultWindowSize);

// Writes the window's normal rectangle and whether it is maximised.
inline void SaveWindowPlacement(const std::wstring& section, const ZRRect& normalRect,
                                bool maximized) {
    WriteWindowPlacement(section, normalRect, maximized);
}

}  // namespace Korvane
