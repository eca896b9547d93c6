// The tooltip window class: a top-most pop-up that shows one tool's text.
#include "platform/gui/Tooltip.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

constexpr int kPadX = 5;
constexpr int kPadY = 3;
constexpr std::uint32_t kBackground = 0xFFFFFFE1u;
constexpr std::uint32_t kBorder = 0xFF767676u;
constexpr std::uint32_t kText = 0xFF000000u;

struct TipState {
    std::map<std::pair<HWindow, std::uintptr_t>, ToolInfo> tools;
    int maxWidth = -1;
    bool active = true;
    std::wstring shown;
    FontPtr font = Font::Create(GetDefaultGuiFontDesc());
};

TipState* StateOf(HWindow h) {
    return reinterpret_cast<TipState*>(GetWindowUserData(h));
}

std::pair<HWindow, std::uintptr_t> KeyOf(const ToolInfo& t) {
    return {t.window, t.id};
}

void Show(HWindow h, TipState& st, const ToolInfo& tool) {
    st.shown = tool.text;
    DeviceContext measure;
    measure.SelectFont(st.font);
    Rect r{0, 0, st.maxWidth > 0 ? st.maxWidth : 10000, 0};
    std::uint32_t fmt =
        DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (st.maxWidth > 0 ? DT_WORDBREAK : 0);
    measure.DrawText(st.shown, r, fmt);
    int w = r.Width() + 2 * kPadX;
    int hgt = r.Height() + 2 * kPadY;
    Point p;
    GetCursorPos(&p);
    Rect work = GetWorkArea(h);
    int x = p.x;
    int y = p.y + 20;
    if (x + w > work.right) x = work.right - w;
    if (y + hgt > work.bottom) y = p.y - hgt - 2;
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    SetWindowPos(h, HWND_TOPMOST, x, y, w, hgt, SWP_NOACTIVATE);
    InvalidateRect(h, nullptr, false);
    ShowWindow(h, SW_SHOWNA);
}

void Hide(HWindow h, TipState& st) {
    st.shown.clear();
    ShowWindow(h, SW_HIDE);
}

LResult TooltipProc(HWindow h, std::uint32_t message, WParam wParam, LParam lParam) {
    TipState* st = StateOf(h);
    auto* tool = reinterpret_cast<const ToolInfo*>(lParam);
    switch (message) {
        case WM_NCCREATE:
            SetWindowUserData(h, reinterpret_cast<std::intptr_t>(new TipState()));
            // The tip never takes the pointer or the focus.
            SetWindowExStyle(h, GetWindowExStyle(h) | WS_EX_TRANSPARENT | WS_EX_TOPMOST |
                                    WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
            return 1;
        case WM_NCDESTROY:
            delete st;
            SetWindowUserData(h, 0);
            return 0;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_PAINT: {
            PaintStruct ps;
            if (BeginPaint(h, &ps) && ps.dc && st) {
                Rect rc;
                GetClientRect(h, &rc);
                ps.dc->ClearRect(rc, kBackground);
                ps.dc->FrameRect(rc, 1, kBorder);
                ps.dc->SelectFont(st->font);
                ps.dc->SetTextColor(kText);
                Rect tr{rc.left + kPadX, rc.top + kPadY, rc.right - kPadX, rc.bottom - kPadY};
                ps.dc->DrawText(
                    st->shown, tr,
                    DT_NOPREFIX | DT_EXPANDTABS | (st->maxWidth > 0 ? DT_WORDBREAK : 0));
            }
            EndPaint(h, &ps);
            return 0;
        }
        case TTM_ADDTOOLW:
            if (!st || !tool) return 0;
            st->tools[KeyOf(*tool)] = *tool;
            return 1;
        case TTM_DELTOOLW:
            if (st && tool) st->tools.erase(KeyOf(*tool));
            return 0;
        case TTM_SETTOOLINFOW:
        case TTM_UPDATETIPTEXTW:
            if (!st || !tool) return 0;
            if (auto it = st->tools.find(KeyOf(*tool)); it != st->tools.end()) {
                if (message == TTM_SETTOOLINFOW) {
                    it->second = *tool;
                } else {
                    it->second.text = tool->text;
                }
                if (!st->shown.empty() && IsWindowVisible(h)) {
                    st->shown = it->second.text;
                    InvalidateRect(h, nullptr, false);
                }
            }
            return 0;
        case TTM_TRACKACTIVATE:
            if (!st || !tool) return 0;
            if (wParam && st->active) {
                auto it = st->tools.find(KeyOf(*tool));
                if (it != st->tools.end() && !it->second.text.empty()) Show(h, *st, it->second);
            } else {
                Hide(h, *st);
            }
            return 0;
        case TTM_SETMAXTIPWIDTH:
            if (!st) return -1;
            return std::exchange(st->maxWidth, static_cast<int>(lParam));
        case TTM_ACTIVATE:
            if (!st) return 0;
            st->active = wParam != 0;
            if (!st->active) Hide(h, *st);
            return 0;
        case TTM_POP:
            if (st) Hide(h, *st);
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterTooltipClass() {
    WindowClassInfo info;
    info.name = kTooltipClassName;
    info.style = CS_SAVEBITS | CS_DROPSHADOW;
    info.proc = TooltipProc;
    bool exists = false;
    return RegisterWindowClass(info, &exists) || exists;
}

std::wstring GetTooltipShownText(HWindow tooltip) {
    if (GetClassName(tooltip) != kTooltipClassName || !IsWindowVisible(tooltip)) return {};
    TipState* st = StateOf(tooltip);
    return st ? st->shown : std::wstring();
}

}  // namespace Korvane::platform
