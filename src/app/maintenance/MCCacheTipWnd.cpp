#include "app/maintenance/MCCacheTipWnd.h"

#include "app/maintenance/MCClearCacheWnd.h"
#include "base/Strings.h"
#include "database/MCSettings.h"
#include "shared/dialogs/MCMsgDlg.h"

namespace Korvane {

MCCacheTipWnd::MCCacheTipWnd() : MCLayoutDialog(kMaintenanceLayoutResource, "CacheTip") {}

void MCCacheTipWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        std::wstring text;
        FormatString(text, L"您的数据文件夹大小已经超过了%dMB，您要清理数据文件夹吗？",
                     MCSettings::GetClearCacheSize());
        SetControlText(104, text);
        return;
    }
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    switch (msg.sender->GetId()) {
        case 101:
            changeSettings = true;
            Close();
            break;
        case 102:
            cleanNow = true;
            Close();
            break;
        case 100:
        case 103:
            Close();
            break;
        default:
            break;
    }
}

void ConfirmAndCleanCache(HWindow owner) {
    if (ShowMessageBox(owner, L"文件夹清理提醒", L"你确定要删除全部缓存文件吗？")) {
        MCClearCacheWnd::Run(owner);
    }
}

void RunCacheReminder(HWindow owner, const std::function<void()>& openSettings) {
    MCCacheTipWnd tip;
    if (!tip.CreateOver(owner)) return;
    tip.ShowModal();
    if (tip.ChangeSettingsChosen()) {
        if (openSettings) openSettings();
    } else if (tip.CleanNowChosen()) {
        ConfirmAndCleanCache(owner);
    }
}

}  // namespace Korvane
