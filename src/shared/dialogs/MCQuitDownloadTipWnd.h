// The question whether to quit while books are downloading
// ("QuitDownloadTip" layout window), with check box 101 "记住我的选择".
#pragma once

#include "shared/dialogs/MCTipDialog.h"

namespace Korvane {

// The check box "记住我的选择" of the "QuitDownloadTip" layout window.
constexpr int kIdQuitDownloadRemember = 101;

class MCQuitDownloadTipWnd : public MCTipDialog {
public:
    MCQuitDownloadTipWnd() : MCTipDialog("QuitDownloadTip") {}
    std::wstring GetWindowClassName() const override { return L"QuitDownloadTipWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    bool WasConfirmed() const { return ok; }
    bool RememberChosen() const { return remember; }

private:
    bool ok = false;
    bool remember = false;  // check box 101 when OK was chosen
};

// Runs the question modal over `owner`; true when the user chose to quit,
// with *remember (may be null) the state of "记住我的选择".
bool ConfirmQuitWhileDownloading(HWindow owner, bool* remember);

}  // namespace Korvane
