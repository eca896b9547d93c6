// The UI thread's message queue: posted messages, raw input translated into
// the message sequence of a classic window, paint and timer messages, loops,
// timers and mouse tracking.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <future>
#include <utility>

#include "platform/gui/PopupWindow.h"
#include "platform/gui/WindowCore.h"

namespace Korvane::platform {
namespace detail {

Rect ScreenRectOf(const WindowRec& w);
const std::vector<HWindow>& ZOrder();
HWindow& CaptureRef();
void DeactivateAll();
void TakeSystemFocus(HWindow window);

namespace {

// While a pop-up (a menu, a drop-down list) holds the input, the focus
// events that its grab causes in the program's other windows (their hosted
// widgets among them) must not take the focus back from it: the pop-up
// closes when it loses the focus.
bool HeldByPopup(HWindow window) {
    const HWindow popup = GetPopupGrab();
    return popup && GetAncestorTopLevel(window) != GetAncestorTopLevel(popup);
}

struct Item {
    enum Kind { Posted, Input, Task, Quit } kind = Posted;
    Msg msg;
    RawInput input;
    std::function<void()> task;
};

struct TimerRec {
    HWindow window;
    std::uintptr_t id;
    std::uint32_t elapse;
    std::uint32_t due;
};

struct Drag {
    HWindow window = nullptr;
    int hit = 0;
    Point start;
    Rect startRect;
};

struct QueueState {
    std::mutex mutex;
    std::deque<Item> items;        // guarded by mutex
    std::vector<TimerRec> timers;  // guarded by mutex
    std::deque<Msg> ready;         // UI thread: translated input waiting to be returned
    // Input state (UI thread).
    Point cursor{-1, -1};
    std::array<std::uint8_t, 256> keys{};  // bit 7 down, bit 0 toggled
    HWindow pointerWindow = nullptr;       // window under the pointer at the last event
    int pointerHit = HTNOWHERE;
    // Double clicks.
    HWindow lastClickWindow = nullptr;
    int lastClickButton = -1;
    std::uint32_t lastClickTime = 0;
    Point lastClickPoint;
    bool nextClickIsDouble = false;
    Drag drag;
};

QueueState& Q() {
    static QueueState* q = new QueueState();
    return *q;
}

bool TimeReached(std::uint32_t now, std::uint32_t due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

void Wake() {
    if (Backend* b = CurrentBackend()) b->Wake();
}

void PushItem(Item item) {
    {
        std::lock_guard<std::mutex> lock(Q().mutex);
        Q().items.push_back(std::move(item));
    }
    Wake();
}

WParam MouseKeyState() {
    auto& k = Q().keys;
    WParam s = 0;
    if (k[VK_LBUTTON] & 0x80) s |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) s |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) s |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) s |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) s |= MK_CONTROL;
    return s;
}

bool InputAllowed(HWindow h) {
    for (HWindow p = h; p; p = Find(p) ? Find(p)->parent : nullptr) {
        if (!IsWindowEnabled(p)) return false;
    }
    return h != nullptr;
}

// A top-level window that a modal window of its own holds disabled: one of
// the windows it owns, or theirs, is shown and takes input.
bool HeldByModal(HWindow h) {
    for (HWindow t : ZOrder()) {
        const WindowRec* o = Find(t);
        if (!o || o->owner != h || !IsWindowVisible(t)) continue;
        if (InputAllowed(t) || HeldByModal(t)) return true;
    }
    return false;
}

void Ready(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    Msg m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Now();
    m.pt = Q().cursor;
    Q().ready.push_back(m);
}

// Every window, top-level ones in z-order each followed by its descendants,
// while `visit(handle, record)` returns false; true when a visit stopped it.
template <class Visit>
bool VisitWindows(Visit visit) {
    for (HWindow top : ZOrder()) {
        std::vector<HWindow> stack{top};
        while (!stack.empty()) {
            HWindow h = stack.back();
            stack.pop_back();
            WindowRec* w = Find(h);
            if (!w) continue;
            for (HWindow c : w->children) stack.push_back(c);
            if (visit(h, *w)) return true;
        }
    }
    return false;
}

