// The window messages of a paint manager: MessageHandler offers each message
// to the message filters, then hands it to the handler of its group.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRReflectedMessages.h"

namespace Korvane {

using namespace platform;

bool ZRPaintManager::MessageHandler(std::uint32_t message, WParam wParam, LParam lParam,
                                    LResult& result) {
    if (!window_) return false;
    for (std::size_t i = 0; i < messageFilters_.size(); ++i) {
        bool handled = false;
        const LResult r = messageFilters_[i]->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    switch (message) {
        case WM_SIZE:
        case WM_SHOWWINDOW:
        case WM_PAINT:
        case WM_ERASEBKGND:
        case WM_GETMINMAXINFO:
        case WM_NCHITTEST:
        case WM_CLOSE:
            return OnWindowMessage(message, wParam, lParam, result);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return OnKeyMessage(message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_CONTEXTMENU:
            return OnButtonMessage(message, wParam, lParam);
        case WM_SETCURSOR:
        case WM_MOUSEMOVE:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHOVER:
        case WM_MOUSELEAVE:
        case WM_NCMOUSEMOVE:
        case WM_NCMOUSELEAVE:
            return OnPointerMessage(message, wParam, lParam, result);
        case WM_TIMER:
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_UI_DELAYEDCLEANUP:
            return OnOtherMessage(message, wParam, lParam, result);
        default:
            return false;
    }
}

// The window itself: size, showing, painting, closing and its frame.
bool ZRPaintManager::OnWindowMessage(std::uint32_t message, WParam wParam, LParam lParam,
                                     LResult& result) {
    switch (message) {
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                HideToolTip();
                return true;
            }
            ApplyWindowShape();
            sizeChanged_ = true;
            result = 0;
            return true;
        case WM_SHOWWINDOW:
            // The tip is a window of its own: it does not go with its owner.
            if (!wParam) HideToolTip();
            return false;
        case WM_PAINT:
            if (layered_) {
                PaintLayeredWindow(layeredAlpha_);
            } else {
                PaintNormal();
            }
            result = 0;
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
            if (!info) return false;
            if (minInfo_.cx > 0) info->minTrackSize.x = minInfo_.cx;
            if (minInfo_.cy > 0) info->minTrackSize.y = minInfo_.cy;
            if (maxInfo_.cx > 0) info->maxTrackSize.x = maxInfo_.cx;
            if (maxInfo_.cy > 0) {
                info->maxTrackSize.y = maxInfo_.cy;
            } else {
                info->maxTrackSize.y =
                    std::abs(info->maxPosition.y) + GetWorkArea(window_).Height();
            }
            return false;
        }
        case WM_NCHITTEST:
            return HitTest(lParam, result);
        case WM_CLOSE: {
            const ZRPoint pt = lastMousePoint_;
            if (hoverControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_MOUSELEAVE, hoverControl_, pt);
                hoverControl_->HandleEvent(e);
            }
            if (pushedControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_BUTTONUP, pushedControl_, pt);
                pushedControl_->HandleEvent(e);
            }
            if (rightControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_CONTEXTMENU, rightControl_, pt);
                rightControl_->HandleEvent(e);
            }
            SetFocus(nullptr, true);
            // The owner takes the keyboard back where it had it.
            if (HWindow owner = GetWindow(window_, GW_OWNER)) platform::SetActiveWindow(owner);
            return false;
        }
        default:
            return false;
    }
}

