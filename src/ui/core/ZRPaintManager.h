// One paint manager per top-level window: it owns the window's control tree,
// turns window messages into control events, paints the tree off-screen (or
// into a layered window), keeps focus, hover, pressed and captured controls,
// shapes the window, shows tooltips, holds the window's fonts, default
// attribute lists and option groups, and indexes controls by name and id.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Draw.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Render.h"
#include "platform/gui/Tooltip.h"
#include "ui/core/ZRAnimationManager.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRLookupAudit.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

// A font of the window.
struct ZRFontInfo {
    platform::FontPtr font;
    std::wstring face;
    int size = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    platform::TextMetrics metrics;
};

// The framework's private message that deletes controls queued for deletion.
inline constexpr std::uint32_t WM_UI_DELAYEDCLEANUP = platform::WM_APP + 1;
// User id that KillTimer takes as "every timer of the control".
inline constexpr int UITIMER_ALL = 0x2007;

class ZRPaintManager : public platform::IFontSource {
public:
    ZRPaintManager();
    ~ZRPaintManager() override;
    ZRPaintManager(const ZRPaintManager&) = delete;
    ZRPaintManager& operator=(const ZRPaintManager&) = delete;

    // --- binding and tree -----------------------------------------------------
    void Init(platform::HWindow window);
    platform::HWindow GetPaintWindow() const { return window_; }
    bool AttachDialog(ZRControl* root);
    ZRControl* GetRoot() const { return root_; }
    bool InitControls(ZRControl* control, ZRControl* parent = nullptr);
    void ReapControl(ZRControl* control);
    ZRControl* FindControlById(int id) const;
    ZRControl* FindControlByName(const std::wstring& name) const;
    // The control with that id or name as a T (ZRControl::As); null when
    // there is none or it is not a T (recorded by the look-up audit while it
    // is on, ZRLookupAudit.h).
    template <class T>
    T* FindControl(int id) const {
        ZRControl* control = FindControlById(id);
        T* found = control ? control->template As<T>() : nullptr;
        if (!found && ZRLookupAudit::IsEnabled()) {
            ZRLookupAudit::Record(window_, L"id " + std::to_wstring(id), ZRClassIdOf<T>::value,
                                  control);
        }
        return found;
    }
    template <class T>
    T* FindControl(const std::wstring& name) const {
        ZRControl* control = FindControlByName(name);
        T* found = control ? control->template As<T>() : nullptr;
        if (!found && ZRLookupAudit::IsEnabled()) {
            ZRLookupAudit::Record(window_, L"name '" + name + L"'", ZRClassIdOf<T>::value, control);
        }
        return found;
    }
    ZRControl* FindControlAt(int x, int y) const;
    ZRControl* FindControlByWindow(platform::HWindow window) const;
    static void AddPaintManager(ZRPaintManager* manager);
    static int GetPaintManagerCount();

