// The settings dialog ("Settings" layout window, title "系统设置"): every
// setting of "set.ini" the user may change, on four pages of a vertical tab
// bar, with the download folder's free space, the folder chooser, opening
// the folder, the cache clean-up and the update check. Settings are written
// on "确定" with changes pending and on "应用"; the chosen download folder
// is only handed back (GetDownloadDir): moving the books there is the
// owner's next step (MoveDownloadFolder).
//
// Open it with ShowSettingsDialog(owner).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "service/update/ZRSoftUpdateCheker.h"
#include "shared/dialogs/MCLayoutDialog.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

// The layout resource of the settings dialog ("XML" type).
inline constexpr unsigned kSettingsLayoutResource = 140;

class MCSettingsDlg : public MCLayoutDialog, public ISoftUpdateCheker {
public:
    // `owner`: the main window, closed (WM_CLOSE) when the user takes an
    // update that must be downloaded.
    explicit MCSettingsDlg(HWindow owner = nullptr);
    ~MCSettingsDlg() override;

    std::wstring GetWindowClassName() const override { return L"SettingsDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Creates the dialog modal over the owner ("系统设置").
    HWindow CreateModal();

    // The download folder of the last save; empty when none was saved.
    std::wstring GetDownloadDir() const { return chosenDir_; }
    bool IsLoaded() const { return loaded_; }
    bool IsApplyEnabled() const;
    ZRSoftUpdateCheker& UpdateChecker() { return checker_; }

    // Update checker listener (request thread): results are posted to the
    // dialog's thread.
    void OnNoUpdate() override;
    void OnUpdate(int kind, const std::wstring& text, const MCUpdateInfo& info) override;

    // What happens when the user takes a program update (default: the
    // download address opens in the browser). Tests replace it.
    void SetOpenDownload(std::function<bool(const MCUpdateInfo&)> open) {
        openDownload_ = std::move(open);
    }
    // Shows an offered update; true when taken (default: the update dialog).
    void SetShowUpdate(std::function<bool(const MCUpdateInfo&, HWindow)> show) {
        showUpdate_ = std::move(show);
    }

    // Whether the main window can go to the tray when it is closed; empty:
    // it can. ShowSettingsDialog asks the desktop. Without a tray, closing
    // quits: the dialog says so and offers no other choice.
    void SetTrayShown(std::function<bool()> shown) { trayShown_ = std::move(shown); }

    // Control actions, as the clicks run them.
    void LoadControls();
    void SaveSettings();
    void RestoreDefaults();
    void RefreshFreeSpace();

private:
    void OnClick(int id);
    void OnSelectChanged(ZRNotifyMsg& msg);
    // UI thread: the checker's answers.
    void ShowNoUpdate();
    void ShowOfferedUpdate(const MCUpdateInfo& info);
    void ShowPage(ZRControl* item, bool visible);
    bool TrayShown() const { return !trayShown_ || trayShown_(); }
    bool IsSelected(int id) const;
    void Select(int id, bool selected);
    void EnableApply(bool enabled);

    HWindow owner_;
    std::function<bool(const MCUpdateInfo&)> openDownload_;
    std::function<bool(const MCUpdateInfo&, HWindow)> showUpdate_;
    std::function<bool()> trayShown_;
    std::wstring chosenDir_;
    bool loaded_ = false;
    ZRSoftUpdateCheker checker_;
    ZRUiLink<MCSettingsDlg> ui_{this};
};

// Runs the settings dialog modal over the main window `owner`, then moves
// the books when another download folder was chosen.
void ShowSettingsDialog(HWindow owner);

}  // namespace Korvane
