// A slider: a thumb dragged along a track. The range follows the track's
// length (track length less the thumb), the value counts pixels from the
// track's left edge (horizontal) or upward from its bottom edge (vertical).
#pragma once

#include <cstdint>
#include <string>

#include "ui/core/ZRControl.h"

namespace Korvane {

class ZRSlide : public ZRControl {
public:
    ZRSlide() = default;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetPos(const ZRRect& pos) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    void SetEnabled(bool enabled) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    void OnMouseMove(ZREventMsg& event) override;
    void OnLButtonDown(ZREventMsg& event) override;
    void OnLButtonUp(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;

    // Clamped to 0..range; moves the thumb and, in a window, notifies the
    // percentage (value * 100 / range; 0 while the range is 0).
    void SetValue(int value);
    int GetValue() const { return value_; }
    int GetRange() const { return range_; }
    int GetPercent() const;
    bool IsHorizontal() const { return horizontal_; }
    int GetThumbSize() const { return thumbSize_; }
    void SetThumbSize(int size);
    ZRRect GetThumbRect() const { return thumbRect_; }
    std::uint32_t GetThumbState() const { return thumbState_; }
    ZRRect GetSlideInset() const { return slideInset_; }

private:
    void SetRange(int range);
    bool OnThumb(int x, int y) const;
    // The thumb's hot state after the mouse moved to the event's point.
    void MarkThumbHot(const ZREventMsg& e);
    void PlaceThumb();
    bool DrawSlideImage(platform::DeviceContext& dc, std::wstring& image,
                        const std::wstring& modify = L"");

    bool horizontal_ = false;
    int range_ = 100;
    int value_ = 0;
    ZRPoint dragPoint_;
    std::wstring bkNormalImage_, bkHotImage_, bkPushedImage_, bkDisabledImage_;
    ZRRect thumbRect_;
    int thumbSize_ = 0;
    ZRRect slideInset_;
    std::uint32_t thumbState_ = 0;
    std::wstring thumbNormalImage_, thumbHotImage_, thumbPushedImage_, thumbDisabledImage_;
};

}  // namespace Korvane
