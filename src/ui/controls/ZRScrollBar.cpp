#include "ui/controls/ZRScrollBar.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "platform/gui/Render.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

namespace {

bool IsZero(const ZRRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// a * b / c in 64 bits, rounded toward zero, as an int.
int MulDiv(long long a, long long b, long long c) {
    return c == 0 ? 0 : static_cast<int>(a * b / c);
}

ZRRect ReadInset(const std::wstring& v) {
    int n[4];
    ParseNumberList(v, n, 4);
    return {n[0], n[1], n[2], n[3]};
}

}  // namespace

ZRScrollbar::ZRScrollbar() {
    fixedWidth_ = UISCROLLBAR_DEFAULT_SIZE;
}

ZRScrollbar::~ZRScrollbar() = default;

int ZRScrollbar::GetClass() const {
    return UICLASS_SCROLLBAR;
}

void* ZRScrollbar::GetInterface(int id) {
    if (id == UICLASS_SCROLLBAR || id == UICLASS_CONTROL) return this;
    return nullptr;
}

// --- values ---------------------------------------------------------------------

void ZRScrollbar::SetHorizontal(bool horizontal) {
    if (horizontal_ == horizontal) return;
    horizontal_ = horizontal;
    if (horizontal_) {
        if (fixedHeight_ == 0) {
            fixedWidth_ = 0;
            fixedHeight_ = UISCROLLBAR_DEFAULT_SIZE;
        }
    } else if (fixedWidth_ == 0) {
        fixedWidth_ = UISCROLLBAR_DEFAULT_SIZE;
        fixedHeight_ = 0;
    }
    if (owner_) {
        owner_->NeedUpdate();
    } else {
        NeedParentUpdate();
    }
}

void ZRScrollbar::SetScrollRange(int range) {
    if (range_ == range) return;
    range_ = std::max(range, 0);
    if (scrollPos_ > range_) scrollPos_ = range_;
    SetPos(pos_);
}

void ZRScrollbar::SetScrollPos(int pos) {
    if (scrollPos_ == pos) return;
    scrollPos_ = std::clamp(pos, 0, range_);
    SetPos(pos_);
}

void ZRScrollbar::SetShowButton1(bool show) {
    if (showButton1_ == show) return;
    showButton1_ = show;
    SetPos(pos_);
}

void ZRScrollbar::SetShowButton2(bool show) {
    if (showButton2_ == show) return;
    showButton2_ = show;
    SetPos(pos_);
}

void ZRScrollbar::SetEnabled(bool enabled) {
    ZRControl::SetEnabled(enabled);
    if (!IsEnabled()) {
        button1State_ = 0;
        button2State_ = 0;
        thumbState_ = 0;
    }
}

void ZRScrollbar::SetFocus() {
    if (owner_) {
        owner_->SetFocus();
    } else if (manager_) {
        manager_->SetFocus(this, false);
    }
}

// --- geometry -------------------------------------------------------------------

void ZRScrollbar::SetPos(const ZRRect& pos) {
    ZRControl::SetPos(pos);
    const ZRRect r{pos_.left + barInset_.left, pos_.top + barInset_.top,
                   pos_.right - barInset_.right, pos_.bottom - barInset_.bottom};
    thumbRect_ = {};
    // Along the bar: from a0 to a1; across it from c0, buttons `s` thick.
    const bool h = horizontal_;
    const int a0 = h ? r.left : r.top, a1 = h ? r.right : r.bottom, c0 = h ? r.top : r.left;
    const auto make = [h](int along0, int along1, int across0, int across1) {
        return h ? ZRRect{along0, across0, along1, across1}
                 : ZRRect{across0, along0, across1, along1};
    };
    const int length = a1 - a0;
    const int s = h ? fixedHeight_ : fixedWidth_;
    const int track = length - (showButton1_ ? s : 0) - (showButton2_ ? s : 0);
    // Buttons are `s` long, or share a bar shorter than both.
    const int b = s < track ? s : std::min(s, length / 2);
    button1Rect_ = showButton1_ ? make(a0, a0 + b, c0, c0 + s) : make(a0, a0, c0, c0);
    button2Rect_ = showButton2_ ? make(a1 - b, a1, c0, c0 + s) : make(a1, a1, c0, c0);
    if (s < track && range_ > 0) {
        const int minThumb = h ? fixedWidth_ : fixedHeight_;
        const int thumb =
            std::max(MulDiv(length, track, static_cast<long long>(length) + range_), minThumb);
        const int end1 = h ? button1Rect_.right : button1Rect_.bottom;
        const int start2 = h ? button2Rect_.left : button2Rect_.top;
        int t0 = end1 + MulDiv(track - thumb, scrollPos_, range_);
        int t1 = t0 + thumb;
        if (t1 > start2) {
            t0 -= t1 - start2;
            t1 = start2;
        }
        // A horizontal thumb is as thick as the buttons; a vertical one fills the bar's width.
        thumbRect_ = make(t0, t1, c0, h ? c0 + s : r.right);
    }
}

// --- steps ------------------------------------------------------------------------

void ZRScrollbar::MoveTo(int pos) {
    SetScrollPos(pos);
    Invalidate();
}

void ZRScrollbar::StepBack() {
    if (owner_) {
        if (horizontal_) {
            owner_->LineLeft();
        } else {
            owner_->LineUp();
        }
    } else {
        MoveTo(scrollPos_ - lineSize_);
    }
}

void ZRScrollbar::StepForward() {
    if (owner_) {
        if (horizontal_) {
            owner_->LineRight();
        } else {
            owner_->LineDown();
        }
    } else {
        MoveTo(scrollPos_ + lineSize_);
    }
}

void ZRScrollbar::PageBack() {
    if (owner_) {
        if (horizontal_) {
            owner_->PageLeft();
        } else {
            owner_->PageUp();
        }
    } else {
        MoveTo(scrollPos_ - (horizontal_ ? GetWidth() : GetHeight()));
    }
}

void ZRScrollbar::PageForward() {
    if (owner_) {
        if (horizontal_) {
            owner_->PageRight();
        } else {
            owner_->PageDown();
        }
    } else {
        MoveTo(scrollPos_ + (horizontal_ ? GetWidth() : GetHeight()));
    }
}

// --- mouse ------------------------------------------------------------------------

void ZRScrollbar::OnMouseEnter(ZREventMsg& e) {
    if (IsEnabled()) {
        button1State_ |= UISTATE_HOT;
        button2State_ |= UISTATE_HOT;
        if (thumbRect_.Contains({e.x, e.y})) thumbState_ |= UISTATE_HOT;
        Invalidate();
    }
    ZRControl::OnMouseEnter(e);
}

void ZRScrollbar::OnMouseLeave(ZREventMsg& e) {
    if (IsEnabled()) {
        button1State_ &= ~UISTATE_HOT;
        button2State_ &= ~UISTATE_HOT;
        thumbState_ &= ~UISTATE_HOT;
        Invalidate();
    }
    ZRControl::OnMouseLeave(e);
}

void ZRScrollbar::OnLButtonDown(ZREventMsg& e) {
    if (!IsEnabled()) return;
    repeatTicks_ = 0;
    dragOffset_ = 0;
    if (manager_) manager_->SetTimer(this, UISCROLLBAR_TIMERID, UISCROLLBAR_TIMER_MS);
    const ZRPoint pt{e.x, e.y};
    if (button1Rect_.Contains(pt)) {
        button1State_ |= UISTATE_PUSHED;
        StepBack();
    } else if (button2Rect_.Contains(pt)) {
        button2State_ |= UISTATE_PUSHED;
        StepForward();
    } else if (thumbRect_.Contains(pt)) {
        thumbState_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        dragStart_ = pt;
        dragStartPos_ = scrollPos_;
    } else if (horizontal_) {
        if (pt.x < thumbRect_.left) {
            PageBack();
        } else {
            PageForward();
        }
    } else {
        if (pt.y < thumbRect_.top) {
            PageBack();
        } else {
            PageForward();
        }
    }
    ZRControl::OnLButtonDown(e);
}

void ZRScrollbar::OnLButtonDblClk(ZREventMsg& e) {
    OnLButtonDown(e);
}

void ZRScrollbar::OnLButtonUp(ZREventMsg& e) {
    repeatTicks_ = 0;
    dragOffset_ = 0;
    if (manager_) manager_->KillTimer(this, UISCROLLBAR_TIMERID);
    if (thumbState_ & UISTATE_CAPTURED) {
        thumbState_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
    } else if (button1State_ & UISTATE_PUSHED) {
        button1State_ &= ~UISTATE_PUSHED;
        Invalidate();
    } else if (button2State_ & UISTATE_PUSHED) {
        button2State_ &= ~UISTATE_PUSHED;
        Invalidate();
    }
    ZRControl::OnLButtonUp(e);
}

void ZRScrollbar::OnMouseMove(ZREventMsg& e) {
    const ZRPoint pt{e.x, e.y};
    if (thumbState_ & UISTATE_CAPTURED) {
        const int s = horizontal_ ? fixedHeight_ : fixedWidth_;
        const int length = horizontal_ ? GetWidth() : GetHeight();
        const int thumb = horizontal_ ? thumbRect_.Width() : thumbRect_.Height();
        const int track = length - thumb - (showButton1_ ? s : 0) - (showButton2_ ? s : 0);
        if (track <= 0) return;
        const int moved = horizontal_ ? pt.x - dragStart_.x : pt.y - dragStart_.y;
        dragOffset_ = MulDiv(moved, range_, track);
    } else if (thumbState_ & UISTATE_HOT) {
        if (!thumbRect_.Contains(pt)) {
            thumbState_ &= ~UISTATE_HOT;
            Invalidate();
        }
    } else if (IsEnabled() && thumbRect_.Contains(pt)) {
        thumbState_ |= UISTATE_HOT;
        Invalidate();
    }
}

void ZRScrollbar::OnTimer(ZREventMsg& e) {
    if (e.wParam != static_cast<platform::WParam>(UISCROLLBAR_TIMERID)) {
        ZRControl::OnTimer(e);
        return;
    }
    ++repeatTicks_;
    if (thumbState_ & UISTATE_CAPTURED) {
        const int target = dragStartPos_ + dragOffset_;
        if (owner_) {
            ZRSize s = owner_->GetScrollPos();
            if (horizontal_) {
                s.cx = target;
            } else {
                s.cy = target;
            }
            owner_->SetScrollPos(s);
        } else {
            SetScrollPos(target);
        }
        Invalidate();
        return;
    }
    if (repeatTicks_ < UISCROLLBAR_REPEAT_DELAY_TICKS) return;
    if (button1State_ & UISTATE_PUSHED) {
        StepBack();
    } else if (button2State_ & UISTATE_PUSHED) {
        StepForward();
    } else if (manager_) {
        platform::Point pt;
        if (!platform::GetCursorPos(&pt)) return;
        platform::ScreenToClient(manager_->GetPaintWindow(), &pt);
        if (horizontal_) {
            if (pt.x < thumbRect_.left) {
                PageBack();
            } else if (pt.x >= thumbRect_.right) {
                PageForward();
            }
        } else {
            if (pt.y < thumbRect_.top) {
                PageBack();
            } else if (pt.y >= thumbRect_.bottom) {
                PageForward();
            }
        }
    }
}

// --- attributes -------------------------------------------------------------------

void ZRScrollbar::SetAttribute(const std::wstring& name, const std::wstring& value) {
    static const wchar_t* const kStates[4] = {L"normalimage", L"hotimage", L"pushedimage",
                                              L"disabledimage"};
    struct Family {
        const wchar_t* prefix;
        std::wstring* images;
    };
    const Family families[] = {{L"button1", button1Images_},
                               {L"button2", button2Images_},
                               {L"thumb", thumbImages_},
                               {L"rail", railImages_},
                               {L"bk", barBkImages_}};
    for (const Family& f : families) {
        const std::wstring prefix = f.prefix;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        for (int i = 0; i < 4; ++i) {
            if (name.size() == prefix.size() + std::wcslen(kStates[i]) &&
                name.compare(prefix.size(), std::wstring::npos, kStates[i]) == 0) {
                f.images[i] = value;
                Invalidate();
                return;
            }
        }
    }
    const bool isTrue = value == L"true";
    if (name == L"hor") {
        SetHorizontal(isTrue);
    } else if (name == L"linesize") {
        lineSize_ = static_cast<int>(ParseDecimalPrefix(value));
    } else if (name == L"range") {
        SetScrollRange(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"value") {
        SetScrollPos(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"showbutton1") {
        SetShowButton1(isTrue);
    } else if (name == L"showbutton2") {
        SetShowButton2(isTrue);
    } else if (name == L"inset") {
        barInset_ = ReadInset(value);
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

// --- painting ---------------------------------------------------------------------

void ZRScrollbar::DoPaint(platform::DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible()) return;
    paintRect_ = platform::IntersectRects(update, pos_);
    if (paintRect_.IsEmpty()) return;
    PaintBk(dc);
    PaintButton1(dc);
    PaintButton2(dc);
    PaintThumb(dc);
    PaintRail(dc);
}

bool ZRScrollbar::TryImage(platform::DeviceContext& dc, std::wstring& image,
                           const std::wstring& modify) {
    if (image.empty()) return false;
    if (DrawImage(dc, image, modify)) return true;
    // A bad image costs one attempt.
    image.clear();
    return false;
}

bool ZRScrollbar::DrawPart(platform::DeviceContext& dc, std::uint32_t state, std::wstring* images,
                           const ZRRect& dest) {
    imageModify_ = L"dest='" + std::to_wstring(dest.left - pos_.left) + L"," +
                   std::to_wstring(dest.top - pos_.top) + L"," +
                   std::to_wstring(dest.right - pos_.left) + L"," +
                   std::to_wstring(dest.bottom - pos_.top) + L"'";
    std::wstring* stateImage = nullptr;
    if (state & UISTATE_DISABLED) {
        stateImage = &images[3];
    } else if (state & UISTATE_PUSHED) {
        stateImage = &images[2];
    } else if (state & UISTATE_HOT) {
        stateImage = &images[1];
    }
    if (stateImage && TryImage(dc, *stateImage, imageModify_)) return true;
    return TryImage(dc, images[0], imageModify_);
}

namespace {
void MarkDisabled(std::uint32_t& state, bool enabled) {
    if (enabled) {
        state &= ~UISTATE_DISABLED;
    } else {
        state |= UISTATE_DISABLED;
    }
}
}  // namespace

void ZRScrollbar::PaintBk(platform::DeviceContext& dc) {
    MarkDisabled(thumbState_, IsEnabled());
    std::wstring* image = nullptr;
    if (thumbState_ & UISTATE_DISABLED) {
        image = &barBkImages_[3];
    } else if (thumbState_ & UISTATE_PUSHED) {
        image = &barBkImages_[2];
    } else if (thumbState_ & UISTATE_HOT) {
        image = &barBkImages_[1];
    }
    if (image && TryImage(dc, *image, L"")) return;
    TryImage(dc, barBkImages_[0], L"");
}

void ZRScrollbar::PaintButton1(platform::DeviceContext& dc) {
    if (!showButton1_) return;
    MarkDisabled(button1State_, IsEnabled());
    if (!DrawPart(dc, button1State_, button1Images_, button1Rect_)) {
        platform::DrawBorder(dc, button1Rect_, 2, UISCROLLBAR_OUTLINE_COLOR);
    }
}

void ZRScrollbar::PaintButton2(platform::DeviceContext& dc) {
    if (!showButton2_) return;
    MarkDisabled(button2State_, IsEnabled());
    if (!DrawPart(dc, button2State_, button2Images_, button2Rect_)) {
        platform::DrawBorder(dc, button2Rect_, 2, UISCROLLBAR_OUTLINE_COLOR);
    }
}

void ZRScrollbar::PaintThumb(platform::DeviceContext& dc) {
    if (IsZero(thumbRect_)) return;
    MarkDisabled(thumbState_, IsEnabled());
    if (!DrawPart(dc, thumbState_, thumbImages_, thumbRect_)) {
        platform::DrawBorder(dc, thumbRect_, 2, UISCROLLBAR_OUTLINE_COLOR);
    }
}

void ZRScrollbar::PaintRail(platform::DeviceContext& dc) {
    if (IsZero(thumbRect_)) return;
    ZRRect dest;
    if (horizontal_) {
        const int mid = (thumbRect_.left + thumbRect_.right) / 2;
        dest = {mid - fixedHeight_ / 2, thumbRect_.top, mid - fixedHeight_ / 2 + fixedHeight_,
                thumbRect_.bottom};
    } else {
        const int mid = (thumbRect_.top + thumbRect_.bottom) / 2;
        const int start = mid - (fixedWidth_ - barInset_.left) / 2;
        dest = {thumbRect_.left, start, thumbRect_.right, start + fixedWidth_};
    }
    DrawPart(dc, thumbState_, railImages_, dest);
}

}  // namespace Korvane