// Leave tracking: a window whose tracked area the pointer is no longer in
// gets WM_MOUSELEAVE / WM_NCMOUSELEAVE once.
void CheckLeave(HWindow under, int hit) {
    std::vector<HWindow> all;
    VisitWindows([&](HWindow h, WindowRec&) {
        all.push_back(h);
        return false;
    });
    for (HWindow h : all) {
        WindowRec* w = Find(h);
        if (!w) continue;
        if (w->trackLeave && !(under == h && hit == HTCLIENT)) {
            w->trackLeave = false;
            w->trackHover = false;
            Ready(h, WM_MOUSELEAVE, 0, 0);
        }
        if (w->trackNcLeave && !(under == h && hit != HTCLIENT)) {
            w->trackNcLeave = false;
            Ready(h, WM_NCMOUSELEAVE, 0, 0);
        }
    }
}

std::uint32_t ClientMessage(RawInput::Kind kind, int button) {
    if (kind == RawInput::Motion) return WM_MOUSEMOVE;
    static const std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    return kind == RawInput::ButtonDown ? down[button] : up[button];
}

std::uint32_t ToNonClient(std::uint32_t clientMessage) {
    return clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
}

void DragMotion(Point screen) {
    Drag& d = Q().drag;
    WindowRec* w = Find(d.window);
    if (!w) {
        d.window = nullptr;
        return;
    }
    int dx = screen.x - d.start.x, dy = screen.y - d.start.y;
    Rect r = d.startRect;
    if (d.hit == HTCAPTION) {
        r.Offset(dx, dy);
    } else {
        MinMaxInfo mmi{};
        mmi.minTrackSize = {1, 1};
        mmi.maxTrackSize = {GetScreenRect().Width() * 2, GetScreenRect().Height() * 2};
        SendMessage(d.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
        auto clampW = [&](int v) {
            return std::clamp(v, mmi.minTrackSize.x,
                              std::max(mmi.minTrackSize.x, mmi.maxTrackSize.x));
        };
        auto clampH = [&](int v) {
            return std::clamp(v, mmi.minTrackSize.y,
                              std::max(mmi.minTrackSize.y, mmi.maxTrackSize.y));
        };
        int h = d.hit;
        if (h == HTLEFT || h == HTTOPLEFT || h == HTBOTTOMLEFT) {
            r.left = r.right - clampW(r.Width() - dx);
        }
        if (h == HTRIGHT || h == HTTOPRIGHT || h == HTBOTTOMRIGHT) {
            r.right = r.left + clampW(r.Width() + dx);
        }
        if (h == HTTOP || h == HTTOPLEFT || h == HTTOPRIGHT) {
            r.top = r.bottom - clampH(r.Height() - dy);
        }
        if (h == HTBOTTOM || h == HTBOTTOMLEFT || h == HTBOTTOMRIGHT) {
            r.bottom = r.top + clampH(r.Height() + dy);
        }
    }
    SetWindowPos(d.window, nullptr, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TranslatePointer(const RawInput& in) {
    QueueState& q = Q();
    q.cursor = in.screen;
    const int vkButton[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (in.kind == RawInput::ButtonDown) q.keys[vkButton[in.button]] |= 0x80;
    if (in.kind == RawInput::ButtonUp) q.keys[vkButton[in.button]] &= ~0x80;

    if (q.drag.window) {
        if (in.kind == RawInput::Motion) DragMotion(in.screen);
        if (in.kind == RawInput::ButtonUp && in.button == 0) {
            HWindow h = q.drag.window;
            q.drag.window = nullptr;
            SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
        }
        return;
    }

    HWindow under = in.kind == RawInput::PointerGone ? nullptr : WindowFromPoint(in.screen);
    HWindow capture = GetCapture();
    HWindow target = capture ? capture : under;
    int hit = HTNOWHERE;
    if (target && !capture && InputAllowed(target)) {
        hit = static_cast<int>(
            SendMessage(target, WM_NCHITTEST, 0, MakeLParam(in.screen.x, in.screen.y)));
    } else if (capture) {
        hit = HTCLIENT;
    }
    // Under a capture no other window is hit-tested; its area counts as client.
    const int underHit = (under == target) ? hit : HTCLIENT;
    CheckLeave(under, underHit);
    q.pointerWindow = under;
    q.pointerHit = underHit;
    if (in.kind == RawInput::PointerGone || !target || !Find(target)) return;
    if (!InputAllowed(target)) return;

    if (in.kind == RawInput::Wheel) {
        Ready(target, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(MouseKeyState()), in.delta),
              MakeLParam(in.screen.x, in.screen.y));
        return;
    }
    std::uint32_t message = ClientMessage(in.kind, in.button);
    if (!capture) {
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WParam>(target),
                    MakeLParam(hit, static_cast<int>(message)));
    }
    if (!Find(target)) return;

    if (in.kind == RawInput::ButtonDown) {
        // A press on an inactive window activates it first, unless it says no.
        HWindow top = GetAncestorTopLevel(target);
        WindowRec* tw = Find(top);
        if (tw && top != GetActiveWindow() && !(tw->exStyle & WS_EX_NOACTIVATE)) {
            LResult ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WParam>(top),
                                     MakeLParam(hit, static_cast<int>(message)));
            if ((tw = Find(top)) && (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)) {
                BringWindowToTop(top);
                HWindow last = tw->lastFocus;
                SetFocus(last && IsChild(top, last) && IsWindowVisible(last) ? last : top);
            }
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !Find(target)) return;
        }
        const std::uint32_t now = Now();
        bool dbl = q.lastClickWindow == target && q.lastClickButton == in.button &&
                   q.nextClickIsDouble && now - q.lastClickTime <= 500 &&
                   std::abs(in.screen.x - q.lastClickPoint.x) <= 2 &&
                   std::abs(in.screen.y - q.lastClickPoint.y) <= 2;
        if (dbl && (GetClassStyle(target) & CS_DBLCLKS)) {
            message += 2;  // WM_xBUTTONDBLCLK follows WM_xBUTTONUP
            q.nextClickIsDouble = false;
        } else {
            q.nextClickIsDouble = true;
        }
        q.lastClickWindow = target;
        q.lastClickButton = in.button;
        q.lastClickTime = now;
        q.lastClickPoint = in.screen;
    }

    WindowRec* w = Find(target);
    if (hit == HTCLIENT) {
        Point p = in.screen;
        ScreenToClient(target, &p);
        if (in.kind == RawInput::Motion && w->trackHover &&
            (std::abs(p.x - w->hoverOrigin.x) > 2 || std::abs(p.y - w->hoverOrigin.y) > 2)) {
            w->hoverOrigin = p;
            w->hoverDeadline = Now() + w->hoverTime;
        }
        Ready(target, message, MouseKeyState(), MakeLParam(p.x, p.y));
    } else if (hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT) {
        Ready(target, ToNonClient(message), static_cast<WParam>(hit),
              MakeLParam(in.screen.x, in.screen.y));
    }
}

