// The shared shape of the main program's small modal dialogs: a window built
// from a named layout window of the dialogs' layout resource, without a
// system caption, sized to the layout's minimum size and centred on its
// owner. The caller makes the dialog on the stack, creates it over its own
// window (CreateOver), sets its texts, runs ShowModal and reads the results.
#pragma once

#include <string>

#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

// The layout resource of the dialogs ("XML" type).
inline constexpr unsigned kDialogLayoutResource = 130;

// Ids the dialogs share.
inline constexpr int kDlgCloseButton = 100;
inline constexpr int kDlgOkButton = 102;
inline constexpr int kDlgCancelButton = 103;

// A dialog whose layout window is one of the dialogs' layout resource.
class MCTipDialog : public MCLayoutDialog {
protected:
    explicit MCTipDialog(const char* layoutWindow)
        : MCLayoutDialog(kDialogLayoutResource, layoutWindow) {}
};

}  // namespace Korvane
