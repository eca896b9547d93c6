// Showing, placement, maximising and the work area.
#include <algorithm>
#include <utility>

#include "platform/gui/WindowState.h"

namespace Korvane::platform {

using namespace detail;

namespace detail {

void SendPosChanged(HWindow h, std::uint32_t flags) {
    WindowRec* w = Find(h);
    if (!w) return;
    WindowPos wp{h, nullptr, w->rect.left, w->rect.top, w->rect.Width(), w->rect.Height(), flags};
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
}

void ResizeSurface(WindowRec& w) {
    Size sz = ClientSize(w);
    if (w.surface && w.surface->Width() == sz.cx && w.surface->Height() == sz.cy) return;
    auto fresh = Bitmap::Create(sz.cx, sz.cy);
    if (fresh && w.surface) {
        DeviceContext dc(*fresh);
        dc.BitBlt(0, 0, sz.cx, sz.cy, *w.surface, 0, 0);
    }
    w.paintDc.reset();
    w.surface = std::move(fresh);
}

}  // namespace detail

namespace {

WParam SizeKind(const WindowRec& w) {
    switch (w.state) {
        case ShowState::Minimized:
            return SIZE_MINIMIZED;
        case ShowState::Maximized:
            return SIZE_MAXIMIZED;
        default:
            return SIZE_RESTORED;
    }
}

void ApplyPlacement(HWindow h, const Rect& target, std::uint32_t flags) {
    WindowRec* w = Find(h);
    if (!w) return;
    WindowPos wp{h, nullptr, target.left, target.top, target.Width(), target.Height(), flags};
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
    w = Find(h);
    if (!w) return;
    Rect r{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    if (flags & SWP_NOMOVE) {
        r = {w->rect.left, w->rect.top, w->rect.left + r.Width(), w->rect.top + r.Height()};
    }
    if (flags & SWP_NOSIZE) r = {r.left, r.top, r.left + w->rect.Width(), r.top + w->rect.Height()};
    std::uint32_t changed = flags;
    if (r.left == w->rect.left && r.top == w->rect.top) changed |= SWP_NOMOVE;
    if (r.Width() == w->rect.Width() && r.Height() == w->rect.Height()) changed |= SWP_NOSIZE;
    if ((changed & SWP_NOMOVE) && (changed & SWP_NOSIZE)) return;
    w->rect = r;
    if (w->state == ShowState::Normal) w->normalRect = r;
    if (!(changed & SWP_NOSIZE)) {
        ResizeSurface(*w);
        w->update.Union(Region(Rect{0, 0, r.Width(), r.Height()}));
    }
    S().backend->Placed(*w);
    SendPosChanged(h, changed);
}

}  // namespace

bool ShowWindow(HWindow window, int command) {
    State& s = S();
    WindowRec* w = Find(window);
    if (!w) return false;
    const bool wasVisible = w->visible;
    const bool show = command != SW_HIDE;
    const bool activate = IsTopLevel(*w) && !(w->exStyle & WS_EX_NOACTIVATE) &&
                          (command == SW_SHOWNORMAL || command == SW_SHOW ||
                           command == SW_SHOWMAXIMIZED || command == SW_RESTORE);
    if (show != wasVisible) {
        SendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
        w = Find(window);
        if (!w) return wasVisible;
        w->visible = show;
        if (show) {
            w->update.Union(Region(Rect{0, 0, w->rect.Width(), w->rect.Height()}));
            w->updateErase = true;
            ResizeSurface(*w);
        }
        s.backend->Shown(*w, show, activate);
        if (!show) {
            if (s.capture == window || IsChild(window, s.capture)) ReleaseCapture();
            if (s.focus == window || IsChild(window, s.focus)) {
                HWindow old = s.focus;
                s.focus = nullptr;
                SendMessage(old, WM_KILLFOCUS, 0, 0);
            }
            if (s.active == window) s.active = nullptr;
        }
    }
    w = Find(window);
    if (!w) return wasVisible;
    if (show) {
        ShowState target = w->state;
        if (command == SW_SHOWMAXIMIZED) {
            target = ShowState::Maximized;
        } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                   command == SW_SHOWMINNOACTIVE) {
            target = ShowState::Minimized;
        } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
            target = ShowState::Normal;
        }
        if (IsTopLevel(*w) && target == ShowState::Minimized && target != w->state) {
            // Minimised when the display says so, not when asked: a window
            // manager that does not iconify (or none) leaves the window on
            // screen, and it must go on taking input there.
            s.backend->Iconify(*w);
        } else if (IsTopLevel(*w) && target != w->state) {
            ShowState old = w->state;
            if (old == ShowState::Normal) w->normalRect = w->rect;
            w->state = target;
            Rect r = w->normalRect;
            if (target == ShowState::Maximized) {
                Rect work = GetWorkArea(window);
                MinMaxInfo mmi{};
                mmi.maxSize = {work.Width(), work.Height()};
                mmi.maxPosition = {0, 0};
                mmi.minTrackSize = {1, 1};
                mmi.maxTrackSize = {s.backend->Screen().Width() * 2,
                                    s.backend->Screen().Height() * 2};
                SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
                if (!(w = Find(window))) return wasVisible;
                int cx = std::min(mmi.maxSize.x, mmi.maxTrackSize.x);
                int cy = std::min(mmi.maxSize.y, mmi.maxTrackSize.y);
                r = {work.left + mmi.maxPosition.x, work.top + mmi.maxPosition.y, 0, 0};
                r.right = r.left + cx;
                r.bottom = r.top + cy;
            }
            s.backend->StateChanged(*w);
            Rect oldRect = w->rect;
            ApplyPlacement(window, r, SWP_NOZORDER | SWP_NOACTIVATE);
            if ((w = Find(window)) && oldRect == w->rect) {
                // The record may hold a place the display reported for an
                // older request (its answer came after this one was made):
                // the window is asked to the rectangle all the same.
                s.backend->Placed(*w);
                SendMessage(window, WM_SIZE, SizeKind(*w),
                            MakeLParam(w->rect.Width(), w->rect.Height()));
            }
        }
        if (!(w = Find(window))) return wasVisible;
        if (!w->shownOnce) {
            w->shownOnce = true;
            SendPosChanged(window, SWP_SHOWWINDOW | SWP_NOZORDER);
        }
        if (activate && (w = Find(window))) {
            BringWindowToTop(window);
            // Activated, the window gives the keyboard back to the child
            // that had it when it was left, as the window system's own
            // activation does.
            SetActiveWindow(window);
        }
    }
    return wasVisible;
}