// The tag of the kept key event a key message carries (KeyLParam); 0: none.
std::uint32_t KeptKeyOf(const Msg& msg) {
    const bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
                     msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP;
    return key ? (static_cast<std::uint32_t>(msg.lParam) >> 25) & 0xF : 0;
}

LParam KeyLParam(int vk, bool down, bool wasDown, std::uint32_t nativeKey) {
    std::uint32_t lp = 1;
    lp |= (nativeKey & 0xF) << 25;  // bits the classic layout leaves reserved
    lp |= static_cast<std::uint32_t>(vk & 0xFF) << 16;
    if (wasDown) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    return static_cast<LParam>(lp);
}

// The keyboard's held keys as the focus arrives or leaves: every key up but
// the given modifiers (the mouse buttons keep their state, their releases
// come to the window that holds the pointer).
void TakeHeldModifiers(std::uint32_t modifiers) {
    QueueState& q = Q();
    for (int k = 0; k < 256; ++k) {
        if (k == VK_LBUTTON || k == VK_RBUTTON || k == VK_MBUTTON) continue;
        q.keys[k] &= ~0x80;
    }
    const auto hold = [&](bool held, int generic, int left) {
        if (!held) return;
        q.keys[generic] |= 0x80;
        q.keys[left] |= 0x80;
    };
    hold(modifiers & RawInput::ModShift, VK_SHIFT, VK_LSHIFT);
    hold(modifiers & RawInput::ModControl, VK_CONTROL, VK_LCONTROL);
    hold(modifiers & RawInput::ModAlt, VK_MENU, VK_LMENU);
}

