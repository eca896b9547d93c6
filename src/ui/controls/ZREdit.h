// The text input control. Closed, it is an ordinary painted control (a
// password edit paints mask characters, never the password). Pressed while
// focused, it opens a native text box (ZREditWnd, a superclass of the
// window system's "Edit" class) over its text area; the user types there,
// every change is copied back into the control's text (notification 18),
// Return gives 14, Up and Down 15 and 16, and the box closes itself when it
// loses the keyboard focus (notification 8). StartEditing opens the box
// without a press, for a field that takes the keyboard as its window opens.
#pragma once

#include <cstdint>
#include <string>

#include "ui/core/ZRContainer.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class ZREdit;

// The native box of an open edit. It deletes itself when its window is gone.
class ZREditWnd : public ZRWindowWnd {
public:
    ZREditWnd();
    ~ZREditWnd() override;

    // Creates the box over the owner's text rectangle with the owner's
    // settings and text, shows it and gives it the keyboard focus. False
    // when the window cannot be created.
    bool Init(ZREdit* owner);
    std::wstring GetWindowClassName() const override;
    std::wstring GetSuperClassName() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;

    // The owner is being destroyed: the box goes with it (at once, or when
    // the message it is handling returns).
    void OwnerGone();
    ZREdit* GetOwner() const { return owner_; }

private:
    ZREdit* owner_ = nullptr;
    bool hasBrush_ = false;         // the background colour was handed out once
    std::uint32_t brushColor_ = 0;  // and this was its colour
};

class ZREdit : public ZRContainer {
public:
    ZREdit();
    ~ZREdit() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetText(const std::wstring& text) override;
    void SetPos(const ZRRect& pos) override;
    void OnSetCursor(ZREventMsg& event) override;
    void OnLButtonDown(ZREventMsg& event) override;
    void OnRButtonDown(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;
    void PaintText(platform::DeviceContext& dc) override;

    // Takes the focus and opens the box at once, with the keyboard and all of
    // its text selected, so that typing replaces the text: what a press on
    // the focused control does. For a shown window: showing a window gives
    // the keyboard to the window itself, which closes a box open before (a
    // window that opens with the box open calls this at its
    // UINOTIFY_WINDOWINIT). False when the control is disabled or hidden,
    // its window is not shown, or the box cannot be made.
    bool StartEditing();

    // The position less the normal text padding: where the box opens.
    ZRRect GetTextRect() const;
    ZREditWnd* GetEditWnd() const { return editWnd_; }

    int GetMaxChar() const { return maxChar_; }
    bool IsReadOnly() const { return readOnly_; }
    bool IsNumberOnly() const { return numberOnly_; }
    bool IsPassword() const { return password_; }
    wchar_t GetPasswordChar() const { return static_cast<wchar_t>(passwordChar_); }
    std::uint32_t GetNativeBkColor() const { return nativeBkColor_; }
    bool IsMultiline() const { return multiline_; }

private:
    friend class ZREditWnd;

    // Opens the box when it is not open; false when it cannot be made.
    bool OpenBox();

    ZREditWnd* editWnd_ = nullptr;
    int maxChar_ = 255;
    bool readOnly_ = false;
    bool numberOnly_ = false;
    bool password_ = false;
    std::int32_t passwordChar_ = L'*';
    std::uint32_t nativeBkColor_ = 0xFFFFFFFFu;
    bool multiline_ = false;
};

}  // namespace Korvane