    // --- painting and focus ---------------------------------------------------
    void Invalidate();
    void Invalidate(const ZRRect& rect);
    bool PaintLayeredWindow(int alpha);
    ZRControl* GetFocus() const { return focusControl_; }
    void SetFocus(ZRControl* control, bool focusWindow);
    bool SetNextTabControl(bool forward);
    // What Tab (forward) and Shift+Tab do: the focus moves to the next
    // (previous) tab stop and the keyboard with it. A native box or a hosted
    // view of the window that had the keyboard gives it back to the window,
    // and a control that takes Tab itself is told it was tabbed into
    // (ITabKeyTarget::TabbedInto).
    void MoveTabFocus(bool forward);
    // True while MoveTabFocus moves the keyboard: a window that gives the
    // keyboard to a control of its own whenever it gets it leaves it alone.
    bool IsMovingTabFocus() const { return movingTabFocus_; }
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return mouseCaptured_; }
    bool IsLayered() const { return layered_; }
    void SetLayered(bool layered) { layered_ = layered; }
    int GetLayeredAlpha() const { return layeredAlpha_; }
    void SetLayeredAlpha(int alpha) { layeredAlpha_ = alpha; }
    void SetUpdateNeeded() { updateNeeded_ = true; }
    bool IsUpdateNeeded() const { return updateNeeded_; }
    // Lays out now the controls marked for a new layout (the next paint
    // would do it otherwise).
    void LayoutPending();
    ZRPoint GetLastMousePos() const { return lastMousePoint_; }
    ZRControl* GetHoverControl() const { return hoverControl_; }
    ZRControl* GetPushedControl() const { return pushedControl_; }
    void SetShowUpdateRects(bool show) { showUpdateRects_ = show; }
    platform::HWindow GetToolTipWindow() const { return toolTipWindow_; }

    // --- messages ---------------------------------------------------------------
    bool MessageHandler(std::uint32_t message, platform::WParam wParam, platform::LParam lParam,
                        platform::LResult& result);
    bool PreMessageHandler(std::uint32_t message, platform::WParam wParam);

    // --- window settings (layout Window element) ------------------------------
    void SetInitSize(int cx, int cy) { initialSize_ = {cx, cy}; }
    ZRSize GetInitSize() const { return initialSize_; }
    void SetMinInfo(int cx, int cy) { minInfo_ = {cx, cy}; }
    void SetMaxInfo(int cx, int cy) { maxInfo_ = {cx, cy}; }
    ZRSize GetMinInfo() const { return minInfo_; }
    ZRSize GetMaxInfo() const { return maxInfo_; }
    void SetRoundCorner(int cx, int cy) { roundCorner_ = {cx, cy}; }
    ZRSize GetRoundCorner() const { return roundCorner_; }
    void SetRoundCornerImage(const std::wstring& image) { roundCornerImage_ = image; }
    void SetCaptionRect(const ZRRect& rect) { captionRect_ = rect; }
    ZRRect GetCaptionRect() const { return captionRect_; }
    void SetSizeBox(const ZRRect& rect) { sizeBox_ = rect; }
    ZRRect GetSizeBox() const { return sizeBox_; }
    void SetSizeBoxCorner(int c) { sizeBoxCorner_ = c; }
    void SetAllowFocus(bool allow) { allowFocus_ = allow; }

    // --- fonts ------------------------------------------------------------------
    ZRFontInfo* AddFont(const std::wstring& face, const std::wstring& key, int size, bool bold,
                        bool underline, bool italic);
    ZRFontInfo* GetFont(const std::wstring& key);
    ZRFontInfo* GetDefaultFont();
    void SetDefaultFont(ZRFontInfo* font) { defaultFont_ = font; }
    void SetDefaultLinkFont(ZRFontInfo* font) { defaultLinkFont_ = font; }
    void SetDefaultBoldFont(ZRFontInfo* font) { defaultBoldFont_ = font; }
    platform::FontPtr GetFontByName(const std::wstring& name) override;

    // --- default attribute lists --------------------------------------------
    void AddDefaultAttributeList(const std::wstring& name, const std::wstring& list);
    std::wstring GetDefaultAttributeList(const std::wstring& name) const;
    void RemoveDefaultAttributeList(const std::wstring& name);

    // --- option groups --------------------------------------------------------
    bool AddOptionGroup(int group, ZRControl* control);
    const std::vector<ZRControl*>* GetOptionGroup(int group) const;
    void RemoveOptionGroup(int group, ZRControl* control);
    ZRControl* GetSelectedOption(int group) const;

    // --- notifications, filters, timers ----------------------------------------
    void SendNotify(ZRNotifyMsg& msg);
    void SendNotifyEvent(ZRControl* sender, int type, platform::WParam wParam = 0,
                         platform::LParam lParam = 0);
    bool AddNotifier(INotify* listener);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    // Filters that see the messages of the window and of its child windows
    // (a native edit box's keys among them) in the message loop, before
    // they are dispatched; one that sets `handled` takes the message.
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool SetTimer(ZRControl* control, int userId, std::uint32_t elapse);
    bool KillTimer(ZRControl* control, int userId);
    void KillAllTimers();
    // A native timer of the window without a record (animations); -1 on
    // failure. FreeTimer kills it and makes its id available again.
    int AllocTimer(std::uint32_t elapse);
    void FreeTimer(int nativeId);
    std::size_t GetTimerCount() const { return timers_.size(); }

    // --- delayed deletion -------------------------------------------------------
    void AddDelayedCleanup(ZRControl* control);

    ZRAnimationManager& GetAnimationManager() { return animation_; }

    // --- loops ----------------------------------------------------------------
    static int MessageLoop();
    static bool TranslateMessage(const platform::Msg& msg);

