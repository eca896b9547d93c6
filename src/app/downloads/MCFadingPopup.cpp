#include "app/downloads/MCFadingPopup.h"

#include <algorithm>

#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

void MCFadingPopup::ApplyAlpha() {
    p::SetLayeredWindowAttributes(window_, 0, static_cast<std::uint8_t>(alpha_), p::LWA_ALPHA);
}

void MCFadingPopup::FadeIn() {
    ApplyAlpha();
    p::SetWindowPos(
        window_, nullptr, 0, 0, 0, 0,
        p::SWP_SHOWWINDOW | p::SWP_NOSIZE | p::SWP_NOMOVE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    p::SetTimer(window_, kTimerFadeIn, 10);
}

LResult MCFadingPopup::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case p::WM_MOUSEMOVE:
        case p::WM_NCMOUSEMOVE:
            OnMouseOver(lParam);
            break;  // the controls see the mouse as well
        case p::WM_MOUSELEAVE:
        case p::WM_NCMOUSELEAVE:
            OnMouseOut();
            break;
        case p::WM_MOUSEACTIVATE:
            // Clicked or not, a corner pop-up leaves the focus where it is.
            return p::MA_NOACTIVATE;
        default:
            break;
    }
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

void MCFadingPopup::OnMouseOver(LParam lParam) {
    if (mouseInside_ != 0 || lParam == -1) return;
    mouseInside_ = 1;
    p::KillTimer(window_, kTimerFadeIn);
    p::KillTimer(window_, kTimerFadeOut);
    p::KillTimer(window_, kTimerHold);
    if (alpha_ < 255) p::SetTimer(window_, kTimerQuickFadeIn, 10);
}

void MCFadingPopup::OnMouseOut() {
    p::Point cursor{};
    p::GetCursorPos(&cursor);
    p::ScreenToClient(window_, &cursor);
    ZRRect client{};
    p::GetClientRect(window_, &client);
    if (client.Contains(cursor) || mouseInside_ == 0) return;
    mouseInside_ = 0;
    RestartHold();
    p::SetTimer(window_, kTimerHold, HoldPeriod());
}

LResult MCFadingPopup::OnTimer(std::uint32_t, WParam wParam, LParam, bool& handled) {
    switch (wParam) {
        case kTimerFadeIn:
            alpha_ = std::min(alpha_ + 3, 255);
            ApplyAlpha();
            if (alpha_ >= 255) {
                p::KillTimer(window_, kTimerFadeIn);
                p::SetTimer(window_, kTimerHold, HoldPeriod());
            }
            break;
        case kTimerHold:
            if (HoldTick()) {
                p::KillTimer(window_, kTimerHold);
                p::SetTimer(window_, kTimerFadeOut, 10);
            }
            break;
        case kTimerFadeOut:
            alpha_ = std::max(alpha_ - 3, 0);
            ApplyAlpha();
            if (alpha_ <= 0) {
                p::KillTimer(window_, kTimerFadeOut);
                OnFadedOut();
            }
            break;
        case kTimerQuickFadeIn:
            alpha_ = std::min(alpha_ + 10, 255);
            ApplyAlpha();
            if (alpha_ >= 255) p::KillTimer(window_, kTimerQuickFadeIn);
            break;
        default:
            handled = false;
            break;
    }
    return 0;
}

}  // namespace Korvane
