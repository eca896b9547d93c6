#include "base/Strings.h"
#include "shared/dialogs/MCDelBookTipWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

namespace {

bool IsChecked(const MCTipDialog& dialog, int id) {
    auto* option = dialog.FindById(id);
    auto* checkBox = option ? option->As<ZROption>() : nullptr;
    return checkBox && checkBox->IsSelected();
}

// Click on OK, close or Cancel; true for OK. Other notifications: false, and
// *handled stays false.
bool ClosingClick(MCTipDialog& dialog, const ZRNotifyMsg& msg, bool* handled) {
    *handled = false;
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return false;
    const int id = msg.sender->GetId();
    if (id != kDlgOkButton && id != kDlgCloseButton && id != kDlgCancelButton) return false;
    *handled = true;
    dialog.Close();
    return id == kDlgOkButton;
}

}  // namespace

void MCMsgDlg::Notify(ZRNotifyMsg& msg) {
    bool handled;
    if (ClosingClick(*this, msg, &handled)) ok = true;
}

void MCDelBookTipWnd::Notify(ZRNotifyMsg& msg) {
    const bool checked = IsChecked(*this, kIdDelBookFiles);
    bool handled;
    if (ClosingClick(*this, msg, &handled)) {
        ok = true;
        deleteFiles = checked;
    }
}

void MCDelBookTipWnd::SetBookName(const std::wstring& name) {
    std::wstring text;
    FormatString(text, L"您确定要删除当前的书籍《%s》吗？", name);
    SetControlText(kIdDelBookText, text);
}

void MCQuitDownloadTipWnd::Notify(ZRNotifyMsg& msg) {
    const bool checked = IsChecked(*this, kIdQuitDownloadRemember);
    bool handled;
    if (ClosingClick(*this, msg, &handled)) {
        ok = true;
        remember = checked;
    }
}

void MCMsgDlg::ShowWarningIcon() {
    if (ZRControl* icon = PaintManager().FindControlByName(L"icon")) {
        icon->SetAttribute(L"bknormalimage", L"res='421' restype='PNG'");
    }
}

void MCMsgDlg::ShowAsNews() {
    if (ZRControl* icon = PaintManager().FindControlByName(L"icon")) {
        icon->SetAttribute(L"bknormalimage", L"res='431' restype='PNG'");
    }
    if (ZRControl* cancel = FindById(kDlgCancelButton)) cancel->SetVisible(false);
}

void ShowInformation(HWindow owner, const std::wstring& title, const std::wstring& text) {
    MCMsgDlg dialog;
    if (!dialog.CreateOver(owner)) return;
    if (!title.empty()) dialog.SetTitle(title);
    dialog.ShowAsNews();
    dialog.SetText(text);
    dialog.ShowModal();
}

bool ShowMessageBox(HWindow owner, const std::wstring& title, const std::wstring& text,
                    bool warning) {
    MCMsgDlg dialog;
    if (!dialog.CreateOver(owner)) return false;
    if (!title.empty()) dialog.SetTitle(title);
    if (warning) dialog.ShowWarningIcon();
    dialog.SetText(text);
    dialog.ShowModal();
    return dialog.WasConfirmed();
}

bool ConfirmDeleteBook(HWindow owner, const std::wstring& bookName, bool* deleteFiles) {
    MCDelBookTipWnd dialog;
    if (!dialog.CreateOver(owner)) return false;
    dialog.SetBookName(bookName);
    dialog.ShowModal();
    if (deleteFiles) *deleteFiles = dialog.WasConfirmed() && dialog.DeleteFilesChosen();
    return dialog.WasConfirmed();
}

bool ConfirmQuitWhileDownloading(HWindow owner, bool* remember) {
    MCQuitDownloadTipWnd dialog;
    if (!dialog.CreateOver(owner)) return false;
    dialog.ShowModal();
    if (remember) *remember = dialog.WasConfirmed() && dialog.RememberChosen();
    return dialog.WasConfirmed();
}

}  // namespace Korvane
