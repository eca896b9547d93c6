// The program's icon in the desktop's notification area (StatusNotifierItem
// through libayatana-appindicator, or an XEmbed tray), with a menu whose
// items post WM_COMMAND to a window. Optional at run time: without a tray
// host nothing is shown and Show says so, so a program never hides its only
// window into a tray nobody can see.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

struct TrayMenuEntry {
    std::uint32_t command = 0;  // 0: a separator
    std::wstring text;
};

// Whether a notification-area host runs: a StatusNotifierWatcher on the
// session bus or an X tray selection owner. False on the offscreen backend.
bool TrayHostPresent();

class TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon (a PNG file), tip and menu; the menu's items post
    // WM_COMMAND (wParam = the command) to `owner`, and activating the icon
    // itself posts `activateCommand`. False, with nothing shown, when no
    // tray host runs. UI thread.
    bool Show(HWindow owner, const std::wstring& iconFile, const std::wstring& tip,
              const std::vector<TrayMenuEntry>& menu, std::uint32_t activateCommand);
    void Remove();
    bool IsShown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::platform