private:
    struct TimerInfo {
        ZRControl* control = nullptr;
        int userId = 0;
        platform::HWindow window = nullptr;
        int nativeId = 0;
        std::uint32_t elapse = 0;
    };

    ZREventMsg MakeEvent(int code, ZRControl* other, ZRPoint pt, std::uint16_t keyState = 0,
                         platform::WParam wParam = 0, platform::LParam lParam = 0) const;
    int NextTimerId();
    bool TimerIdInUse(int id) const;
    void RegisterTree(ZRControl* control);
    void PaintNormal();
    bool PaintLayeredOnce(int alpha);
    bool HitTest(platform::LParam lParam, platform::LResult& result);
    // A button press at pt: the window takes the focus, the point is kept,
    // a shown tooltip goes and the pressed control shows none until the
    // pointer leaves it; the control of this manager under it, or null.
    ZRControl* PressedControlAt(ZRPoint pt);
    // Takes a shown tooltip off the screen.
    void HideToolTip();
    // MessageHandler's groups of messages (ZRPaintManagerMessages.cpp):
    // the window, keys and focus, mouse buttons, the pointer, and the rest.
    bool OnWindowMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam,
                         platform::LResult& result);
    bool OnKeyMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
    bool OnButtonMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
    bool OnPointerMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam,
                          platform::LResult& result);
    bool OnOtherMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam,
                        platform::LResult& result);
    void OnMouseMove(ZRPoint pt);
    bool OnMouseHover(ZRPoint pt);
    void ApplyWindowShape();

    ZRAnimationManager animation_;
    bool showUpdateRects_ = false;
    bool firstPaint_ = true;
    bool layered_ = false;
    int layeredAlpha_ = 255;
    std::map<std::wstring, std::unique_ptr<ZRFontInfo>> fonts_;
    std::map<int, std::vector<ZRControl*>> optionGroups_;
    std::map<std::wstring, ZRControl*> namedControls_;
    std::map<int, ZRControl*> idControls_;
    platform::HWindow toolTipWindow_ = nullptr;
    platform::HWindow shownToolTip_ = nullptr;
    platform::ToolInfo toolInfo_;
    ZRControl* toolTipControl_ = nullptr;  // the control whose tip is shown
    ZRControl* pressedNoTip_ = nullptr;    // pressed: no tip until the pointer leaves it
    bool ncMouseTracking_ = false;
    bool mouseTracking_ = false;
    ZRControl* hoverControl_ = nullptr;
    ZRControl* hoverDelayControl_ = nullptr;
    ZRControl* pushedControl_ = nullptr;
    ZRControl* rightControl_ = nullptr;
    ZRControl* keyControl_ = nullptr;
    ZRControl* focusControl_ = nullptr;
    // The control that had the focus when the keyboard left the window for
    // another one; it takes the focus again when the keyboard comes back.
    ZRControl* focusBeforeLeaving_ = nullptr;
    bool mouseCaptured_ = false;
    ZRPoint lastMousePoint_{-1, -1};
    bool updateNeeded_ = false;
    std::vector<INotify*> listeners_;
    std::vector<IMessageFilterUI*> messageFilters_;
    std::vector<IMessageFilterUI*> preMessageFilters_;
    std::vector<TimerInfo> timers_;
    std::vector<int> allocatedTimers_;
    std::vector<ZRControl*> delayedCleanup_;
    ZRControl* root_ = nullptr;
    ZRSize initialSize_;
    ZRSize minInfo_, maxInfo_;
    ZRSize roundCorner_;
    std::wstring roundCornerImage_;
    ZRRect captionRect_;
    ZRRect sizeBox_;
    int sizeBoxCorner_ = 0;
    platform::HWindow window_ = nullptr;
    std::unique_ptr<platform::Bitmap> offscreen_;
    bool sizeChanged_ = false;
    bool roundRegionSet_ = false;
    ZRFontInfo* defaultFont_ = nullptr;
    ZRFontInfo* defaultLinkFont_ = nullptr;
    ZRFontInfo* defaultBoldFont_ = nullptr;
    std::map<std::wstring, std::wstring> defaultAttributes_;
    bool focusNeeded_ = false;
    bool movingTabFocus_ = false;
    int lastTimerId_ = 4096;
    bool allowFocus_ = true;
    bool registered_ = false;
    bool layeredPainting_ = false;
    bool layeredRepaint_ = false;
};

}  // namespace Korvane