void TranslateKey(const RawInput& in) {
    QueueState& q = Q();
    if (in.kind == RawInput::KeyDown || in.kind == RawInput::KeyUp) {
        const bool down = in.kind == RawInput::KeyDown;
        const int vk = in.vk & 0xFF;
        const bool wasDown = (q.keys[vk] & 0x80) != 0;
        auto setKey = [&](int k) {
            if (down) {
                if (!(q.keys[k] & 0x80)) q.keys[k] ^= 1;
                q.keys[k] |= 0x80;
            } else {
                q.keys[k] &= ~0x80;
            }
        };
        setKey(vk);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) setKey(VK_SHIFT);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) setKey(VK_CONTROL);
        if (vk == VK_LMENU || vk == VK_RMENU) setKey(VK_MENU);
        HWindow target = GetFocus() ? GetFocus() : GetActiveWindow();
        if (in.nativeKey && Find(in.keyTarget)) target = in.keyTarget;
        if (!target || !InputAllowed(target)) {
            // The key reaches nothing, now or later: a window that takes no
            // input (a modal window holds it) gets none of it once enabled.
            if (in.nativeKey) {
                if (Backend* b = CurrentBackend()) b->DropKey(in.keyTarget, in.nativeKey);
            }
            return;
        }
        const bool alt = (q.keys[VK_MENU] & 0x80) && !(q.keys[VK_CONTROL] & 0x80);
        const bool sys =
            alt || vk == VK_F10 || ((vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) && !down);
        std::uint32_t message =
            down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        int reported = vk;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) reported = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) reported = VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) reported = VK_MENU;
        Ready(target, message, static_cast<WParam>(reported),
              KeyLParam(vk, down, wasDown, in.nativeKey));
        return;
    }
    if (in.kind == RawInput::Char) {
        HWindow target = GetFocus() ? GetFocus() : GetActiveWindow();
        if (!target || !InputAllowed(target)) return;
        const bool alt = (q.keys[VK_MENU] & 0x80) && !(q.keys[VK_CONTROL] & 0x80);
        Ready(target, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WParam>(in.ch), 1);
    }
}

void TranslateInput(const RawInput& in) {
    switch (in.kind) {
        case RawInput::Motion:
        case RawInput::ButtonDown:
        case RawInput::ButtonUp:
        case RawInput::Wheel:
        case RawInput::PointerGone:
            TranslatePointer(in);
            break;
        case RawInput::KeyDown:
        case RawInput::KeyUp:
        case RawInput::Char:
            TranslateKey(in);
            break;
        case RawInput::Close:
            // The window manager's request reaches a window that a modal
            // window holds as well: the modal loop closes its window first
            // and hands the request on once it has returned.
            if (Find(in.window)) {
                if (InputAllowed(in.window) || HeldByModal(in.window)) {
                    Ready(in.window, WM_SYSCOMMAND, SC_CLOSE, 0);
                }
            }
            break;
        case RawInput::FocusIn:
            TakeHeldModifiers(in.modifiers);
            if (WindowRec* w = Find(in.window); w && GetActiveWindow() != in.window &&
                                                IsWindowVisible(in.window) &&
                                                !HeldByPopup(in.window)) {
                // Back to the window that had the focus when the program was left.
                HWindow last = w->lastFocus;
                TakeSystemFocus(
                    last && IsChild(in.window, last) && IsWindowVisible(last) ? last : in.window);
            }
            break;
        case RawInput::FocusOut:
            // The releases of the keys held now go to the program that has
            // the focus: none of them stays down here.
            TakeHeldModifiers(0);
            if (GetActiveWindow() == in.window) DeactivateAll();
            break;
        case RawInput::FocusWidget:
            if (Find(in.window) && GetFocus() != in.window && !HeldByPopup(in.window)) {
                TakeSystemFocus(in.window);
            }
            break;
        case RawInput::Iconified:
        case RawInput::Deiconified:
            NotifyIconic(in.window, in.kind == RawInput::Iconified);
            break;
    }
}