bool IsWindowVisible(HWindow window) {
    WindowRec* w = Find(window);
    while (w) {
        if (!w->visible) return false;
        if (!w->parent) return true;
        w = Find(w->parent);
    }
    return false;
}

bool IsIconic(HWindow window) {
    WindowRec* w = Find(window);
    return w && w->state == ShowState::Minimized;
}

bool IsZoomed(HWindow window) {
    WindowRec* w = Find(window);
    return w && w->state == ShowState::Maximized;
}

bool EnableWindow(HWindow window, bool enable) {
    WindowRec* w = Find(window);
    if (!w) return false;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == wasDisabled) {
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
        }
        if (!enable) {
            State& s = S();
            if (s.capture == window) ReleaseCapture();
            if (s.focus == window) SetFocus(nullptr);
        }
        SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWindow window) {
    WindowRec* w = Find(window);
    return w && !(w->style & WS_DISABLED);
}

bool SetWindowPos(HWindow window, HWindow insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (!(flags & SWP_NOZORDER) && IsTopLevel(*w)) {
        if (insertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
        } else if (insertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
        }
        if (insertAfter == HWND_BOTTOM) {
            std::erase(S().zOrder, window);
            S().zOrder.insert(S().zOrder.begin(), window);
        } else {
            BringWindowToTop(window);
        }
    }
    ApplyPlacement(window, Rect{x, y, x + cx, y + cy}, flags);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return Find(window) != nullptr;
}

