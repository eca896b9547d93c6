// The layout resource of the bookshelf's dialogs and pop-ups, and the
// factories of the shelf's controls for the layout builder's hook.
#pragma once

#include "ui/core/ZRPaintManager.h"

namespace Korvane {

// The layout resource ("XML" type) of the shelf's windows.
inline constexpr unsigned kShelfLayoutResource = 131;

class ZRControl;

ZRControl* MakeBookShelfControl();
ZRControl* MakeBookSlugControl();
ZRControl* MakeSortListControl();

// Builds the layout window of that name of the shelf's layout resource with
// the program's hook and attaches it to the paint manager, which must have
// its window; false when it cannot be built.
bool AttachShelfLayout(ZRPaintManager& manager, const char* layoutWindow);

}  // namespace Korvane
