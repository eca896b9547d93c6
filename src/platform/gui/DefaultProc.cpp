// The default window procedure.
#include <algorithm>
#include <utility>

#include "platform/gui/WindowCore.h"

namespace Korvane::platform {
namespace detail {
void StartDrag(HWindow window, int hit, Point screen);
}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Default processing
// ---------------------------------------------------------------------------
namespace {

int CursorForHit(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return IDC_SIZENESW;
        default:
            return IDC_ARROW;
    }
}

bool IsSizingHit(int hit) {
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

}  // namespace

LResult DefWindowProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    WindowRec* w = Find(window);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_ERASEBKGND:
            return 0;
        case WM_PAINT: {
            PaintStruct ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETCURSOR: {
            if (w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return 1;
            int hit = static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(lParam)));
            if (hit == HTCLIENT) {
                HCursor c =
                    w->cls->info.cursor ? w->cls->info.cursor : LoadStandardCursor(IDC_ARROW);
                SetCursor(c);
            } else {
                SetCursor(LoadStandardCursor(CursorForHit(hit)));
            }
            return 1;
        }
        case WM_NCLBUTTONDOWN: {
            int hit = static_cast<int>(wParam);
            Point screen = PointFromLParam(lParam);
            if (hit == HTCAPTION && w->state != ShowState::Maximized) {
                StartDrag(window, hit, screen);
            } else if (IsSizingHit(hit) && w->state != ShowState::Maximized) {
                StartDrag(window, hit, screen);
            }
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
                ShowWindow(window, w->state == ShowState::Maximized ? SW_RESTORE : SW_MAXIMIZE);
            }
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(window, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(window, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(window, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(window, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<const WindowPos*>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & SWP_NOSIZE)) {
                WParam kind = w->state == ShowState::Maximized   ? SIZE_MAXIMIZED
                              : w->state == ShowState::Minimized ? SIZE_MINIMIZED
                                                                 : SIZE_RESTORED;
                SendMessage(window, WM_SIZE, kind, MakeLParam(wp->cx, wp->cy));
            }
            if (!(wp->flags & SWP_NOMOVE) && Find(window)) {
                SendMessage(window, WM_MOVE, 0, MakeLParam(wp->x, wp->y));
            }
            return 0;
        }
        case WM_ACTIVATE:
            if (LoWord(wParam) != WA_INACTIVE && w->state != ShowState::Minimized &&
                !IsChild(window, GetFocus()) && GetFocus() != window) {
                SetFocus(window);
            }
            return 0;
        case WM_NCACTIVATE:
            return 1;
        case WM_MOUSEACTIVATE:
            if (w->parent) {
                LResult r =
                    SendMessage(GetAncestorTopLevel(window), WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // A key meant for a hosted widget reaches it here, after the
            // message loop had its chance to take it.
            if (w->nativeWidget && ((lParam >> 25) & 0xF)) {
                CurrentBackend()->ForwardKey(*w, (lParam >> 25) & 0xF);
            }
            return 0;
        case WM_SETTEXT:
            w->title = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            CurrentBackend()->TitleChanged(*w);
            return 1;
        case WM_GETTEXTLENGTH:
            return static_cast<LResult>(w->title.size());
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<wchar_t*>(lParam);
            if (!buf || wParam == 0) return 0;
            std::size_t n = std::min<std::size_t>(wParam - 1, w->title.size());
            std::copy_n(w->title.data(), n, buf);
            buf[n] = 0;
            return static_cast<LResult>(n);
        }
        case WM_SETICON: {
            HIcon icon = reinterpret_cast<HIcon>(lParam);
            HIcon old = wParam == ICON_BIG ? std::exchange(w->bigIcon, icon)
                                           : std::exchange(w->smallIcon, icon);
            CurrentBackend()->IconChanged(*w);
            return reinterpret_cast<LResult>(old);
        }
        case WM_GETICON:
            return reinterpret_cast<LResult>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
        case WM_CONTEXTMENU:
            if (w->parent) return SendMessage(w->parent, WM_CONTEXTMENU, wParam, lParam);
            return 0;
        case WM_MOUSEWHEEL:
            if (w->parent) return SendMessage(w->parent, WM_MOUSEWHEEL, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            Point p = PointFromLParam(lParam);
            ClientToScreen(window, &p);
            SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WParam>(window),
                        MakeLParam(p.x, p.y));
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace Korvane::platform

namespace Korvane::platform {

bool AttachNativeWidget(HWindow child, void* widget) {
    detail::WindowRec* w = detail::Find(child);
    if (!w || !widget || !(w->style & WS_CHILD) || w->nativeWidget || !detail::CurrentBackend()) {
        return false;
    }
    if (!detail::CurrentBackend()->AttachWidget(*w, widget)) return false;
    w->nativeWidget = widget;
    return true;
}

void* GetNativeWidget(HWindow child) {
    detail::WindowRec* w = detail::Find(child);
    return w ? w->nativeWidget : nullptr;
}

}  // namespace Korvane::platform
