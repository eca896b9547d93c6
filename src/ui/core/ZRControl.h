// The base of every element of the control tree: a rectangle with a state,
// text, colours, fonts, images and a border. It paints itself in five steps,
// takes its settings from layout attributes, handles the events the paint
// manager routes to it and raises notifications to the window's listeners.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "platform/gui/Draw.h"
#include "platform/gui/Messages.h"
#include "ui/core/ZRClassIds.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

class ZRPaintManager;

using ZRRect = platform::Rect;
using ZRSize = platform::Size;
using ZRPoint = platform::Point;

// State bits.
inline constexpr std::uint32_t UISTATE_FOCUSED = 0x1;
inline constexpr std::uint32_t UISTATE_SELECTED = 0x2;
inline constexpr std::uint32_t UISTATE_DISABLED = 0x4;
inline constexpr std::uint32_t UISTATE_HOT = 0x8;
inline constexpr std::uint32_t UISTATE_PUSHED = 0x10;
inline constexpr std::uint32_t UISTATE_CAPTURED =
    0x40;  // pressed: the left button went down inside

// Flag bits.
inline constexpr int UIFLAG_SETCURSOR = 1;
inline constexpr int UIFLAG_ENTERROLLTEXT = 2;
inline constexpr int UIFLAG_TABSTOP = 3;
inline constexpr int UIFLAG_FOCUSABLE = 4;

// FindControl flags.
inline constexpr std::uint32_t UIFIND_ALL = 0x0;
inline constexpr std::uint32_t UIFIND_VISIBLE = 0x1;
inline constexpr std::uint32_t UIFIND_ENABLED = 0x2;
inline constexpr std::uint32_t UIFIND_HITTEST = 0x4;
inline constexpr std::uint32_t UIFIND_TOP_FIRST = 0x8;
inline constexpr std::uint32_t UIFIND_ME_FIRST = 0x80000000;

// Float placement bits (attribute "format").
inline constexpr std::uint32_t UIFLOAT_TOP = 0x1;
inline constexpr std::uint32_t UIFLOAT_RIGHT = 0x2;
inline constexpr std::uint32_t UIFLOAT_BOTTOM = 0x4;
inline constexpr std::uint32_t UIFLOAT_TOPMOST = 0x8;
inline constexpr std::uint32_t UIFLOAT_CENTER = 0x10;
inline constexpr std::uint32_t UIFLOAT_VCENTER = 0x20;

// Kind of the roll-text animation.
inline constexpr int UIANIM_ROLLTEXT = 0x2003;

class ZRControl;
using FINDCONTROLPROC = ZRControl* (*)(ZRControl* control, void* data);

// The class id a control type answers for in GetInterface: the type's own
// `static constexpr int kClassId`, or for the framework's classes the id
// given below (layouts and other plain containers answer for the container).
template <class T>
struct ZRClassIdOf {
    static constexpr int value = T::kClassId;
};
#define ZR_CONTROL_CLASS_ID(Type, id)      \
    class Type;                            \
    template <>                            \
    struct ZRClassIdOf<Type> {             \
        static constexpr int value = (id); \
    };
