// The main window's own commands: the tray menu's (show the window, the
// settings, quit) and those of the "≡" menu of the caption row (settings,
// update check, data folder, clean-up, feedback, the product's site, quit).
// The "≡" menu is a layout menu ("MainMenu" of the window's layout); its
// items post WM_COMMAND with their id, as the tray's items do.
#pragma once

#include <functional>
#include <string>

#include "app/MCMainFeature.h"
#include "platform/gui/Messages.h"

namespace Korvane {

using platform::HWindow;

class MCFeatureHost;
class MCMainTimers;

// Tray menu.
inline constexpr int kCmdShowWindow = 32822;
inline constexpr int kCmdSettings = 32823;
inline constexpr int kCmdQuit = 32824;
// The "≡" menu's own items.
inline constexpr int kCmdMenuSettings = 32830;
inline constexpr int kCmdCheckUpdate = 32831;
inline constexpr int kCmdMoveData = 32832;
inline constexpr int kCmdCleanCache = 32833;
inline constexpr int kCmdFeedback = 32834;
inline constexpr int kCmdProductSite = 32835;
inline constexpr int kCmdMenuQuit = 32836;

// What the commands open, replaceable by tests (the dialogs are modal).
struct MCMainCommandActions {
    std::function<void(HWindow)> settings;
    // The user asked for an update check.
    std::function<void()> checkUpdate;
    std::function<void(HWindow)> moveData;
    std::function<void(HWindow)> cleanCache;
    std::function<bool(const std::wstring&)> openUrl;

    // The program's own.
    static MCMainCommandActions Program(MCMainTimers* timers);
};

class MCMainCommands : public MCMainFeature {
public:
    explicit MCMainCommands(MCMainCommandActions actions);
    void Attach(MCFeatureHost& host) override;

    // The "≡" menu at the window's client point (x, y).
    void ShowMainMenu(int x, int y);
    void OnCommand(int id);

    // The error-report page of the feedback item.
    static std::wstring FeedbackAddress();

private:
    void ShowWindowFromTray();
    HWindow Handle() const;

    MCMainCommandActions actions_;
    MCFeatureHost* host_ = nullptr;
};

}  // namespace Korvane
