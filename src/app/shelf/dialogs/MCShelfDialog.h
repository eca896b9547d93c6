// The shape of the shelf's modal dialogs: a window without a system caption
// built from a layout window of the shelf's layout resource, sized to the
// layout's minimum size and centred on its owner. The caller makes the
// dialog on the stack, creates it over its window (CreateOver), runs
// ShowModal and reads the results.
#pragma once

#include <string>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCShelfDialog : public ZRWindowImplBase {
public:
    // Creates the window owned by `owner` (may be null), titled with the
    // product name; null on failure.
    HWindow CreateOver(HWindow owner);
    ZRControl* FindById(int id) const { return paintManager.FindControlById(id); }
    bool IsBuilt() const { return built_; }

    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

protected:
    explicit MCShelfDialog(const char* layoutWindow) : layoutWindow_(layoutWindow) {}

private:
    const char* layoutWindow_;
    bool built_ = false;
};

}  // namespace Korvane