// The keyboard and the focus.
bool ZRPaintManager::OnKeyMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    const std::uint16_t keyWord = LoWord(wParam);
    switch (message) {
        case WM_SETFOCUS:
            // Back from another window (a modal dialog, another program):
            // the control that had the keyboard has it again.
            if (ZRControl* back = std::exchange(focusBeforeLeaving_, nullptr);
                back && !focusControl_) {
                SetFocus(back, false);
            }
            return false;
        case WM_KILLFOCUS: {
            const HWindow next = reinterpret_cast<HWindow>(wParam);
            const bool leaving = !next || GetAncestorTopLevel(next) != GetAncestorTopLevel(window_);
            focusBeforeLeaving_ = leaving ? focusControl_ : nullptr;
            SetFocus(nullptr, false);
            if (next) {
                if (ZRControl* host = FindControlByWindow(next)) SetFocus(host, false);
            }
            return false;
        }
        case WM_KEYDOWN:
            if (focusControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_KEYDOWN, nullptr, lastMousePoint_,
                                         GetModifierKeyState(), wParam, lParam);
                e.character = static_cast<wchar_t>(keyWord);
                keyControl_ = focusControl_;
                focusControl_->HandleEvent(e);
            }
            return false;
        case WM_KEYUP:
            if (keyControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_KEYUP, nullptr, lastMousePoint_,
                                         GetModifierKeyState(), wParam, lParam);
                e.character = static_cast<wchar_t>(keyWord);
                ZRControl* target = keyControl_;
                keyControl_ = nullptr;
                target->HandleEvent(e);
            }
            return false;
        case WM_CHAR:
            if (focusControl_) {
                ZREventMsg e = MakeEvent(UIEVENT_CHAR, nullptr, lastMousePoint_,
                                         GetModifierKeyState(), wParam, lParam);
                e.character = static_cast<wchar_t>(wParam);
                focusControl_->HandleEvent(e);
            }
            return false;
        default:
            return false;
    }
}

// Presses and releases of the mouse buttons, and the context menu.
bool ZRPaintManager::OnButtonMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    const std::uint16_t keyWord = LoWord(wParam);
    switch (message) {
        case WM_LBUTTONDOWN: {
            const ZRPoint pt = PointFromLParam(lParam);
            ZRControl* c = PressedControlAt(pt);
            if (!c) return false;
            pushedControl_ = c;
            if (c->HasFlag(UIFLAG_FOCUSABLE)) c->SetFocus();
            SetCapture();
            if (pushedControl_ != c) return false;  // the focus change removed it
            ZREventMsg e = MakeEvent(UIEVENT_BUTTONDOWN, nullptr, pt, keyWord, wParam, lParam);
            c->HandleEvent(e);
            return false;
        }
        case WM_LBUTTONUP: {
            const ZRPoint pt = PointFromLParam(lParam);
            lastMousePoint_ = pt;
            if (pushedControl_) {
                ReleaseCapture();
                ZRControl* target = pushedControl_;
                pushedControl_ = nullptr;
                ZREventMsg e = MakeEvent(UIEVENT_BUTTONUP, nullptr, pt, keyWord, wParam, lParam);
                target->HandleEvent(e);
            }
            return false;
        }
        case WM_LBUTTONDBLCLK: {
            const ZRPoint pt = PointFromLParam(lParam);
            ZRControl* c = PressedControlAt(pt);
            if (!c) return false;
            SetCapture();
            pushedControl_ = c;
            ZREventMsg e = MakeEvent(UIEVENT_DBLCLICK, nullptr, pt, keyWord, wParam, lParam);
            c->HandleEvent(e);
            return false;
        }
        case WM_RBUTTONDOWN: {
            const ZRPoint pt = PointFromLParam(lParam);
            ZRControl* c = PressedControlAt(pt);
            if (!c) return false;
            c->SetFocus();
            SetCapture();
            rightControl_ = c;
            ZREventMsg e = MakeEvent(UIEVENT_RBUTTONDOWN, nullptr, pt, keyWord, wParam, lParam);
            c->HandleEvent(e);
            return false;
        }
        case WM_CONTEXTMENU: {
            Point pt = PointFromLParam(lParam);
            ScreenToClient(window_, &pt);
            lastMousePoint_ = pt;
            if (rightControl_) {
                ReleaseCapture();
                ZRControl* target = rightControl_;
                ZREventMsg e = MakeEvent(UIEVENT_CONTEXTMENU, nullptr, pt, keyWord, keyWord,
                                         reinterpret_cast<LParam>(target));
                rightControl_ = nullptr;
                target->HandleEvent(e);
            }
            return false;
        }
        default:
            return false;
    }
}

