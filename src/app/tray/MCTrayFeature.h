// The tray icon and the global hot key of the main window.
//
// The icon sits in the desktop's notification area with the menu
// "显示Vellora", "设置", "退出" (commands 32822-32824); closing the window
// then hides it into the tray when the settings ask for that. With no tray
// host there is no icon, and closing closes: the program never hides its
// only window where nobody could find it again.
//
// The hot key ("CustomHotKey", "ALT+R" by default) hides the program: the
// reader is told to minimise (2038) and the main window hides unless it is
// minimised. Only the tray shows it again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/MCMainFeature.h"
#include "app/preferences/HotKeyText.h"
#include "platform/gui/Messages.h"

namespace Korvane {

namespace platform {
class TrayIcon;
}

class MCFeatureHost;

// The id of the window's hot key.
inline constexpr int kMainHotKeyId = 0xC0DE;

// The hot key of a settings text as it is registered: letters name their
// key in either case ("alt+r" is Alt and the R key, never F3).
MCHotKey HotKeyForRegistration(const std::wstring& text);

class MCTrayFeature : public MCMainFeature {
public:
    MCTrayFeature();
    ~MCTrayFeature() override;

    void Attach(MCFeatureHost& host) override;

    // Registers "CustomHotKey" (again); true when the grab is in place.
    // A text without a key leaves the earlier registration alone.
    bool RegisterConfiguredHotKey();
    bool IsHotKeyRegistered() const { return hotKeyRegistered_; }
    bool IsTrayIconShown() const;

private:
    void AddTrayIcon();
    std::optional<platform::LResult> OnHotKey(platform::WParam id);
    void OnTrayMouse(platform::LParam mouse);

    MCFeatureHost* host_ = nullptr;
    std::unique_ptr<platform::TrayIcon> tray_;
    bool hotKeyRegistered_ = false;
    bool saidNoTray_ = false;
    bool saidNoHotKey_ = false;
};

}  // namespace Korvane
