// The dialog that asks for one category name ("AddSort" layout window):
// title 104, name edit 101 (at most 12 characters), buttons 102 OK and 103
// Cancel, close button 100. The edit takes the keyboard as the dialog opens,
// its text selected. OK, Return in the edit or Return reaching the window
// stores the typed name without surrounding blanks and closes.
#pragma once

#include <string>

#include "app/shelf/dialogs/MCShelfDialog.h"

namespace Korvane {

// Controls of the "AddSort" layout window.
enum AddSortControlId : int {
    kIdAddSortClose = 100,
    kIdAddSortEdit = 101,
    kIdAddSortOk = 102,
    kIdAddSortCancel = 103,
    kIdAddSortTitle = 104,
};

class MCAddSortDlg : public MCShelfDialog {
public:
    MCAddSortDlg() : MCShelfDialog("AddSort") {}
    std::wstring GetWindowClassName() const override { return L"AddSortDlg"; }
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnKeyDown(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    void SetTitle(const std::wstring& text);
    // The text the edit starts with (renaming).
    void SetText(const std::wstring& text);
    // The name entered; empty when cancelled or nothing was typed.
    std::wstring GetName() const { return name_; }

private:
    void Confirm();

    std::wstring name_;
};

// Runs the dialog modal over `owner`; the entered name (empty: none).
std::wstring AskCategoryName(HWindow owner, const std::wstring& title,
                             const std::wstring& initial = L"");

}  // namespace Korvane
