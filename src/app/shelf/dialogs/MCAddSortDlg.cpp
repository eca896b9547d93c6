#include "app/shelf/dialogs/MCAddSortDlg.h"

#include "app/shelf/MCShelfOrder.h"
#include "platform/gui/Window.h"
#include "ui/controls/ZREdit.h"

namespace Korvane {

void MCAddSortDlg::SetTitle(const std::wstring& text) {
    if (ZRControl* title = FindById(kIdAddSortTitle)) title->SetText(text);
}

void MCAddSortDlg::SetText(const std::wstring& text) {
    if (ZRControl* edit = FindById(kIdAddSortEdit)) edit->SetText(text);
}

void MCAddSortDlg::Confirm() {
    if (ZRControl* edit = FindById(kIdAddSortEdit)) name_ = TrimShelfText(edit->GetText());
    Close();
}

void MCAddSortDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        // The name box takes the keyboard as the dialog shows, its text
        // selected: typing replaces the name, no click needed.
        if (auto* edit = FindAs<ZREdit>(kIdAddSortEdit)) edit->StartEditing();
        return;
    }
    if (!msg.sender) return;
    const int id = msg.sender->GetId();
    if (msg.type == UINOTIFY_CLICK) {
        if (id == kIdAddSortOk) {
            Confirm();
        } else if (id == kIdAddSortClose || id == kIdAddSortCancel) {
            Close();
        }
    } else if (msg.type == UINOTIFY_RETURN && id == kIdAddSortEdit) {
        Confirm();
    }
}

LResult MCAddSortDlg::OnKeyDown(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (wParam == platform::VK_RETURN) {
        Confirm();
        return 0;
    }
    handled = false;
    return 0;
}

std::wstring AskCategoryName(HWindow owner, const std::wstring& title,
                             const std::wstring& initial) {
    MCAddSortDlg dialog;
    if (!dialog.CreateOver(owner)) return {};
    dialog.SetTitle(title);
    if (!initial.empty()) dialog.SetText(initial);
    dialog.ShowModal();
    return dialog.GetName();
}

}  // namespace Korvane
