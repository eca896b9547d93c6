#include "ui/controls/ZRSlide.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/Render.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageDraw.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

namespace {

constexpr std::uint32_t kThumbOutline = 0xFF85E4FF;

bool IsZero(const ZRRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

}  // namespace

int ZRSlide::GetClass() const {
    return UICLASS_SLIDE;
}

void* ZRSlide::GetInterface(int id) {
    if (id == UICLASS_SLIDE) return this;
    return ZRControl::GetInterface(id);
}

int ZRSlide::GetPercent() const {
    // A thumb as long as its track leaves a range of 0: nothing to divide by.
    if (range_ <= 0) return 0;
    return static_cast<int>(static_cast<std::int64_t>(value_) * 100 / range_);
}

void ZRSlide::SetRange(int range) {
    range = std::max(range, 0);
    if (range == range_) return;
    const std::int64_t percent = range_ > 0 ? static_cast<std::int64_t>(value_) * 100 / range_ : 0;
    range_ = range;
    SetValue(static_cast<int>(range * percent / 100));
}

void ZRSlide::SetValue(int value) {
    value = std::clamp(value, 0, range_);
    if (value == value_) return;
    value_ = value;
    PlaceThumb();
    if (manager_) {
        manager_->SendNotifyEvent(this, UINOTIFY_VALUECHANGED,
                                  static_cast<platform::WParam>(GetPercent()), 0);
    }
}

void ZRSlide::SetThumbSize(int size) {
    thumbSize_ = size;
}

void ZRSlide::SetPos(const ZRRect& pos) {
    ZRControl::SetPos(pos);
    const ZRRect track{pos_.left + slideInset_.left, pos_.top + slideInset_.top,
                       pos_.right - slideInset_.right, pos_.bottom - slideInset_.bottom};
    SetRange(horizontal_ ? track.Width() - thumbSize_ : track.Height() - thumbSize_);
    PlaceThumb();
}

void ZRSlide::PlaceThumb() {
    const ZRRect track{pos_.left + slideInset_.left, pos_.top + slideInset_.top,
                       pos_.right - slideInset_.right, pos_.bottom - slideInset_.bottom};
    if (horizontal_) {
        thumbRect_ = {track.left + value_, track.top, track.left + value_ + thumbSize_,
                      track.bottom};
        if (thumbRect_.right > track.right) {
            thumbRect_.left = track.right - thumbSize_;
            thumbRect_.right = track.right;
        }
    } else {
        thumbRect_ = {track.left, track.bottom - value_ - thumbSize_, track.right,
                      track.bottom - value_};
        if (thumbRect_.top < track.top) {
            thumbRect_.top = track.top;
            thumbRect_.bottom = track.top + thumbSize_;
        }
    }
}

bool ZRSlide::OnThumb(int x, int y) const {
    return thumbRect_.Contains({x, y});
}

void ZRSlide::SetEnabled(bool enabled) {
    ZRControl::SetEnabled(enabled);
    if (!enabled) thumbState_ = 0;
}

void ZRSlide::SetAttribute(const std::wstring& name, const std::wstring& value) {
    std::wstring* image = nullptr;
    if (name == L"thumbnormalimage") {
        image = &thumbNormalImage_;
    } else if (name == L"thumbhotimage") {
        image = &thumbHotImage_;
    } else if (name == L"thumbpushedimage") {
        image = &thumbPushedImage_;
    } else if (name == L"thumbdisabledimage") {
        image = &thumbDisabledImage_;
    } else if (name == L"bknormalimage") {
        image = &bkNormalImage_;
    } else if (name == L"bkhotimage") {
        image = &bkHotImage_;
    } else if (name == L"bkpushedimage") {
        image = &bkPushedImage_;
    } else if (name == L"bkdisabledimage") {
        image = &bkDisabledImage_;
    }
    if (image) {
        *image = value;
        Invalidate();
    } else if (name == L"hor") {
        horizontal_ = value == L"true";
    } else if (name == L"value") {
        SetValue(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"thumbsize") {
        SetThumbSize(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"inset") {
        int n[4];
        ParseNumberList(value, n, 4);
        slideInset_ = {n[0], n[1], n[2], n[3]};
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

void ZRSlide::MarkThumbHot(const ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (OnThumb(e.x, e.y)) {
        thumbState_ |= UISTATE_HOT;
    } else {
        thumbState_ &= ~UISTATE_HOT;
    }
    Invalidate();
}

void ZRSlide::OnMouseEnter(ZREventMsg& e) {
    MarkThumbHot(e);
    ZRControl::OnMouseEnter(e);
}

void ZRSlide::OnMouseLeave(ZREventMsg& e) {
    MarkThumbHot(e);
    ZRControl::OnMouseLeave(e);
}

void ZRSlide::OnMouseMove(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (thumbState_ & UISTATE_CAPTURED) {
        if (horizontal_) {
            const int d = e.x - dragPoint_.x;
            const int centre = (thumbRect_.left + thumbRect_.right) / 2;
            if ((d > 0 && e.x > centre) || (d < 0 && e.x < centre)) SetValue(value_ + d);
        } else {
            // The value counts upward: moving down lowers it.
            const int d = e.y - dragPoint_.y;
            const int centre = (thumbRect_.top + thumbRect_.bottom) / 2;
            if ((d > 0 && e.y > centre) || (d < 0 && e.y < centre)) SetValue(value_ - d);
        }
        dragPoint_ = {e.x, e.y};
        Invalidate();
    } else {
        const std::uint32_t old = thumbState_;
        if (OnThumb(e.x, e.y)) {
            thumbState_ |= UISTATE_HOT;
        } else {
            thumbState_ &= ~UISTATE_HOT;
        }
        if (old != thumbState_) Invalidate();
    }
    ZRControl::OnMouseMove(e);
}

void ZRSlide::OnLButtonDown(ZREventMsg& e) {
    if (IsEnabled()) {
        thumbState_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        dragPoint_ = {e.x, e.y};
        // The thumb centres on the point.
        if (horizontal_) {
            SetValue(value_ + e.x - thumbSize_ / 2 - thumbRect_.left);
        } else {
            SetValue(value_ + thumbRect_.bottom - thumbSize_ / 2 - e.y);
        }
    }
    ZRControl::OnLButtonDown(e);
}

void ZRSlide::OnLButtonUp(ZREventMsg& e) {
    if (thumbState_ & UISTATE_CAPTURED) {
        thumbState_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
    }
    ZRControl::OnLButtonUp(e);
}

void ZRSlide::OnLButtonDblClk(ZREventMsg& e) {
    OnLButtonDown(e);
}

bool ZRSlide::DrawSlideImage(platform::DeviceContext& dc, std::wstring& image,
                             const std::wstring& modify) {
    if (image.empty()) return false;
    if (DrawImage(dc, image, modify)) return true;
    image.clear();
    return false;
}

void ZRSlide::DoPaint(platform::DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible()) return;
    paintRect_ = platform::IntersectRects(update, pos_);
    if (paintRect_.IsEmpty()) return;
    if (IsEnabled()) {
        thumbState_ &= ~UISTATE_DISABLED;
    } else {
        thumbState_ |= UISTATE_DISABLED;
    }
    ZRClipGuard clip(dc, pos_, 0, 0);

    std::wstring* bk = nullptr;
    if (thumbState_ & UISTATE_DISABLED) {
        bk = &bkDisabledImage_;
    } else if (thumbState_ & UISTATE_PUSHED) {
        bk = &bkPushedImage_;
    } else if (thumbState_ & UISTATE_HOT) {
        bk = &bkHotImage_;
    }
    if (!bk || !DrawSlideImage(dc, *bk)) DrawSlideImage(dc, bkNormalImage_);

    if (IsZero(thumbRect_)) return;
    const ZRRect rel{thumbRect_.left - pos_.left, thumbRect_.top - pos_.top,
                     thumbRect_.right - pos_.left, thumbRect_.bottom - pos_.top};
    const std::wstring dest = L"dest='" + std::to_wstring(rel.left) + L"," +
                              std::to_wstring(rel.top) + L"," + std::to_wstring(rel.right) + L"," +
                              std::to_wstring(rel.bottom) + L"'";
    std::wstring* thumb = nullptr;
    if (thumbState_ & UISTATE_DISABLED) {
        thumb = &thumbDisabledImage_;
    } else if (thumbState_ & UISTATE_PUSHED) {
        thumb = &thumbPushedImage_;
    } else if (thumbState_ & UISTATE_HOT) {
        thumb = &thumbHotImage_;
    }
    if (thumb && DrawSlideImage(dc, *thumb, dest)) return;
    if (DrawSlideImage(dc, thumbNormalImage_, dest)) return;
    platform::DrawBorder(dc, thumbRect_, 2, kThumbOutline);
}

}  // namespace Korvane