// Hover tracking deadlines: the earliest one, and firing those that passed.
bool NextHoverDeadline(std::uint32_t* deadline) {
    bool any = false;
    VisitWindows([&](HWindow, WindowRec& w) {
        if (!w.trackHover) return false;
        if (!any || static_cast<std::int32_t>(w.hoverDeadline - *deadline) < 0) {
            *deadline = w.hoverDeadline;
        }
        any = true;
        return false;
    });
    return any;
}

bool FireHover() {
    QueueState& q = Q();
    const std::uint32_t now = Now();
    return VisitWindows([&](HWindow h, WindowRec& w) {
        if (!w.trackHover || !TimeReached(now, w.hoverDeadline)) return false;
        w.trackHover = false;
        if (q.pointerWindow != h || q.pointerHit != HTCLIENT) return false;
        Point p = q.cursor;
        ScreenToClient(h, &p);
        Ready(h, WM_MOUSEHOVER, MouseKeyState(), MakeLParam(p.x, p.y));
        return true;
    });
}

bool FindPaint(Msg* msg) {
    return VisitWindows([&](HWindow h, WindowRec& w) {
        if (w.update.IsEmpty() || !IsWindowVisible(h)) return false;
        if ((w.exStyle & WS_EX_LAYERED) && w.layeredShown) {
            w.update = Region();
            return false;
        }
        *msg = Msg{h, WM_PAINT, 0, 0, Now(), Q().cursor};
        return true;
    });
}

bool FindTimer(Msg* msg, std::uint32_t* nextDue, bool* anyTimer) {
    QueueState& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    const std::uint32_t now = Now();
    TimerRec* best = nullptr;
    *anyTimer = false;
    for (auto& t : q.timers) {
        if (!*anyTimer || static_cast<std::int32_t>(t.due - *nextDue) < 0) *nextDue = t.due;
        *anyTimer = true;
        if (TimeReached(now, t.due) &&
            (!best || static_cast<std::int32_t>(t.due - best->due) < 0)) {
            best = &t;
        }
    }
    if (!best) return false;
    *msg = Msg{best->window, WM_TIMER, best->id, 0, now, q.cursor};
    best->due = now + best->elapse;
    return true;
}

