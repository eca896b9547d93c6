// The framework's event and notification records and its callback
// interfaces. Events go down from the paint manager to one control (and may
// be passed up its parents); notifications go out to the window's listeners.
#pragma once

#include <cstdint>

#include "platform/gui/Messages.h"

namespace Korvane {

class ZRControl;

// Event codes (also the dispatch bit numbers of a control).
enum ZREventCode : int {
    UIEVENT_KEYDOWN = 1,
    UIEVENT_KEYUP = 2,
    UIEVENT_CHAR = 3,
    UIEVENT_SYSKEY = 4,
    UIEVENT_MOUSEMOVE = 5,
    UIEVENT_MOUSELEAVE = 6,
    UIEVENT_MOUSEENTER = 7,
    UIEVENT_MOUSEHOVER = 8,
    UIEVENT_SCROLLWHEEL = 9,
    UIEVENT_BUTTONDOWN = 10,
    UIEVENT_BUTTONUP = 11,
    UIEVENT_RBUTTONDOWN = 12,
    UIEVENT_DBLCLICK = 13,
    UIEVENT_CONTEXTMENU = 14,
    UIEVENT_KILLFOCUS = 15,
    UIEVENT_SETFOCUS = 16,
    UIEVENT_SETCURSOR = 17,
    UIEVENT_TIMER = 18,
    UIEVENT_ACTIVATE = 19,
};

// Notification types raised by the framework; the application's controls
// use 26 and above.
enum ZRNotifyType : int {
    UINOTIFY_WINDOWINIT = 1,
    UINOTIFY_CLICK = 2,
    UINOTIFY_MOUSEENTER = 3,
    UINOTIFY_MOUSEHOVER = 4,
    UINOTIFY_MOUSELEAVE = 5,
    UINOTIFY_SETFOCUS = 7,
    UINOTIFY_KILLFOCUS = 8,
    UINOTIFY_LBUTTONDOWN = 9,
    UINOTIFY_LBUTTONUP = 10,
    UINOTIFY_RBUTTONDOWN = 11,
    UINOTIFY_CONTEXTMENU = 12,
    UINOTIFY_SELECTCHANGED = 13,
    UINOTIFY_RETURN = 14,
    UINOTIFY_UP = 15,
    UINOTIFY_DOWN = 16,
    UINOTIFY_CTRLRETURN = 17,  // Ctrl+Return in a rich edit that does not take it
    UINOTIFY_TEXTCHANGED = 18,
    UINOTIFY_MAXTEXT = 19,  // a rich edit's text reached its limit
    UINOTIFY_SHOWACTIVEX = 20,
    UINOTIFY_COMBOSTATE = 21,
    UINOTIFY_ITEMSELECT = 22,
    UINOTIFY_ANIMATIONFINISHED = 23,
    UINOTIFY_TABEXPAND = 24,
    UINOTIFY_VALUECHANGED = 25,
};

struct ZREventMsg {
    int code = 0;
    ZRControl* other = nullptr;
    ZRControl* child = nullptr;
    std::uint32_t timestamp = 0;
    int x = 0;
    int y = 0;
    // Key events: the virtual-key code; char events: the whole character
    // (a code point, so characters outside the 16-bit range arrive whole).
    wchar_t character = 0;
    std::uint16_t keyState = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
};

struct ZRNotifyMsg {
    int type = 0;
    ZRControl* sender = nullptr;
    std::uint32_t timestamp = 0;
    int mouseX = 0;
    int mouseY = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
};

class INotify {
public:
    virtual void Notify(ZRNotifyMsg& msg) = 0;

protected:
    ~INotify() = default;
};

class IMessageFilterUI {
public:
    virtual platform::LResult MessageHandler(std::uint32_t message, platform::WParam wParam,
                                             platform::LParam lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// Implemented by a control that hosts an in-place object (class id 15): the
// message loop offers it the keyboard messages of its focused native window
// for the object's accelerator translation.
class IAcceleratorTranslator {
public:
    virtual void TranslateAccelerator(const platform::Msg& msg) = 0;

protected:
    ~IAcceleratorTranslator() = default;
};

// Implemented by a control that may take Tab itself (the rich edit, the web
// browser): while it has the focus and says so, Tab is typed into it instead
// of moving the focus between the window's controls.
class ITabKeyTarget {
public:
    virtual bool WantsTab() const = 0;
    // Tab (forward) or Shift+Tab moved the window's focus onto the control;
    // a control with fields of its own starts at its first (last) one.
    virtual void TabbedInto(bool /*forward*/) {}

protected:
    ~ITabKeyTarget() = default;
};

// Key-state bits of key, wheel and set-cursor events.
inline constexpr std::uint16_t UIKEY_LBUTTON = 0x1;
inline constexpr std::uint16_t UIKEY_RBUTTON = 0x2;
inline constexpr std::uint16_t UIKEY_SHIFT = 0x4;
inline constexpr std::uint16_t UIKEY_CONTROL = 0x8;
inline constexpr std::uint16_t UIKEY_ALT = 0x20;

// The modifier and button state of the keyboard now.
std::uint16_t GetModifierKeyState();

}  // namespace Korvane
