// The main program's OK/Cancel message box ("Msg" layout window): title label
// 104, message label 101. OK sets the OK flag; the close button and Cancel
// leave it false. Nothing else happens: the caller acts on the flag.
#pragma once

#include <string>

#include "shared/dialogs/MCTipDialog.h"

namespace Korvane {

// Labels of the "Msg" layout window.
enum MsgDlgControlId : int {
    kIdMsgText = 101,
    kIdMsgTitle = 104,
};

class MCMsgDlg : public MCTipDialog {
public:
    MCMsgDlg() : MCTipDialog("Msg") {}
    std::wstring GetWindowClassName() const override { return L"MsgDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    void SetTitle(const std::wstring& text) { SetControlText(kIdMsgTitle, text); }
    void SetText(const std::wstring& text) { SetControlText(kIdMsgText, text); }
    // The warning sign in place of the question mark, for a message that
    // reports a failure.
    void ShowWarningIcon();
    // News that asks nothing (an answer, a result): the information sign and
    // the OK button alone.
    void ShowAsNews();

    bool WasConfirmed() const { return ok; }

private:
    bool ok = false;
};

// Runs the message box modal over `owner`: the layout's title ("提示") when
// `title` is empty; with the warning sign for a failure. True when the user
// chose OK.
bool ShowMessageBox(HWindow owner, const std::wstring& title, const std::wstring& text,
                    bool warning = false);

// Runs a message box that only tells something (the OK button alone, the
// information sign) modal over `owner`; the layout's title when `title` is
// empty.
void ShowInformation(HWindow owner, const std::wstring& title, const std::wstring& text);

}  // namespace Korvane