// One step of the queue. `wait`: block until something is there.
// Returns true with *msg filled (false for nothing, only when !wait).
bool NextMessage(Msg* msg, bool remove, bool wait) {
    QueueState& q = Q();
    Backend* backend = CurrentBackend();
    if (!backend) {
        *msg = Msg{nullptr, WM_QUIT, 0, 0, 0, {}};
        return true;
    }
    for (;;) {
        if (!q.ready.empty()) {
            *msg = q.ready.front();
            if (remove) {
                q.ready.pop_front();
                if (const std::uint32_t kept = KeptKeyOf(*msg)) {
                    backend->KeyMessageTaken(msg->window, kept);
                }
            }
            return true;
        }
        backend->Poll();
        Item item;
        bool have = false;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (!q.items.empty()) {
                if (!remove && q.items.front().kind == Item::Posted) {
                    *msg = q.items.front().msg;
                    msg->pt = q.cursor;
                    return true;
                }
                item = std::move(q.items.front());
                q.items.pop_front();
                have = true;
            }
        }
        if (have) {
            switch (item.kind) {
                case Item::Quit:
                    *msg = item.msg;
                    return true;
                case Item::Posted:
                    if (item.msg.window && !Find(item.msg.window)) continue;
                    *msg = item.msg;
                    msg->pt = q.cursor;
                    return true;
                case Item::Task:
                    item.task();
                    continue;
                case Item::Input:
                    TranslateInput(item.input);
                    continue;
            }
        }
        if (FireHover()) continue;
        if (FindPaint(msg)) return true;
        std::uint32_t nextDue = 0;
        bool anyTimer = false;
        if (FindTimer(msg, &nextDue, &anyTimer)) return true;
        if (!wait) return false;
        std::uint32_t hoverDue = 0;
        if (NextHoverDeadline(&hoverDue)) {
            if (!anyTimer || static_cast<std::int32_t>(hoverDue - nextDue) < 0) nextDue = hoverDue;
            anyTimer = true;
        }
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (!q.items.empty()) continue;
        }
        if (anyTimer) {
            std::uint32_t now = Now();
            if (TimeReached(now, nextDue)) continue;
            if (backend->JumpTo(nextDue)) continue;
            backend->Wait(static_cast<int>(nextDue - now));
        } else {
            backend->Wait(-1);
        }
    }
}

}  // namespace

void QueueInput(const RawInput& input) {
    Item item;
    item.kind = Item::Input;
    item.input = input;
    PushItem(std::move(item));
}

void PostWake() {
    Item item;
    item.kind = Item::Posted;
    item.msg = Msg{nullptr, WM_NULL, 0, 0, Now(), {}};
    PushItem(std::move(item));
}

void ResetQueue() {
    QueueState& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.clear();
    q.timers.clear();
    q.ready.clear();
    q.keys.fill(0);
    q.pointerWindow = nullptr;
    q.drag = Drag{};
    q.lastClickWindow = nullptr;
    q.nextClickIsDouble = false;
}

void ForgetWindowInQueue(HWindow window) {
    QueueState& q = Q();
    std::erase_if(q.ready, [&](const Msg& m) { return m.window == window; });
    if (q.pointerWindow == window) q.pointerWindow = nullptr;
    if (q.drag.window == window) q.drag.window = nullptr;
    if (q.lastClickWindow == window) q.lastClickWindow = nullptr;
}

void ForgetTimers(HWindow window) {
    QueueState& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    std::erase_if(q.timers, [&](const TimerRec& t) { return t.window == window; });
}

void InputWindowGone(HWindow) {}

// Starts the emulated caption drag or border resize.
void StartDrag(HWindow window, int hit, Point screen) {
    WindowRec* w = Find(window);
    if (!w) return;
    if (CurrentBackend()->BeginMoveResize(*w, hit, screen)) {
        // The window manager's move loop takes the button release.
        Q().keys[VK_LBUTTON] &= ~0x80;
        return;
    }
    QueueState& q = Q();
    q.drag.window = window;
    q.drag.hit = hit;
    q.drag.start = screen;
    q.drag.startRect = w->rect;
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Posting and sending
// ---------------------------------------------------------------------------
bool PostMessage(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!Find(window)) return false;
    Item item;
    item.kind = Item::Posted;
    item.msg = Msg{window, message, wParam, lParam, Now(), {}};  // pt: filled when taken
    PushItem(std::move(item));
    return true;
}

void RunOnUiThread(std::function<void()> task) {
    if (!task) return;
    Item item;
    item.kind = Item::Task;
    item.task = std::move(task);
    PushItem(std::move(item));
}

LResult SendMessage(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!IsWindowSystemRunning()) return 0;
    if (!IsUiThread()) {
        auto done = std::make_shared<std::promise<LResult>>();
        auto future = done->get_future();
        RunOnUiThread([=] { done->set_value(SendMessage(window, message, wParam, lParam)); });
        return future.get();
    }
    WindowRec* w = Find(window);
    if (!w) return 0;
    WindowProc proc = w->proc;
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Item item;
    item.kind = Item::Quit;
    item.msg = Msg{nullptr, WM_QUIT, static_cast<WParam>(exitCode), 0, Now(), {}};
    PushItem(std::move(item));
}