bool MoveWindow(HWindow window, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool GetWindowRect(HWindow window, Rect* rect) {
    WindowRec* w = Find(window);
    if (!w || !rect) return false;
    *rect = ScreenRectOf(*w);
    return true;
}

bool GetClientRect(HWindow window, Rect* rect) {
    WindowRec* w = Find(window);
    if (!w || !rect) return false;
    *rect = {0, 0, w->rect.Width(), w->rect.Height()};
    return true;
}

bool ClientToScreen(HWindow window, Point* point) {
    WindowRec* w = Find(window);
    if (!w || !point) return false;
    Rect r = ScreenRectOf(*w);
    point->x += r.left;
    point->y += r.top;
    return true;
}

bool ScreenToClient(HWindow window, Point* point) {
    WindowRec* w = Find(window);
    if (!w || !point) return false;
    Rect r = ScreenRectOf(*w);
    point->x -= r.left;
    point->y -= r.top;
    return true;
}

bool GetNormalRect(HWindow window, Rect* rect) {
    WindowRec* w = Find(window);
    if (!w || !rect) return false;
    *rect = w->state == ShowState::Normal ? w->rect : w->normalRect;
    return true;
}

bool BringWindowToTop(HWindow window) {
    WindowRec* w = Find(window);
    if (!w) return false;
    HWindow top = GetAncestorTopLevel(window);
    auto& z = S().zOrder;
    std::erase(z, top);
    z.push_back(top);
    // Owned windows stay above their owner.
    std::vector<HWindow> owned;
    for (HWindow h : z) {
        if (WindowRec* o = Find(h); o && o->owner == top) owned.push_back(h);
    }
    for (HWindow h : owned) {
        std::erase(z, h);
        z.push_back(h);
    }
    if (WindowRec* t = Find(top)) S().backend->Raise(*t);
    return true;
}

void detail::NotifyIconic(HWindow window, bool iconic) {
    WindowRec* w = Find(window);
    if (!w || !IsTopLevel(*w)) return;
    if (!iconic) {
        if (w->state == ShowState::Minimized) ShowWindow(window, SW_RESTORE);
        return;
    }
    if (w->state == ShowState::Minimized) return;
    if (w->state == ShowState::Normal) w->normalRect = w->rect;
    w->state = ShowState::Minimized;
    SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

void detail::NotifyPlaced(HWindow window, const Rect& screenRect) {
    WindowRec* w = Find(window);
    if (!w || !IsTopLevel(*w) || w->rect == screenRect) return;
    Rect old = w->rect;
    w->rect = screenRect;
    if (w->state == ShowState::Normal) w->normalRect = screenRect;
    std::uint32_t flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (old.left == screenRect.left && old.top == screenRect.top) flags |= SWP_NOMOVE;
    if (old.Width() == screenRect.Width() && old.Height() == screenRect.Height()) {
        flags |= SWP_NOSIZE;
    } else {
        ResizeSurface(*w);
        w->update.Union(Region(Rect{0, 0, screenRect.Width(), screenRect.Height()}));
    }
    SendPosChanged(window, flags);
}

Rect GetWorkArea(HWindow window) {
    if (!S().backend) return {0, 0, 1920, 1080};
    WindowRec* w = Find(window);
    if (!w) return S().backend->WorkArea();
    Rect r = ScreenRectOf(*w);
    return S().backend->WorkAreaAt({r.left + r.Width() / 2, r.top + r.Height() / 2});
}
Rect GetScreenRect() {
    return S().backend ? S().backend->Screen() : Rect{0, 0, 1920, 1080};
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return GetScreenRect().Width();
        case SM_CYSCREEN:
            return GetScreenRect().Height();
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        default:
            return 0;
    }
}

}  // namespace Korvane::platform
