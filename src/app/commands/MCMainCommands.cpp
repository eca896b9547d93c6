#include "app/commands/MCMainCommands.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/maintenance/MCCacheTipWnd.h"
#include "app/maintenance/MCMoveBookDataWnd.h"
#include "app/preferences/MCSettingsDlg.h"
#include "app/timers/MCMainTimers.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "database/MCSettings.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "service/ServiceDeploy.h"
#include "service/ServiceRequests.h"
#include "ui/controls/ZRMenu.h"

namespace Korvane {

namespace p = platform;

MCMainCommandActions MCMainCommandActions::Program(MCMainTimers* timers) {
    MCMainCommandActions actions;
    actions.settings = [](HWindow owner) { ShowSettingsDialog(owner); };
    actions.checkUpdate = [timers] {
        if (timers) timers->CheckForUpdateNow();
    };
    actions.moveData = [](HWindow owner) {
        std::wstring chosen;
        // The main window may be closed while its chooser shows.
        if (p::ChooseFolder(owner, L"选择新的存储位置", &chosen, MCSettings::GetDownloadDir()) &&
            p::IsWindow(owner)) {
            MoveDownloadFolder(owner, chosen);
        }
    };
    actions.cleanCache = [](HWindow owner) { ConfirmAndCleanCache(owner); };
    actions.openUrl = [](const std::wstring& url) { return OpenUrlInBrowser(url); };
    return actions;
}

MCMainCommands::MCMainCommands(MCMainCommandActions actions) : actions_(std::move(actions)) {}

HWindow MCMainCommands::Handle() const {
    return host_ ? host_->Handle() : nullptr;
}

void MCMainCommands::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnCommands(kCmdShowWindow, kCmdQuit, [this](int id) { OnCommand(id); });
    host.OnCommands(kCmdMenuSettings, kCmdMenuQuit, [this](int id) { OnCommand(id); });
    host.OnClick(L"menubutton", [this](ZRNotifyMsg& msg) {
        // Under the button, its right edge at the button's.
        if (!msg.sender) return;
        const ZRRect pos = msg.sender->GetPos();
        ShowMainMenu(pos.right - 188, pos.bottom);
    });
}

std::wstring MCMainCommands::FeedbackAddress() {
    return ErrorReportPageUrl(L"", GetVersionText());
}

void MCMainCommands::ShowMainMenu(int x, int y) {
    p::Point at{x, y};
    p::ClientToScreen(Handle(), &at);
    auto* menu = new ZRMenuWnd(Handle());
    menu->Init(L"XML", nullptr, std::to_wstring(kMainLayoutResource), "MainMenu", 3, L"", at.x,
               at.y);
    if (!menu->GetHWND()) return;  // the menu deletes itself with its window
    menu->ShowWindow(true, true);
}

void MCMainCommands::ShowWindowFromTray() {
    p::ShowWindow(Handle(), p::SW_SHOWNOACTIVATE);
    p::SetForegroundWindow(Handle());
}

void MCMainCommands::OnCommand(int id) {
    // While a modal dialog of the window runs its loop (the window is
    // disabled), the tray's menu has no commands, as its right click shows
    // no menu: "退出" would close and delete the window under the dialog's
    // loop, and "设置" would open a second dialog over the first.
    if (!p::IsWindowEnabled(Handle())) return;
    switch (id) {
        case kCmdShowWindow:
            ShowWindowFromTray();
            break;
        case kCmdSettings:
            ShowWindowFromTray();
            if (actions_.settings) actions_.settings(Handle());
            break;
        case kCmdQuit:
        case kCmdMenuQuit:
            // Ends the program even when closing would only hide the window.
            host_->RequestExit();
            break;
        case kCmdMenuSettings:
            if (actions_.settings) actions_.settings(Handle());
            break;
        case kCmdCheckUpdate:
            if (actions_.checkUpdate) actions_.checkUpdate();
            break;
        case kCmdMoveData:
            if (actions_.moveData) actions_.moveData(Handle());
            break;
        case kCmdCleanCache:
            if (actions_.cleanCache) actions_.cleanCache(Handle());
            break;
        case kCmdFeedback:
            if (actions_.openUrl) actions_.openUrl(FeedbackAddress());
            break;
        case kCmdProductSite:
            if (actions_.openUrl) actions_.openUrl(GetProductSitePrefix());
            break;
        default:
            break;
    }
}

}  // namespace Korvane