// The pointer: moves, the wheel, hovering, leaving and the cursor.
bool ZRPaintManager::OnPointerMessage(std::uint32_t message, WParam wParam, LParam lParam,
                                      LResult& result) {
    switch (message) {
        case WM_SETCURSOR: {
            if (LoWord(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return false;
            if (mouseCaptured_) {
                result = 1;
                return true;
            }
            Point pt;
            GetCursorPos(&pt);
            ScreenToClient(window_, &pt);
            ZRControl* c = FindControlAt(pt.x, pt.y);
            if (!c || !c->HasFlag(UIFLAG_SETCURSOR)) return false;
            ZREventMsg e =
                MakeEvent(UIEVENT_SETCURSOR, nullptr, pt, GetModifierKeyState(), wParam, lParam);
            c->HandleEvent(e);
            result = 1;
            return true;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(PointFromLParam(lParam));
            return false;
        case WM_MOUSEWHEEL: {
            Point pt = PointFromLParam(lParam);
            ScreenToClient(window_, &pt);
            lastMousePoint_ = pt;
            ZRControl* c = FindControlAt(pt.x, pt.y);
            if (c && c->GetManager() == this) {
                const bool towardsUser =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)) < 0;
                ZREventMsg e = MakeEvent(UIEVENT_SCROLLWHEEL, c, pt, GetModifierKeyState(),
                                         towardsUser ? 1 : 0, lParam);
                c->HandleEvent(e);
            }
            SendMessage(window_, WM_MOUSEMOVE, 0, LParamFromPoint(lastMousePoint_));
            return false;
        }
        case WM_MOUSEHOVER: {
            const bool handled = OnMouseHover(PointFromLParam(lParam));
            if (handled) result = 0;
            return handled;
        }
        case WM_MOUSELEAVE:
            HideToolTip();
            pressedNoTip_ = nullptr;
            if (mouseTracking_) SendMessage(window_, WM_MOUSEMOVE, 0, -1);
            if (pushedControl_) SendMessage(window_, WM_LBUTTONUP, 0, -1);
            if (rightControl_) SendMessage(window_, WM_CONTEXTMENU, 0, -1);
            mouseTracking_ = false;
            return false;
        case WM_NCMOUSEMOVE:
            if (!ncMouseTracking_) {
                TrackMouseEventInfo info;
                info.flags = TME_LEAVE | TME_NONCLIENT;
                info.window = window_;
                TrackMouseEvent(info);
                ncMouseTracking_ = true;
            }
            return false;
        case WM_NCMOUSELEAVE:
            if (ncMouseTracking_) {
                SendMessage(window_, WM_NCMOUSEMOVE, 0, -1);
                ncMouseTracking_ = false;
            }
            return false;
        default:
            return false;
    }
}

// Timers, native child windows and the deferred deletion of controls.
bool ZRPaintManager::OnOtherMessage(std::uint32_t message, WParam wParam, LParam lParam,
                                    LResult& result) {
    switch (message) {
        case WM_TIMER: {
            animation_.OnTimer(wParam);
            // A control may kill timers from its handler: walk a copy.
            const std::vector<TimerInfo> copy = timers_;
            for (const TimerInfo& t : copy) {
                if (t.window != window_ || static_cast<WParam>(t.nativeId) != wParam) continue;
                const bool stillThere =
                    std::any_of(timers_.begin(), timers_.end(), [&](const TimerInfo& x) {
                        return x.control == t.control && x.userId == t.userId &&
                               x.nativeId == t.nativeId;
                    });
                if (!stillThere) continue;
                ZREventMsg e = MakeEvent(UIEVENT_TIMER, nullptr, lastMousePoint_, 0,
                                         static_cast<WParam>(t.userId), 0);
                t.control->HandleEvent(e);
            }
            return false;
        }
        // Reflected to the native child that sent them: a box asks its colours
        // with WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC while read-only or disabled.
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const HWindow child = reinterpret_cast<HWindow>(lParam);
            if (!child || !IsWindow(child)) return false;
            result = SendMessage(child, ReflectedMessage(message), wParam, lParam);
            return true;
        }
        case WM_UI_DELAYEDCLEANUP: {
            std::vector<ZRControl*> pending;
            pending.swap(delayedCleanup_);
            for (ZRControl* c : pending) delete c;
            return false;
        }
        default:
            return false;
    }
}

}  // namespace Korvane
