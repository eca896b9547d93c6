#include "app/updates/MCSoftUpdateDlg.h"

#include "base/Shell.h"
#include "base/Strings.h"
#include "service/ServiceDeploy.h"
#include "ui/controls/ZROption.h"
#include "ui/hosting/ZRRichEdit.h"

namespace Korvane {

namespace {

constexpr int kIdDownload = 1;
constexpr int kIdSkip = 2;
constexpr int kIdClose = 100;
constexpr int kIdText = 2037;
constexpr int kIdIgnore = 2038;

bool IsWebAddress(const std::wstring& address) {
    const std::wstring head = Lowered(address.substr(0, 8));
    return head.rfind(L"http://", 0) == 0 || head == L"https://";
}

}  // namespace

MCSoftUpdateDlg::MCSoftUpdateDlg(MCUpdateInfo info)
    : MCLayoutDialog(kUpdateLayoutResource, "SoftUpdate"), info_(std::move(info)) {}

std::wstring MCSoftUpdateDlg::ComposeText(const MCUpdateInfo& info) {
    std::wstring text =
        L"　　Vellora 有新的版本了，下面列出了新版本的信息，您可以选择是否更新到新版本，"
        L"若对此版本不感兴趣也可以屏蔽这个版本的更新提示。\n\n\n";
    text += L"　　版本号: " + info.Version + L"\n";
    text += std::wstring(L"　　版本类型: ") + (info.beta ? L"测试版" : L"正式版") + L"\n";
    text += L"　　发布日期: " + info.date + L"\n\n";
    text += L"　　更新内容: \n";
    for (wchar_t c : info.readme) {
        if (c != L'\r') text += c;
    }
    return text;
}

void MCSoftUpdateDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        SetControlText(kIdText, ComposeText(info_));
        // Read from the top.
        if (auto* text = FindAs<ZRRichEdit>(kIdText)) text->HomeUp();
        return;
    }
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    const int id = msg.sender->GetId();
    if (id == kIdDownload) {
        End(true);
    } else if (id == kIdSkip || id == kIdClose) {
        End(false);
    }
}

void MCSoftUpdateDlg::End(bool accept) {
    auto* ignore = FindAs<ZROption>(kIdIgnore);
    if (ignore && ignore->IsSelected() && !info_.Version.empty()) AddIgnoredVersion(info_.Version);
    accepted = accept;
    Close();
}

bool ShowSoftUpdateDialog(const MCUpdateInfo& info, HWindow owner) {
    MCSoftUpdateDlg dialog(info);
    if (!dialog.CreateOver(owner)) return false;
    dialog.ShowModal();
    return dialog.WasAccepted();
}

bool OpenUpdateDownload(const MCUpdateInfo& info) {
    if (IsWebAddress(info.downsite)) return OpenUrlInBrowser(info.downsite);
    const std::wstring site = GetProductSitePrefix();
    return IsWebAddress(site) && OpenUrlInBrowser(site);
}

}  // namespace Korvane