ZR_CONTROL_CLASS_ID(ZRControl, UICLASS_CONTROL)
ZR_CONTROL_CLASS_ID(ZRContainer, UICLASS_CONTAINER)
ZR_CONTROL_CLASS_ID(ZRVerticalLayout, UICLASS_CONTAINER)
ZR_CONTROL_CLASS_ID(ZRHorizontalLayout, UICLASS_CONTAINER)
ZR_CONTROL_CLASS_ID(ZRGridLayout, UICLASS_CONTAINER)
ZR_CONTROL_CLASS_ID(ZRDrawWnd, UICLASS_CONTAINER)
ZR_CONTROL_CLASS_ID(ZRMenu, UICLASS_MENU)
ZR_CONTROL_CLASS_ID(ZRMenuElement, UICLASS_MENUELEMENT)
ZR_CONTROL_CLASS_ID(ZRButton, UICLASS_BUTTON)
ZR_CONTROL_CLASS_ID(ZRLabel, UICLASS_LABEL)
ZR_CONTROL_CLASS_ID(ZRProgress, UICLASS_PROGRESS)
ZR_CONTROL_CLASS_ID(ZREdit, UICLASS_EDIT)
ZR_CONTROL_CLASS_ID(ZROption, UICLASS_OPTION)
ZR_CONTROL_CLASS_ID(ZRRichEdit, UICLASS_RICHEDIT)
ZR_CONTROL_CLASS_ID(ZRScrollbar, UICLASS_SCROLLBAR)
ZR_CONTROL_CLASS_ID(ZRSlide, UICLASS_SLIDE)
ZR_CONTROL_CLASS_ID(ZRTabCtrl, UICLASS_TABCTRL)
ZR_CONTROL_CLASS_ID(ZRTabItem, UICLASS_TABITEM)
ZR_CONTROL_CLASS_ID(ZRActiveX, UICLASS_ACTIVEX)
ZR_CONTROL_CLASS_ID(ZRCombo, UICLASS_COMBO)
ZR_CONTROL_CLASS_ID(ZRComboElement, UICLASS_COMBOELEMENT)
ZR_CONTROL_CLASS_ID(ZRPicture, UICLASS_PICTURE)
ZR_CONTROL_CLASS_ID(ZRWebBrowser, UICLASS_WEBBROWSER)
ZR_CONTROL_CLASS_ID(ZRAdvert, UICLASS_ADVERT)
#undef ZR_CONTROL_CLASS_ID

class ZRControl {
public:
    ZRControl();
    virtual ~ZRControl();
    ZRControl(const ZRControl&) = delete;
    ZRControl& operator=(const ZRControl&) = delete;

