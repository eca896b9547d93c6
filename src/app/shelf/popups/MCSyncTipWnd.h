// The small tip beside a history row whose synchronisation failed ("SyncTip"
// layout window, label 100). The main window sets its text and place and
// shows it without activation; clicks on it do nothing here. The object
// deletes itself when its window is destroyed.
#pragma once

#include <string>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

// The label of the "SyncTip" layout window.
constexpr int kIdSyncTipText = 100;

class MCSyncTipWnd : public ZRWindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return L"SyncTipWnd"; }
    void OnFinalMessage(HWindow window) override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // A tool window owned by `owner`, not shown.
    HWindow CreateFor(HWindow owner);
    void SetText(const std::wstring& text);
};

// The tip's text for a row that failed that many times.
std::wstring SyncTipText(int failures);

}  // namespace Korvane
