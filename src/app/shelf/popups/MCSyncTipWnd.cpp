#include "app/shelf/popups/MCSyncTipWnd.h"

#include "app/shelf/MCShelfLayout.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

std::wstring SyncTipText(int failures) {
    return failures >= 3 ? L"请检查你的网络是否正常" : L"同步失败，点击重新同步";
}

HWindow MCSyncTipWnd::CreateFor(HWindow owner) {
    // A tool window the pointer passes through: the row under it keeps the
    // mouse, so the owner never sees the pointer leave while the tip shows.
    return Create(owner, L"", 0x86000000u, p::WS_EX_TOOLWINDOW | p::WS_EX_TRANSPARENT,
                  p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT);
}

void MCSyncTipWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCSyncTipWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == p::WM_MOUSEACTIVATE) return p::MA_NOACTIVATE;
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

LResult MCSyncTipWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    PaintManager().Init(window_);
    PaintManager().SetAllowFocus(false);
    AttachShelfLayout(PaintManager(), "SyncTip");
    PaintManager().AddNotifier(this);
    const ZRSize size = PaintManager().GetMinInfo();
    if (size.cx > 0 && size.cy > 0) {
        p::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                        p::SWP_NOMOVE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    }
    handled = true;
    return 0;
}

LResult MCSyncTipWnd::OnSysCommand(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if ((wParam & 0xFFF0) == p::SC_CLOSE) return 0;
    handled = false;
    return 0;
}

void MCSyncTipWnd::SetText(const std::wstring& text) {
    if (ZRControl* label = PaintManager().FindControlById(kIdSyncTipText)) label->SetText(text);
}

}  // namespace Korvane