    virtual int GetX() const;
    virtual int GetY() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // Bit numbers outside a set throw std::out_of_range.
    virtual bool HasFlag(int bit) const;
    virtual void SetFlag(int bit, bool value);
    virtual bool HasNotify(int bit) const;
    virtual void SetNotify(int bit, bool value);
    virtual bool HasDispatch(int bit) const;
    virtual void SetDispatch(int bit, bool value);
    virtual int GetClass() const;
    virtual void* GetInterface(int id);
    // This control as a T: when it answers for T's class id and is a T
    // (checked, so a control that answers for an id of a class it is not
    // gives null); null otherwise.
    template <class T>
    T* As() {
        return GetInterface(ZRClassIdOf<T>::value) ? dynamic_cast<T*>(this) : nullptr;
    }
    virtual ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags);
    virtual void HandleEvent(ZREventMsg& event);

    virtual void OnMouseEnter(ZREventMsg& event);
    virtual void OnMouseHover(ZREventMsg& event);
    virtual void OnMouseLeave(ZREventMsg& event);
    virtual void OnMouseMove(ZREventMsg& event);
    virtual void OnMouseWheel(ZREventMsg& event);
    virtual void OnSetFocus(ZREventMsg& event);
    virtual void OnKillFocus(ZREventMsg& event);
    virtual void OnSetCursor(ZREventMsg& event);
    virtual void OnTimer(ZREventMsg& event);
    virtual void OnContextMenu(ZREventMsg& event);
    virtual void OnRButtonDown(ZREventMsg& event);
    virtual void OnLButtonDown(ZREventMsg& event);
    virtual void OnLButtonUp(ZREventMsg& event);
    virtual void OnLButtonDblClk(ZREventMsg& event);
    virtual void OnKeyDown(ZREventMsg& event);
    virtual void OnKeyUp(ZREventMsg& event);
    virtual void OnChar(ZREventMsg& event);
    virtual void OnSysKeyDown(ZREventMsg& event);
    virtual bool Activate(ZREventMsg& event);

    virtual bool DrawImage(platform::DeviceContext& dc, const std::wstring& image,
                           const std::wstring& modify = L"");
    virtual ZRRect GetPadding() const;
    virtual void SetPadding(const ZRRect& padding);
    virtual ZRSize EstimateSize(ZRSize available);
    virtual void DoPaint(platform::DeviceContext& dc, const ZRRect& update);
    virtual void PaintBkColor(platform::DeviceContext& dc);
    virtual void PaintBkImage(platform::DeviceContext& dc);
    virtual void PaintStatusImage(platform::DeviceContext& dc);
    virtual void PaintText(platform::DeviceContext& dc);
    virtual void PaintBorder(platform::DeviceContext& dc);
    virtual ZRRect GetPos() const;
    virtual void SetPos(const ZRRect& pos);
    virtual ZRRect GetCut() const;
    virtual void SetCut(const ZRRect& cut);
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible);
    virtual bool IsInternVisible() const;
    virtual void SetInternVisible(bool visible);
    virtual void SetParent(ZRControl* parent);
    virtual ZRControl* GetParent() const;
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int width);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int height);
    virtual ZRSize GetFixedXY() const;
    virtual void SetFixedXY(ZRSize xy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int v);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int v);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int v);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int v);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled);
    virtual ZRPaintManager* GetManager() const;
    virtual void SetManager(ZRPaintManager* manager);
    virtual void Init();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool v);
    virtual bool IsAbsFloat() const;
    virtual void SetAbsFloat(bool v);
    virtual bool IsRelFloat() const;
    virtual void SetRelFloat(bool v);
    virtual std::wstring GetToolTip() const;
    virtual void SetToolTip(const std::wstring& text);
    virtual std::wstring GetText() const;
    virtual void SetText(const std::wstring& text);
    virtual std::wstring GetName() const;
    virtual void SetName(const std::wstring& name);
    virtual int GetId() const;
    virtual void SetId(int id);
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual std::wstring GetUserData() const;
    virtual void SetUserData(const std::wstring& text);
    virtual int GetTag() const;
    virtual void SetTag(int tag);
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t c);
    virtual void SetTextColor(std::uint32_t c);
    virtual std::uint32_t GetTextColor() const;
    virtual void SetHotTextColor(std::uint32_t c);
    virtual std::uint32_t GetHotTextColor() const;
    virtual void SetPushedTextColor(std::uint32_t c);
    virtual std::uint32_t GetPushedTextColor() const;
    virtual void SetSelectedTextColor(std::uint32_t c);
    virtual std::uint32_t GetSelectedTextColor() const;
    virtual void SetDisabledTextColor(std::uint32_t c);
    virtual std::uint32_t GetDisabledTextColor() const;
    virtual void SetNativeWindow(platform::HWindow window);

    // Non-virtual operations.
    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();
    bool IsUpdateNeeded() const { return needsUpdate_; }
    void SetBkColor(std::uint32_t color);
    std::uint32_t GetBkColor() const { return bkColor_; }
    void SetNormalTextPadding(const ZRRect& padding) { textPadding_[0] = padding; }
    void ApplyAttributeList(const std::wstring& list);
    void NotifyAnimationFinished();

    // Plain accessors used by the paint manager, the animations and the
    // controls built on this one.
    std::uint32_t GetState() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }
    std::uint32_t GetTextStyle() const { return textStyle_; }
    void SetTextStyle(std::uint32_t style) { textStyle_ = style; }
    std::uint32_t GetFloatFormat() const { return floatFormat_; }
    std::wstring& AnimationState() { return animationState_; }
    const std::wstring& AnimationState() const { return animationState_; }
    bool IsCaption() const { return caption_; }
    bool IsCapture() const { return capture_; }
    bool IsCustomToolTip() const { return customToolTip_; }
    int GetToolTipDelayTime() const { return toolTipDelayTime_; }
    bool HasBeenHover() const { return hasBeenHover_; }
    bool IsSpaceReturn() const { return spaceReturn_; }
    bool IsHtmlText() const { return htmlText_; }
    platform::HWindow GetNativeWindow() const { return nativeWindow_; }
    std::uint32_t GetBorderColor() const { return borderColor_; }
    int GetBorderSize() const { return borderSize_; }
    ZRSize GetRoundCorner() const { return roundCorner_; }
    int GetRowHeight() const { return rowHeight_; }
    ZRRect GetPaintRect() const { return paintRect_; }
    const std::wstring& GetFontKey(
        int which) const;  // 0 normal, 1 hot, 2 pushed, 3 selected, 4 disabled
    std::uint32_t GetStateBkColor(
        int which) const;  // 0 normal, 1 hot, 2 pushed, 3 selected, 4 focused, 5 disabled
    const std::wstring& GetBkImage(int which) const;  // same order as the colours
    const std::wstring& GetStatusImage(int which) const;
    ZRRect GetTextPadding(int which) const;  // 0 normal, 1 hot, 2 pushed, 3 selected, 4 disabled

