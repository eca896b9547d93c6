// The window bases. ZRWindowWnd binds an object to a native window: it
// registers the class (or a superclass of an existing class), creates the
// window with the object as creation parameter, finds the object again in a
// static procedure and gives it a last call when the window is gone.
// ZRWindowImplBase adds the paint manager, the listener interface and a table
// of virtual handlers; what they leave goes to the paint manager and then to
// the default procedure. The paint manager is the window's own (its class
// and subclasses drive it); others see the window's controls through a few
// look-ups and read-only queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

using platform::HWindow;
using platform::LParam;
using platform::LResult;
using platform::WParam;

class ZRWindowWnd {
public:
    ZRWindowWnd();
    virtual ~ZRWindowWnd();
    ZRWindowWnd(const ZRWindowWnd&) = delete;
    ZRWindowWnd& operator=(const ZRWindowWnd&) = delete;

    virtual void ShowWindow(bool show = true, bool takeFocus = true);
    virtual void Close();
    virtual std::wstring GetWindowClassName() const = 0;
    // Empty: no superclass.
    virtual std::wstring GetSuperClassName() const;
    virtual std::uint32_t GetClassStyle() const;
    virtual LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam);
    virtual void OnFinalMessage(HWindow window);

    HWindow GetHWND() const { return window_; }
    operator HWindow() const { return window_; }

    HWindow Create(HWindow parent, const std::wstring& title, std::uint32_t style,
                   std::uint32_t exStyle, int x = 0, int y = 0, int width = 0, int height = 0);
    bool RegisterWindowClass();
    bool RegisterSuperclass();
    bool PostMessage(std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    LResult SendMessage(std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // Puts the window's original procedure back when it was replaced.
    void Unsubclass();
    void CenterWindow(HWindow centreOn = nullptr);
    // Icons from the program's icon resource 128 at the large and small sizes.
    void SetIcon();
    // Shows the window and runs a message loop until it is gone; the owner is
    // disabled meanwhile. A WM_QUIT ends the loop and is posted again.
    void ShowModal();
    // The desktop's folder chooser owned by this window; false when the user
    // cancels. The chosen folder's path goes to path.
    bool BrowseForFolder(std::wstring& path);

protected:
    static LResult __WndProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam);
    static LResult __ControlProc(HWindow window, std::uint32_t message, WParam wParam,
                                 LParam lParam);

    HWindow window_ = nullptr;
    platform::WindowProc oldWndProc_;
    bool subclassed_ = false;
    platform::HIcon bigIcon_ = nullptr;
    platform::HIcon smallIcon_ = nullptr;

    // For objects that delete themselves at their final message: true while
    // one of this object's message handlers runs (messages nest).
    bool InHandler() const { return handlerDepth_ > 0; }
    // Deletes the object now, or when its last running handler returns.
    void DeleteWhenIdle();
    // Destroys the window now; inside a handler it is hidden and closed
    // once the handler has returned.
    void DestroyWhenIdle();
    // DeleteWhenIdle was called and the deletion waits for a handler.
    bool DeletionPending() const { return deletePending_; }

private:
    int handlerDepth_ = 0;
    bool deletePending_ = false;
    // Cleared by the destructor: an owner may delete the object while one of
    // its handlers runs, and the dispatch must not touch it afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Both procedures: the object is kept in the window's user data, or in a
    // property when `inProp` (a subclassed control's user data is its own).
    static LResult Dispatch(HWindow window, std::uint32_t message, WParam wParam, LParam lParam,
                            bool inProp);
};

class ZRWindowImplBase : public ZRWindowWnd, public INotify {
public:
    ZRWindowImplBase();
    ~ZRWindowImplBase() override;

    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void Notify(ZRNotifyMsg& msg) override;

    virtual LResult OnDestroy(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcCalcSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcPaint(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcHitTest(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMove(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnGetMinMaxInfo(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseWheel(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnKillFocus(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnSetFocus(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnLButtonUp(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnLButtonDown(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseMove(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnMouseLeave(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcMouseMove(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnNcMouseLeave(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnTimer(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnChar(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnKeyUp(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnKeyDown(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled);
    virtual LResult OnWindowPosChanged(std::uint32_t msg, WParam wParam, LParam lParam,
                                       bool& handled);

    // ---- What others see of the window: its controls, looked up.
    // The root of the controls; null before the layout is attached.
    ZRControl* GetRoot() const { return paintManager_.GetRoot(); }
    ZRControl* FindControlById(int id) const { return paintManager_.FindControlById(id); }
    ZRControl* FindControlByName(const std::wstring& name) const {
        return paintManager_.FindControlByName(name);
    }
    // The control of that id or name as a T; null when there is none or it
    // is not a T.
    template <class T>
    T* FindControl(int id) const {
        return paintManager_.template FindControl<T>(id);
    }
    template <class T>
    T* FindControl(const std::wstring& name) const {
        return paintManager_.template FindControl<T>(name);
    }
    // The control with the keyboard focus; null when none has it.
    ZRControl* GetFocusControl() const { return paintManager_.GetFocus(); }
    // The options of a group (null when it has none), and the selected one.
    const std::vector<ZRControl*>* GetOptionGroup(int group) const {
        return paintManager_.GetOptionGroup(group);
    }
    ZRControl* GetSelectedOption(int group) const { return paintManager_.GetSelectedOption(group); }
    // The window of the controls' tooltips; null before the first shows.
    HWindow GetToolTipWindow() const { return paintManager_.GetToolTipWindow(); }
    // The smallest size the layout gives the window.
    ZRSize GetMinInfo() const { return paintManager_.GetMinInfo(); }
    // Where the window last saw the pointer, in client coordinates.
    ZRPoint GetLastMousePos() const { return paintManager_.GetLastMousePos(); }
    // The window's fonts by name, to measure text as its controls draw it.
    platform::IFontSource& Fonts() { return paintManager_; }

protected:
    // The window's controls, drawing and input: the window's own.
    ZRPaintManager& PaintManager() { return paintManager_; }
    const ZRPaintManager& PaintManager() const { return paintManager_; }

private:
    ZRPaintManager paintManager_;
};

}  // namespace Korvane
