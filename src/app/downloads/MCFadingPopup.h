// The fade machine of the layered corner pop-ups (the download-finished tip
// and the advert): the window fades in (timer 2001, +3 every 10 ms), holds
// (timer 2000), fades out (timer 2002, -3 every 10 ms) and then ends; a
// mouse over it brings it to full opacity at once (timer 2003, +10 every
// 10 ms) and stops the clock until the mouse leaves.
#pragma once

#include <cstdint>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCFadingPopup : public ZRWindowImplBase {
public:
    static constexpr std::uintptr_t kTimerHold = 2000;
    static constexpr std::uintptr_t kTimerFadeIn = 2001;
    static constexpr std::uintptr_t kTimerFadeOut = 2002;
    static constexpr std::uintptr_t kTimerQuickFadeIn = 2003;

    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnTimer(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // Applies the current opacity, shows the window without activating it
    // and starts fading in.
    void FadeIn();

    int GetAlpha() const { return alpha_; }
    bool IsMouseInside() const { return mouseInside_ != 0; }

protected:
    // The hold timer's period.
    virtual unsigned HoldPeriod() const = 0;
    // The hold time starts again (the mouse left).
    virtual void RestartHold() {}
    // One tick of the hold timer; true when the hold is over.
    virtual bool HoldTick() = 0;
    // Faded out completely.
    virtual void OnFadedOut() = 0;

private:
    void ApplyAlpha();
    void OnMouseOver(LParam lParam);
    void OnMouseOut();

    int mouseInside_ = 0;
    int alpha_ = 0;
};

}  // namespace Korvane
