#include "shared/MCWindowPlacement.h"

#include "base/Paths.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Window.h"

namespace Korvane {

MCStoredPlacement ReadWindowPlacement(const std::wstring& section) {
    const std::wstring path = GetSettingsIniPath();
    MCStoredPlacement p;
    p.normalRect.left = platform::IniGetInt(path, section, L"Left", 0);
    p.normalRect.top = platform::IniGetInt(path, section, L"Top", 0);
    p.normalRect.right = platform::IniGetInt(path, section, L"Right", 0);
    p.normalRect.bottom = platform::IniGetInt(path, section, L"Bottom", 0);
    p.maximized = platform::IniGetInt(path, section, L"FullScrren", 0) != 0;
    return p;
}

void WriteWindowPlacement(const std::wstring& section, const ZRRect& r, bool maximized) {
    const std::wstring path = GetSettingsIniPath();
    platform::IniWriteString(path, section, L"Left", std::to_wstring(r.left));
    platform::IniWriteString(path, section, L"Top", std::to_wstring(r.top));
    platform::IniWriteString(path, section, L"Right", std::to_wstring(r.right));
    platform::IniWriteString(path, section, L"Bottom", std::to_wstring(r.bottom));
    platform::IniWriteString(path, section, L"FullScrren", maximized ? L"1" : L"0");
}

bool IsUsableWindowRect(const ZRRect& r, const ZRRect& work, ZRSize minSize) {
    // Differences in 64 bits: stored numbers are any int.
    const long long width = static_cast<long long>(r.right) - r.left;
    const long long height = static_cast<long long>(r.bottom) - r.top;
    return r.bottom >= 0 && r.right >= 0 && r.left <= work.right && r.top <= work.bottom &&
           width >= minSize.cx && height >= minSize.cy;
}

void RestoreWindowPlacement(ZRWindowWnd& window, const std::wstring& section, ZRSize minSize,
                            ZRRect* normalRect, ZRSize fallback) {
    const MCStoredPlacement stored = ReadWindowPlacement(section);
    if (normalRect) *normalRect = stored.normalRect;
    const platform::HWindow hwnd = window.GetHWND();
    const ZRRect work = platform::GetWorkArea(hwnd);
    const ZRRect& r = stored.normalRect;
    if (IsUsableWindowRect(r, work, minSize)) {
        platform::SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                               platform::SWP_NOZORDER);
    } else {
        platform::SetWindowPos(hwnd, nullptr, 0, 0, fallback.cx, fallback.cy,
                               platform::SWP_NOMOVE | platform::SWP_NOZORDER);
        // Centred on the work area, whatever the window's owner.
        platform::SetWindowPos(hwnd, nullptr, work.left + (work.Width() - fallback.cx) / 2,
                               work.top + (work.Height() - fallback.cy) / 2, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    }
    platform::ShowWindow(hwnd,
                         stored.maximized ? platform::SW_SHOWMAXIMIZED : platform::SW_SHOWNORMAL);
}

}  // namespace Korvane
