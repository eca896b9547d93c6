// The shared shape of the main program's small modal dialogs: a window built
// from a named layout window of the dialogs' layout resource, without a
// system caption, sized to the layout's minimum size and centred on its
// owner. The caller makes the dialog on the stack, creates it over its own
// window (CreateOver), sets its texts, runs ShowModal and reads the results.
#pragma once

#include <string>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

// The layout resource of the dialogs ("XML" type).
inline constexpr unsigned kDialogLayoutResource = 130;

// Ids the dialogs share.
inline constexpr int kDlgCloseButton = 100;
inline constexpr int kDlgOkButton = 102;
inline constexpr int kDlgCancelButton = 103;

class MCTipDialog : public ZRWindowImplBase {
public:
    // Creates the dialog's window owned by `owner` (may be null), titled with
    // the product name; null on failure.
    HWindow CreateOver(HWindow owner);

    // The control of that layout id, or null.
    ZRControl* FindById(int id) const { return paintManager.FindControlById(id); }
    void SetControlText(int id, const std::wstring& text);

    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    bool IsBuilt() const { return built_; }

protected:
    explicit MCTipDialog(const char* layoutWindow) : layoutWindow_(layoutWindow) {}

private:
    const char* layoutWindow_;
    bool built_ = false;
};

}  // namespace Korvane
