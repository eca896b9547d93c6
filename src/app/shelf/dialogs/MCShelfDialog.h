// The shape of the shelf's modal dialogs: a window without a system caption
// built from a layout window of the shelf's layout resource, sized to the
// layout's minimum size and centred on its owner. The caller makes the
// dialog on the stack, creates it over its window (CreateOver), runs
// ShowModal and reads the results.
#pragma once

#include <string>

#include "app/ZRDialogBuilderCallbackEx.h"
#include "app/shelf/MCShelfLayout.h"
#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

// A dialog whose layout window is one of the shelf's layout resource, built
// with the program's own control tags.
class MCShelfDialog : public MCLayoutDialog {
protected:
    explicit MCShelfDialog(const char* layoutWindow)
        : MCLayoutDialog(kShelfLayoutResource, layoutWindow) {}
    IDialogBuilderCallback* BuilderCallback() override { return &callback_; }

private:
    ZRDialogBuilderCallbackEx callback_;
};

}  // namespace Korvane
