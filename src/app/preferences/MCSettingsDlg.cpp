#include "app/preferences/MCSettingsDlg.h"

#include "app/maintenance/MCCacheTipWnd.h"
#include "app/maintenance/MCMoveBookDataWnd.h"
#include "app/preferences/FreeSpaceText.h"
#include "app/updates/MCSoftUpdateDlg.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "database/MCSettings.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "service/ServiceDeploy.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/link/MCLink.h"
#include "shared/link/MCLinkNames.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"

namespace Korvane {

namespace p = platform;

namespace {

enum : int {
    kIdClose = 100,
    kIdTabs = 101,
    kIdRestore = 110,
    kIdOk = 111,
    kIdCancel = 112,
    kIdApply = 113,
    kIdAutoStart = 114,
    kIdAutoUpdateShelf = 115,
    kIdMinimizeToTray = 116,
    kIdExitOnClose = 117,
    kIdRunShowShelf = 118,
    kIdUpdateStoryTip = 122,
    kIdFinishTip = 123,
    kIdExitDownloadTip = 124,
    kIdRunUpdate = 125,
    kIdUpdateEvery = 126,
    kIdUpdateDays = 127,
    kIdProductSite = 128,
    kIdCheckRelease = 129,
    kIdCheckBeta = 130,
    kIdDownloadDir = 131,
    kIdFreeSpace = 132,
    kIdChooseFolder = 133,
    kIdOpenFolder = 134,
    kIdClearCacheTip = 135,
    kIdClearCacheSize = 136,
    kIdCleanNow = 137,
};

// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU.
constexpr std::uint32_t kDialogStyle = 0x86C80000u;

// The value of the text's leading decimal digits; 0 when there are none.
int LeadingNumber(const std::wstring& text) {
    long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

bool ChangesSettings(int id) {
    return (id >= kIdAutoStart && id <= kIdUpdateDays) || id == kIdDownloadDir ||
           id == kIdClearCacheTip || id == kIdClearCacheSize;
}

}  // namespace

MCSettingsDlg::MCSettingsDlg(HWindow owner)
    : MCLayoutDialog(kSettingsLayoutResource, "Settings"), owner_(owner) {
    checker_.SetListener(this);
    openDownload_ = [](const MCUpdateInfo& info) { return OpenUpdateDownload(info); };
    showUpdate_ = [](const MCUpdateInfo& info, HWindow window) {
        return ShowSoftUpdateDialog(info, window);
    };
}

MCSettingsDlg::~MCSettingsDlg() {
    // No reply reaches the dialog after this.
    checker_.SetListener(nullptr);
}

HWindow MCSettingsDlg::CreateModal() {
    return CreateOver(owner_);
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------
bool MCSettingsDlg::IsSelected(int id) const {
    auto* option = FindAs<ZROption>(id);
    return option && option->IsSelected();
}

void MCSettingsDlg::Select(int id, bool selected) {
    if (auto* option = FindAs<ZROption>(id)) option->Selected(selected);
}

void MCSettingsDlg::EnableApply(bool enabled) {
    if (ZRControl* apply = FindById(kIdApply)) apply->SetEnabled(enabled);
}

bool MCSettingsDlg::IsApplyEnabled() const {
    ZRControl* apply = FindById(kIdApply);
    return apply && apply->IsEnabled();
}

void MCSettingsDlg::LoadControls() {
    Select(kIdAutoStart, MCSettings::IsAutoStart());
    Select(kIdAutoUpdateShelf, MCSettings::GetAutoUpdateShelf());
    const bool tray = TrayShown();
    const bool toTray = tray && MCSettings::GetMinimizeToTray();
    Select(toTray ? kIdMinimizeToTray : kIdExitOnClose, true);
    if (ZRControl* option = FindById(kIdMinimizeToTray)) option->SetEnabled(tray);
    if (ZRControl* note = PaintManager().FindControlByName(L"traynote")) note->SetVisible(!tray);
    if (auto* combo = FindAs<ZRCombo>(kIdRunShowShelf)) {
        combo->SelectItem(MCSettings::GetRunShowShelf() ? 1 : 0);
    }
    SetControlText(kIdDownloadDir, MCSettings::GetDownloadDir());
    const bool cacheTip = MCSettings::GetClearCacheTip();
    Select(kIdClearCacheTip, cacheTip);
    SetControlText(kIdClearCacheSize, std::to_wstring(MCSettings::GetClearCacheSize()));
    if (ZRControl* size = FindById(kIdClearCacheSize)) size->SetEnabled(cacheTip);
    Select(kIdUpdateStoryTip, MCSettings::GetUpdateStoryTip());
    Select(kIdFinishTip, MCSettings::GetFinishTip());
    Select(kIdExitDownloadTip, MCSettings::GetExitDownloadTip());
    const bool runUpdate = MCSettings::GetRunUpdate();
    Select(runUpdate ? kIdRunUpdate : kIdUpdateEvery, true);
    SetControlText(kIdUpdateDays, std::to_wstring(MCSettings::GetAutoUpdateTime()));
    if (ZRControl* days = FindById(kIdUpdateDays)) days->SetEnabled(!runUpdate);
}

void MCSettingsDlg::SaveSettings() {
    if (FindById(kIdAutoStart)) MCSettings::SetAutoStart(IsSelected(kIdAutoStart));
    if (FindById(kIdAutoUpdateShelf)) {
        MCSettings::SetAutoUpdateShelf(IsSelected(kIdAutoUpdateShelf));
    }
    // Without a tray the stored choice stays for a desktop that has one.
    if (FindById(kIdMinimizeToTray) && TrayShown()) {
        MCSettings::SetMinimizeToTray(IsSelected(kIdMinimizeToTray));
    }
    if (auto* combo = FindAs<ZRCombo>(kIdRunShowShelf)) {
        MCSettings::SetRunShowShelf(combo->GetCurSel() == 1);
    }
    if (ZRControl* dir = FindById(kIdDownloadDir)) chosenDir_ = dir->GetText();
    if (FindById(kIdClearCacheTip)) MCSettings::SetClearCacheTip(IsSelected(kIdClearCacheTip));
    if (ZRControl* size = FindById(kIdClearCacheSize)) {
        MCSettings::SetClearCacheSize(LeadingNumber(size->GetText()));
    }
    if (FindById(kIdUpdateStoryTip)) MCSettings::SetUpdateStoryTip(IsSelected(kIdUpdateStoryTip));
    if (FindById(kIdFinishTip)) MCSettings::SetFinishTip(IsSelected(kIdFinishTip));
    if (FindById(kIdExitDownloadTip)) {
        MCSettings::SetExitDownloadTip(IsSelected(kIdExitDownloadTip));
    }
    if (FindById(kIdRunUpdate)) MCSettings::SetRunUpdate(IsSelected(kIdRunUpdate));
    if (ZRControl* days = FindById(kIdUpdateDays)) {
        MCSettings::SetAutoUpdateTime(LeadingNumber(days->GetText()));
    }
}

void MCSettingsDlg::RestoreDefaults() {
    Select(kIdAutoStart, false);
    Select(kIdAutoUpdateShelf, true);
    Select(TrayShown() ? kIdMinimizeToTray : kIdExitOnClose, true);
    if (auto* combo = FindAs<ZRCombo>(kIdRunShowShelf)) combo->SelectItem(0);
    SetControlText(kIdDownloadDir, GetBookFolder());
    RefreshFreeSpace();
    Select(kIdClearCacheTip, true);
    SetControlText(kIdClearCacheSize, L"500");
    for (int id : {kIdUpdateStoryTip, kIdFinishTip, kIdExitDownloadTip, kIdRunUpdate}) {
        Select(id, true);
    }
    SetControlText(kIdUpdateDays, L"7");
}

void MCSettingsDlg::RefreshFreeSpace() {
    ZRControl* dir = FindById(kIdDownloadDir);
    if (!dir || dir->GetText().empty()) return;
    SetControlText(kIdFreeSpace, FreeSpaceTextOf(dir->GetText()));
}

void MCSettingsDlg::ShowPage(ZRControl* item, bool visible) {
    auto* tab = item ? item->As<ZRTabItem>() : nullptr;
    if (!tab) return;
    if (ZRControl* page = FindById(tab->GetControlId())) page->SetVisible(visible);
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------
void MCSettingsDlg::Notify(ZRNotifyMsg& msg) {
    const int id = msg.sender ? msg.sender->GetId() : 0;
    switch (msg.type) {
        case UINOTIFY_WINDOWINIT: {
            if (auto* tabs = FindAs<ZRTabCtrl>(kIdTabs); tabs && tabs->GetCount() > 0) {
                if (auto* first = tabs->GetItemAt(0)->As<ZRTabItem>()) first->Selected(true);
            }
            LoadControls();
            RefreshFreeSpace();
            loaded_ = true;
            return;
        }
        case UINOTIFY_CLICK:
            OnClick(id);
            break;
        case UINOTIFY_SELECTCHANGED:
            OnSelectChanged(msg);
            break;
        case UINOTIFY_TEXTCHANGED:
            if (id == kIdDownloadDir) RefreshFreeSpace();
            break;
        case UINOTIFY_ITEMSELECT:
            if (auto* combo = msg.sender ? msg.sender->As<ZRCombo>() : nullptr) {
                const int index = static_cast<int>(msg.wParam);
                if (ZRControl* item = combo->GetComboItem(index)) combo->SetText(item->GetText());
            }
            break;
        default:
            break;
    }
    // Only a change of a setting's control counts (not a pointer passing).
    const bool change = msg.type == UINOTIFY_CLICK || msg.type == UINOTIFY_SELECTCHANGED ||
                        msg.type == UINOTIFY_TEXTCHANGED || msg.type == UINOTIFY_ITEMSELECT;
    if (loaded_ && change && ChangesSettings(id)) EnableApply(true);
}

void MCSettingsDlg::OnSelectChanged(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    const int id = msg.sender->GetId();
    if (id == kIdTabs) {
        if (auto* tabs = msg.sender->As<ZRTabCtrl>()) {
            ShowPage(tabs->GetLastItem(), false);
            ShowPage(tabs->GetCurItem(), true);
        }
        PaintManager().Invalidate();
    } else if (id == kIdUpdateEvery || id == kIdRunUpdate) {
        if (ZRControl* days = FindById(kIdUpdateDays)) days->SetEnabled(IsSelected(kIdUpdateEvery));
    } else if (id == kIdClearCacheTip) {
        if (ZRControl* size = FindById(kIdClearCacheSize)) {
            size->SetEnabled(IsSelected(kIdClearCacheTip));
        }
    }
}

void MCSettingsDlg::OnClick(int id) {
    switch (id) {
        case kIdClose:
        case kIdCancel:
            Close();
            break;
        case kIdRestore:
            RestoreDefaults();
            break;
        case kIdOk:
            if (IsApplyEnabled()) SaveSettings();
            Close();
            break;
        case kIdApply:
            EnableApply(false);
            SaveSettings();
            break;
        case kIdProductSite:
            OpenUrlInBrowser(GetProductSitePrefix());
            break;
        case kIdCheckRelease:
            checker_.CheckUpdate(false);
            break;
        case kIdCheckBeta:
            checker_.CheckUpdate(true);
            break;
        case kIdChooseFolder: {
            ZRControl* dir = FindById(kIdDownloadDir);
            std::wstring chosen;
            const HWindow self = window_;
            // The dialog may be closed while its chooser shows.
            if (dir && p::ChooseFolder(self, L"请选择文件夹", &chosen, dir->GetText()) &&
                p::IsWindow(self)) {
                dir->SetText(chosen);
                RefreshFreeSpace();
                EnableApply(true);
            }
            break;
        }
        case kIdOpenFolder:
            if (ZRControl* dir = FindById(kIdDownloadDir); dir && !dir->GetText().empty()) {
                OpenUrlInBrowser(FileUrlOf(dir->GetText()));
            }
            break;
        case kIdCleanNow:
            ConfirmAndCleanCache(window_);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Update check
// ---------------------------------------------------------------------------
void MCSettingsDlg::OnNoUpdate() {
    ui_.Post([](MCSettingsDlg& dialog) { dialog.ShowNoUpdate(); });
}

void MCSettingsDlg::OnUpdate(int kind, const std::wstring&, const MCUpdateInfo& info) {
    if (kind == kUpdateOffered || kind == kUpdateDownload) {
        ui_.Post([info](MCSettingsDlg& dialog) { dialog.ShowOfferedUpdate(info); });
    } else if (kind == kUpdateSiteDatabase) {
        // The new site rules reach the user's database through the main
        // program's upgrade run.
        const std::wstring program = GetMainProgramPath();
        if (FileExists(program)) ShellExecuteProgram(nullptr, L"", program, L"-convertdb");
    }
}

void MCSettingsDlg::ShowNoUpdate() {
    ShowInformation(window_, L"不需要更新", L"您使用的版本已是最新，不需要更新 ^_^");
}

void MCSettingsDlg::ShowOfferedUpdate(const MCUpdateInfo& info) {
    if (!showUpdate_ || !showUpdate_(info, window_)) return;
    const bool opened = openDownload_ && openDownload_(info);
    // An update that must be downloaded ends the program, once the browser
    // has its address.
    if (info.fromSite == 1 && opened) {
        PostToProgramWindow(kReaderWindowClass, p::WM_CLOSE, 0, 0);
        Close();
        if (owner_) p::PostMessage(owner_, p::WM_CLOSE, 0, 0);
    }
}

void ShowSettingsDialog(HWindow owner) {
    std::wstring chosen;
    {
        MCSettingsDlg dialog(owner);
        dialog.SetTrayShown([] { return platform::TrayHostPresent(); });
        if (!dialog.CreateModal()) return;
        dialog.ShowModal();
        chosen = dialog.GetDownloadDir();
    }
    MoveDownloadFolder(owner, chosen);
}

}  // namespace Korvane