protected:
    // Passes an event up to the parent when the dispatch bit is set.
    void PassUp(ZREventMsg& event, int dispatchBit, void (ZRControl::*handler)(ZREventMsg&));
    void SendNotifyIf(int type, const ZREventMsg& event);
    bool IsLayered() const;

    std::wstring animationState_;
    bool htmlText_ = false;
    bool spaceReturn_ = false;
    bool capture_ = false;
    bool caption_ = false;
    std::wstring fonts_[5];  // normal, hot, pushed, selected, disabled
    std::uint32_t textColor_ = 0xFF000000u;
    std::uint32_t hotTextColor_ = 0, pushedTextColor_ = 0, selectedTextColor_ = 0,
                  disabledTextColor_ = 0;
    ZRRect textPadding_[5];         // normal, hot, pushed, selected, disabled
    std::wstring bkImages_[6];      // normal, hot, pushed, selected, focused, disabled
    std::wstring statusImages_[6];  // normal, hot, pushed, selected, focused, disabled
    std::uint32_t bkColor_ = 0;
    std::uint32_t stateBkColors_[6] =
        {};  // [0] unused (bkColor_), hot, pushed, selected, focused, disabled
    std::uint32_t textStyle_ = 0;
    int rowHeight_ = 0;
    std::uint32_t floatFormat_ = 0;
    int id_ = 0;
    int tag_ = 0;
    std::wstring userData_;
    wchar_t shortcut_ = 0;
    std::wstring name_;
    std::wstring text_;
    std::wstring toolTip_;
    bool customToolTip_ = false;
    bool isFloat_ = false, isRelFloat_ = false, isAbsFloat_ = false;
    bool focused_ = false;
    bool enabled_ = true;
    ZRRect padding_;
    ZRSize fixedXY_;
    int fixedWidth_ = 0, fixedHeight_ = 0;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    bool visible_ = true;
    bool internVisible_ = true;
    ZRRect paintRect_;
    ZRRect pos_;
    ZRRect cut_;
    std::uint32_t borderColor_ = 0;
    int borderSize_ = 1;
    ZRControl* parent_ = nullptr;
    ZRSize roundCorner_;
    bool needsUpdate_ = false;
    ZRPaintManager* manager_ = nullptr;
    std::bitset<5> flags_;
    std::bitset<26> notify_;
    std::bitset<20> dispatch_;
    std::uint32_t state_ = 0;
    platform::HWindow nativeWindow_ = nullptr;
    int toolTipDelayTime_ = 0;
    bool hasBeenHover_ = false;
};

namespace platform {
class IFontSource;
}

// The fonts a control draws with: its window's paint manager, or the default
// GUI font while it is in no window.
platform::IFontSource& FontsOf(ZRPaintManager* manager);

}  // namespace Korvane
