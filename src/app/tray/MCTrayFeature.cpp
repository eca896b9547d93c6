#include "app/tray/MCTrayFeature.h"

#include <cstdio>
#include <optional>

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/commands/MCMainCommands.h"
#include "base/Files.h"
#include "base/ZRResource.h"
#include "database/MCSettings.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/gui/GlobalHotKey.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "shared/MCTrace.h"
#include "shared/link/MCLink.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr unsigned kTrayIconResource = 128;

// What the desktop lacks, said once on the standard error stream.
void SayMissing(const std::wstring& text) {
    std::fprintf(stderr, "%s\n", p::WideToUtf8(text).c_str());
    MCTrace(text);
}

// The icon as a file the tray host can read.
std::wstring WriteTrayIconFile() {
    const std::wstring folder = p::RuntimeFolder();
    const auto bytes = FindResourceData("ICON", kTrayIconResource);
    if (folder.empty() || !bytes) return {};
    const std::wstring file = CombinePath(folder, L"tomel-tray.png");
    return WriteFileBytes(file, *bytes) ? file : std::wstring();
}

}  // namespace

MCHotKey HotKeyForRegistration(const std::wstring& text) {
    std::wstring upper = text;
    for (wchar_t& c : upper) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return ParseHotKeyText(upper);
}

MCTrayFeature::MCTrayFeature() : tray_(std::make_unique<p::TrayIcon>()) {}

MCTrayFeature::~MCTrayFeature() {
    if (hotKeyRegistered_ && host_) p::UnregisterHotKey(host_->Handle(), kMainHotKeyId);
}

void MCTrayFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnStep(MCMainStep::Created, [this] {
        RegisterConfiguredHotKey();
        AddTrayIcon();
    });
    host.OnMessage(p::WM_HOTKEY, [this](p::WParam id, p::LParam) { return OnHotKey(id); });
    host.OnMessage(kMsgTrayIcon, [this](p::WParam, p::LParam mouse) -> std::optional<p::LResult> {
        OnTrayMouse(mouse);
        return 0;
    });
    host.Answers(MCMainQuestion::TrayIconShown, [this] { return IsTrayIconShown(); });
    host.OnStep(MCMainStep::Hidden, [this] {
        if (hotKeyRegistered_) p::UnregisterHotKey(host_->Handle(), kMainHotKeyId);
        hotKeyRegistered_ = false;
    });
    host.OnStep(MCMainStep::RequestsEnded, [this] { tray_->Remove(); });
}

bool MCTrayFeature::IsTrayIconShown() const {
    return tray_->IsShown();
}

bool MCTrayFeature::RegisterConfiguredHotKey() {
    const MCHotKey key = HotKeyForRegistration(MCSettings::GetCustomHotKey());
    if (key.key == 0) return hotKeyRegistered_;
    hotKeyRegistered_ = p::RegisterHotKey(host_->Handle(), kMainHotKeyId, key.modifiers, key.key);
    if (!hotKeyRegistered_ && !saidNoHotKey_) {
        saidNoHotKey_ = true;
        SayMissing(L"Vellora: 无法注册快捷键（" + MCSettings::GetCustomHotKey() +
                   L"），快捷键不可用。");
    }
    return hotKeyRegistered_;
}

void MCTrayFeature::AddTrayIcon() {
    const std::wstring tip = LoadStringResource(kStrProductName);
    const bool shown = tray_->Show(
        host_->Handle(), WriteTrayIconFile(), tip,
        {{kCmdShowWindow, L"显示" + tip}, {kCmdSettings, L"设置"}, {0, L""}, {kCmdQuit, L"退出"}},
        kCmdShowWindow);
    if (!shown && !saidNoTray_) {
        saidNoTray_ = true;
        SayMissing(L"Vellora: 桌面没有系统托盘，关闭主窗口即退出程序。");
    }
}

std::optional<p::LResult> MCTrayFeature::OnHotKey(p::WParam id) {
    if (id != static_cast<p::WParam>(kMainHotKeyId)) return std::nullopt;
    PostToProgramWindow(kReaderWindowClass, kMsgHotKeyPressed, 0, 0);
    const HWindow window = host_->Handle();
    // Hidden only where the tray can bring it back; without a tray it goes
    // to the task bar instead.
    if (!p::IsIconic(window))
        p::ShowWindow(window, IsTrayIconShown() ? p::SW_HIDE : p::SW_MINIMIZE);
    return std::nullopt;  // then the default processing
}

void MCTrayFeature::OnTrayMouse(p::LParam mouse) {
    if (mouse == p::WM_LBUTTONDOWN) {
        p::ShowWindow(host_->Handle(), p::SW_SHOWNOACTIVATE);
        p::SetForegroundWindow(host_->Handle());
    }
    // The desktop's tray host opens the menu itself; its items arrive as
    // WM_COMMAND.
}

}  // namespace Korvane