bool GetMessage(Msg* msg) {
    NextMessage(msg, true, true);
    return msg->message != WM_QUIT;
}

bool PeekMessage(Msg* msg, bool remove) {
    return NextMessage(msg, remove, false);
}

bool TranslateMessage(const Msg&) {
    return false;
}

LResult DispatchMessage(const Msg& msg) {
    if (!msg.window) return 0;
    return SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

int RunMessageLoop() {
    Msg msg;
    while (GetMessage(&msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    return static_cast<int>(msg.wParam);
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------
bool SetTimer(HWindow window, std::uintptr_t id, std::uint32_t elapseMs) {
    if (!Find(window)) return false;
    elapseMs = std::clamp<std::uint32_t>(elapseMs, 10, 0x7FFFFFFF);
    QueueState& q = Q();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        const std::uint32_t due = Now() + elapseMs;
        auto it = std::find_if(q.timers.begin(), q.timers.end(),
                               [&](const TimerRec& t) { return t.window == window && t.id == id; });
        if (it != q.timers.end()) {
            it->elapse = elapseMs;
            it->due = due;
        } else {
            q.timers.push_back({window, id, elapseMs, due});
        }
    }
    Wake();
    return true;
}

bool KillTimer(HWindow window, std::uintptr_t id) {
    QueueState& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    return std::erase_if(q.timers,
                         [&](const TimerRec& t) { return t.window == window && t.id == id; }) > 0;
}

// ---------------------------------------------------------------------------
// Painting requests
// ---------------------------------------------------------------------------
bool InvalidateRect(HWindow window, const Rect* rect, bool erase) {
    if (!IsUiThread()) {
        if (!Find(window)) return false;
        std::optional<Rect> r;
        if (rect) r = *rect;
        RunOnUiThread([=] { InvalidateRect(window, r ? &*r : nullptr, erase); });
        return true;
    }
    WindowRec* w = Find(window);
    if (!w) return false;
    Rect client{0, 0, w->rect.Width(), w->rect.Height()};
    Rect r = rect ? IntersectRects(*rect, client) : client;
    if (!r.IsEmpty()) w->update.Union(Region(r));
    if (erase) w->updateErase = true;
    return true;
}

// ---------------------------------------------------------------------------
// Input state
// ---------------------------------------------------------------------------
std::int16_t GetKeyState(int virtualKey) {
    std::uint8_t k = Q().keys[virtualKey & 0xFF];
    return static_cast<std::int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

bool GetCursorPos(Point* screen) {
    if (!screen) return false;
    *screen = Q().cursor;
    return true;
}

bool TrackMouseEvent(const TrackMouseEventInfo& info) {
    WindowRec* w = Find(info.window);
    if (!w) return false;
    QueueState& q = Q();
    const bool nc = (info.flags & TME_NONCLIENT) != 0;
    if (info.flags & TME_CANCEL) {
        if (info.flags & TME_LEAVE) (nc ? w->trackNcLeave : w->trackLeave) = false;
        if (info.flags & TME_HOVER) w->trackHover = false;
        return true;
    }
    const bool inside = q.pointerWindow == info.window &&
                        (nc ? q.pointerHit != HTCLIENT : q.pointerHit == HTCLIENT);
    if (info.flags & TME_LEAVE) {
        if (!inside) {
            Ready(info.window, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        } else {
            (nc ? w->trackNcLeave : w->trackLeave) = true;
        }
    }
    if ((info.flags & TME_HOVER) && !nc && inside) {
        w->trackHover = true;
        w->hoverTime = info.hoverTimeMs == HOVER_DEFAULT ? 400 : info.hoverTimeMs;
        Point p = q.cursor;
        ScreenToClient(info.window, &p);
        w->hoverOrigin = p;
        w->hoverDeadline = Now() + w->hoverTime;
    }
    return true;
}

}  // namespace Korvane::platform
