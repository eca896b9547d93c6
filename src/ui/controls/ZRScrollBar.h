// The scroll bar: two arrow buttons, a thumb and a rail over a background,
// each part drawn from its own state images (outlines when a part has none).
// Presses on the buttons and the rail repeat while held; the thumb can be
// dragged. A bar owned by a container forwards its line and page steps to it;
// a bar without owner moves only its own position.
#pragma once

#include <cstdint>
#include <string>

#include "ui/core/ZRControl.h"

namespace Korvane {

class ZRContainer;

// Timer id of the press repeat and the thumb drag, and its period.
inline constexpr int UISCROLLBAR_TIMERID = 10;
inline constexpr std::uint32_t UISCROLLBAR_TIMER_MS = 50;
// Ticks after a press before holding starts to repeat.
inline constexpr int UISCROLLBAR_REPEAT_DELAY_TICKS = 6;
// Thickness of a new bar.
inline constexpr int UISCROLLBAR_DEFAULT_SIZE = 16;
// Outline colour of a part without images.
inline constexpr std::uint32_t UISCROLLBAR_OUTLINE_COLOR = 0xFF85E4FFu;

class ZRScrollbar : public ZRControl {
public:
    ZRScrollbar();
    ~ZRScrollbar() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    void OnMouseMove(ZREventMsg& event) override;
    void OnTimer(ZREventMsg& event) override;
    void OnLButtonDown(ZREventMsg& event) override;
    void OnLButtonUp(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    void SetPos(const ZRRect& pos) override;
    void SetEnabled(bool enabled) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetFocus() override;

    ZRContainer* GetOwner() const { return owner_; }
    void SetOwner(ZRContainer* owner) { owner_ = owner; }
    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal);
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return scrollPos_; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int size) { lineSize_ = size; }
    bool GetShowButton1() const { return showButton1_; }
    void SetShowButton1(bool show);
    bool GetShowButton2() const { return showButton2_; }
    void SetShowButton2(bool show);
    ZRRect GetBarInset() const { return barInset_; }
    void SetBarInset(const ZRRect& inset) { barInset_ = inset; }

    // Part geometry and states, in window client coordinates.
    ZRRect GetButton1Rect() const { return button1Rect_; }
    ZRRect GetButton2Rect() const { return button2Rect_; }
    ZRRect GetThumbRect() const { return thumbRect_; }
    std::uint32_t GetButton1State() const { return button1State_; }
    std::uint32_t GetButton2State() const { return button2State_; }
    std::uint32_t GetThumbState() const { return thumbState_; }
    int GetRepeatTicks() const { return repeatTicks_; }

protected:
    void PaintBk(platform::DeviceContext& dc);
    void PaintButton1(platform::DeviceContext& dc);
    void PaintButton2(platform::DeviceContext& dc);
    void PaintThumb(platform::DeviceContext& dc);
    void PaintRail(platform::DeviceContext& dc);

private:
    void StepBack();
    void StepForward();
    void PageBack();
    void PageForward();
    void MoveTo(int pos);
    // Draws the image of a part's state, else its normal image, at `dest`
    // (window coordinates); false when neither draws.
    bool DrawPart(platform::DeviceContext& dc, std::uint32_t state, std::wstring* images,
                  const ZRRect& dest);
    bool TryImage(platform::DeviceContext& dc, std::wstring& image, const std::wstring& modify);

    bool horizontal_ = false;
    int range_ = 100;
    int scrollPos_ = 0;
    int lineSize_ = 8;
    ZRContainer* owner_ = nullptr;
    ZRPoint dragStart_;
    int dragStartPos_ = 0;
    int dragOffset_ = 0;
    int repeatTicks_ = 0;
    std::wstring barBkImages_[4];  // normal, hot, pushed, disabled
    bool showButton1_ = true;
    ZRRect button1Rect_;
    std::uint32_t button1State_ = 0;
    std::wstring button1Images_[4];
    bool showButton2_ = true;
    ZRRect button2Rect_;
    std::uint32_t button2State_ = 0;
    std::wstring button2Images_[4];
    ZRRect thumbRect_;
    ZRRect barInset_;
    std::uint32_t thumbState_ = 0;
    std::wstring thumbImages_[4];
    std::wstring railImages_[4];
    std::wstring imageModify_;
};

}  // namespace Korvane
