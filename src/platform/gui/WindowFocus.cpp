// Mouse capture, keyboard focus and activation, cursors and icons.
#include <algorithm>
#include <utility>

#include "platform/gui/WindowState.h"

namespace Korvane::platform {

using namespace detail;

// ---------------------------------------------------------------------------
// Capture, focus
// ---------------------------------------------------------------------------
HWindow SetCapture(HWindow window) {
    State& s = S();
    if (!Find(window)) return s.capture;
    HWindow old = s.capture;
    s.capture = window;
    if (old != window) s.backend->CaptureChanged(window);
    if (old && old != window && Find(old)) {
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(window));
    }
    return old;
}

bool ReleaseCapture() {
    State& s = S();
    HWindow old = s.capture;
    s.capture = nullptr;
    if (old && s.backend) s.backend->CaptureChanged(nullptr);
    if (old && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWindow GetCapture() {
    return Find(S().capture) ? S().capture : nullptr;
}

namespace {

// The window in `top` that has the keyboard now, kept as the one to give it
// back to when `top` is activated again.
void RememberFocus(HWindow top, HWindow focus) {
    if (WindowRec* t = Find(top)) {
        t->lastFocus = focus && (focus == top || IsChild(top, focus)) ? focus : nullptr;
    }
}

// Moves the keyboard focus, activating its top-level window. `askSystem`
// asks the window system to activate that window too; focus the system gave
// itself must not be asked for again: its focus events arrive late, and
// asking again for a window whose turn has passed would pass the focus back
// and forth between two windows for ever.
HWindow MoveFocus(HWindow window, bool askSystem) {
    State& s = S();
    HWindow old = Find(s.focus) ? s.focus : nullptr;
    const HWindow previous = old;
    if (window && !Find(window)) return old;
    if (window == old) return old;
    if (window) {
        HWindow top = GetAncestorTopLevel(window);
        if (s.active != top) {
            HWindow prevActive = Find(s.active) ? s.active : nullptr;
            if (prevActive) RememberFocus(prevActive, old);
            s.active = top;
            if (prevActive) {
                SendMessage(prevActive, WM_NCACTIVATE, 0, 0);
                SendMessage(prevActive, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LParam>(top));
            }
            SendMessage(top, WM_NCACTIVATE, 1, 0);
            SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LParam>(prevActive));
            if (WindowRec* t = Find(top); t && askSystem) s.backend->Activate(*t);
            if (!Find(window)) return previous;
            old = Find(s.focus) ? s.focus : nullptr;
            if (window == old) return previous;  // activation focused it
        }
    }
    s.focus = window;
    s.backend->FocusChanged(window);
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WParam>(window), 0);
    if (window && Find(window) && s.focus == window) {
        SendMessage(window, WM_SETFOCUS, reinterpret_cast<WParam>(old), 0);
    }
    return previous;
}

}  // namespace

HWindow SetFocus(HWindow window) {
    return MoveFocus(window, true);
}

HWindow SetActiveWindow(HWindow window) {
    const HWindow previous = GetActiveWindow();
    const HWindow top = GetAncestorTopLevel(window);
    if (!Find(top)) return previous;
    const HWindow focus = GetFocus();
    if (previous == top && (focus == top || IsChild(top, focus))) return previous;
    HWindow target = top;
    if (WindowRec* t = Find(top)) {
        const HWindow last = t->lastFocus;
        if (last && IsChild(top, last) && IsWindowVisible(last) && IsWindowEnabled(last)) {
            target = last;
        }
    }
    MoveFocus(target, true);
    return previous;
}

HWindow GetFocus() {
    return Find(S().focus) ? S().focus : nullptr;
}
HWindow GetActiveWindow() {
    return Find(S().active) ? S().active : nullptr;
}

bool SetForegroundWindow(HWindow window) {
    if (!Find(window)) return false;
    BringWindowToTop(window);
    if (GetAncestorTopLevel(GetFocus()) != GetAncestorTopLevel(window)) {
        SetActiveWindow(window);
    }
    return true;
}

namespace detail {
// The window system gave the keyboard focus to `window` (a top-level window
// or a child hosting a widget).
void TakeSystemFocus(HWindow window) {
    MoveFocus(window, false);
}

// The window system lost the keyboard focus to another program.
void DeactivateAll() {
    State& s = S();
    HWindow old = GetFocus();
    HWindow act = GetActiveWindow();
    RememberFocus(act, old);
    s.focus = nullptr;
    s.active = nullptr;
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    if (act) {
        SendMessage(act, WM_NCACTIVATE, 0, 0);
        SendMessage(act, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}
}  // namespace detail

// ---------------------------------------------------------------------------
// Cursors and icons
// ---------------------------------------------------------------------------
struct CursorSlot {
    int id;
};
struct IconSlot {
    std::unique_ptr<Bitmap> bitmap;
};

HCursor LoadStandardCursor(int id) {
    static CursorSlot cursors[] = {{IDC_ARROW},      {IDC_IBEAM},    {IDC_WAIT},     {IDC_CROSS},
                                   {IDC_UPARROW},    {IDC_SIZENWSE}, {IDC_SIZENESW}, {IDC_SIZEWE},
                                   {IDC_SIZENS},     {IDC_SIZEALL},  {IDC_NO},       {IDC_HAND},
                                   {IDC_APPSTARTING}};
    for (auto& c : cursors) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

HCursor SetCursor(HCursor cursor) {
    State& s = S();
    HCursor old = s.cursor;
    if (cursor != old) {
        s.cursor = cursor;
        if (s.backend) s.backend->CursorChanged(cursor);
    }
    return old;
}

HCursor GetCursor() {
    return S().cursor;
}
int GetStandardCursorId(HCursor cursor) {
    return cursor ? cursor->id : 0;
}

HIcon CreateIconFromPixels(int width, int height, const std::uint32_t* pixels) {
    if (!pixels) return nullptr;
    auto bmp = Bitmap::Create(width, height);
    if (!bmp) return nullptr;
    for (int y = 0; y < height; ++y) {
        std::copy(pixels + static_cast<std::size_t>(y) * width,
                  pixels + static_cast<std::size_t>(y + 1) * width,
                  bmp->Bits() + static_cast<std::size_t>(y) * bmp->Pitch());
    }
    bmp->MarkDirty();
    auto* icon = new IconSlot{std::move(bmp)};
    return icon;
}

bool DestroyIcon(HIcon icon) {
    if (!icon) return false;
    delete icon;
    return true;
}

const Bitmap* GetIconBitmap(HIcon icon) {
    return icon ? icon->bitmap.get() : nullptr;
}

}  // namespace Korvane::platform
