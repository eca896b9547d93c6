// The reminder that the download folder has grown past the size the user
// set ("CacheTip" layout window): "开始清理" (102) sets the clean-now flag,
// "更改提醒设置" (101) the change-settings flag; both close, as do "取消"
// (103) and the close button (100). The owner acts on the flags.
#pragma once

#include <functional>

#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

class MCCacheTipWnd : public MCLayoutDialog {
public:
    MCCacheTipWnd();
    std::wstring GetWindowClassName() const override { return L"CacheTipWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    bool CleanNowChosen() const { return cleanNow; }
    bool ChangeSettingsChosen() const { return changeSettings; }

private:
    bool cleanNow = false;
    bool changeSettings = false;
};

// The reminder's whole flow over `owner`: the reminder; then the settings
// (`openSettings`) when asked for, or, when the user chose to clean up and
// confirms "你确定要删除全部缓存文件吗？", the clean-up window.
void RunCacheReminder(HWindow owner, const std::function<void()>& openSettings);

// The question and, on OK, the clean-up window: "立即清理" of the settings
// and the reminder's "开始清理".
void ConfirmAndCleanCache(HWindow owner);

}  // namespace Korvane
