// The program-update dialog ("SoftUpdate" layout window, title "更新提示"):
// the offered version, its kind (release or beta), date and notes in a
// read-only text (2037), "不再提示此版本" (2038), "下载新版本" (1) and
// "不更新" (2). Either button, and the close button (as "不更新"), adds
// the version to the ignored versions when the check box is ticked.
#pragma once

#include <string>

#include "service/update/UpdateReply.h"
#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

// The layout resource of the update dialog ("XML" type).
inline constexpr unsigned kUpdateLayoutResource = 141;

class MCSoftUpdateDlg : public MCLayoutDialog {
public:
    explicit MCSoftUpdateDlg(MCUpdateInfo info);
    std::wstring GetWindowClassName() const override { return L"SoftUpdateDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    // The text of 2037 for an update.
    static std::wstring ComposeText(const MCUpdateInfo& info);

    bool WasAccepted() const { return accepted; }

private:
    bool accepted = false;  // "下载新版本"
    void End(bool accept);

    MCUpdateInfo info_;
};

// Runs the dialog modal over `owner`; true when the user chose
// "下载新版本".
bool ShowSoftUpdateDialog(const MCUpdateInfo& info, HWindow owner);

// What "下载新版本" does: the download address (the update's, else the
// product's web site) opens in the user's browser, for http and https
// addresses only; nothing downloaded is ever run. True when the browser
// was asked to open it.
bool OpenUpdateDownload(const MCUpdateInfo& info);

}  // namespace Korvane
