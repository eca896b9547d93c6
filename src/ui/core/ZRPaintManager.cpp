#include "ui/core/ZRPaintManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gui/Window.h"
#include "ui/images/ZRImageDraw.h"

namespace Korvane {

using namespace platform;

namespace {

std::vector<ZRPaintManager*>& Managers() {
    static std::vector<ZRPaintManager*> managers;
    return managers;
}

ZRControl* FindPointProc(ZRControl* c, void* data) {
    const ZRPoint* pt = static_cast<const ZRPoint*>(data);
    return c->GetPos().Contains(*pt) ? c : nullptr;
}

struct WindowSearch {
    HWindow window;
};

ZRControl* FindWindowProc(ZRControl* c, void* data) {
    const HWindow w = static_cast<WindowSearch*>(data)->window;
    const HWindow native = c->GetNativeWindow();
    if (!native) return nullptr;
    return (native == w || IsChild(native, w)) ? c : nullptr;
}

// Collects every control a search offers, in search order.
struct Collector {
    std::vector<ZRControl*> found;
    bool (*accept)(ZRControl*) = nullptr;
};

ZRControl* CollectProc(ZRControl* c, void* data) {
    auto* col = static_cast<Collector*>(data);
    if (!col->accept || col->accept(c)) col->found.push_back(c);
    return nullptr;  // keep searching
}

bool IsTabStop(ZRControl* c) {
    return c->HasFlag(UIFLAG_TABSTOP);
}

}  // namespace

std::uint16_t GetModifierKeyState() {
    std::uint16_t s = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000) s |= UIKEY_CONTROL;
    if (GetKeyState(VK_RBUTTON) & 0x8000) s |= UIKEY_RBUTTON;
    if (GetKeyState(VK_LBUTTON) & 0x8000) s |= UIKEY_LBUTTON;
    if (GetKeyState(VK_SHIFT) & 0x8000) s |= UIKEY_SHIFT;
    if (GetKeyState(VK_MENU) & 0x8000) s |= UIKEY_ALT;
    return s;
}

ZRPaintManager::ZRPaintManager() : animation_(this) {}

ZRPaintManager::~ZRPaintManager() {
    auto& all = Managers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    defaultFont_ = defaultLinkFont_ = defaultBoldFont_ = nullptr;
    fonts_.clear();
    KillAllTimers();
    animation_.StopAll();
    // Controls still reach this manager while they are destroyed.
    std::vector<ZRControl*> pending;
    pending.swap(delayedCleanup_);
    for (ZRControl* c : pending) delete c;
    ZRControl* root = root_;
    root_ = nullptr;
    delete root;
    optionGroups_.clear();
    offscreen_.reset();
    if (toolTipWindow_ && IsWindow(toolTipWindow_)) DestroyWindow(toolTipWindow_);
    toolTipWindow_ = shownToolTip_ = nullptr;
    namedControls_.clear();
    idControls_.clear();
    listeners_.clear();
    messageFilters_.clear();
    preMessageFilters_.clear();
}

void ZRPaintManager::Init(HWindow window) {
    window_ = window;
    if (!registered_) {
        AddPaintManager(this);
        registered_ = true;
    }
}

void ZRPaintManager::AddPaintManager(ZRPaintManager* manager) {
    auto& all = Managers();
    if (std::find(all.begin(), all.end(), manager) == all.end()) all.push_back(manager);
}

int ZRPaintManager::GetPaintManagerCount() {
    return static_cast<int>(Managers().size());
}

ZREventMsg ZRPaintManager::MakeEvent(int code, ZRControl* other, ZRPoint pt, std::uint16_t keyState,
                                     WParam wParam, LParam lParam) const {
    ZREventMsg e;
    e.code = code;
    e.other = other;
    e.timestamp = GetTickCount();
    e.x = pt.x;
    e.y = pt.y;
    e.keyState = keyState;
    e.wParam = wParam;
    e.lParam = lParam;
    return e;
}

void ZRPaintManager::RegisterTree(ZRControl* control) {
    Collector col;
    control->FindControl(CollectProc, &col, UIFIND_ALL);
    for (ZRControl* c : col.found) {
        const std::wstring name = c->GetName();
        if (!name.empty()) namedControls_.emplace(name, c);
        if (c->GetId() != 0) idControls_.emplace(c->GetId(), c);
    }
}

bool ZRPaintManager::AttachDialog(ZRControl* root) {
    if (focusControl_) {
        ZREventMsg e = MakeEvent(UIEVENT_KILLFOCUS, nullptr, lastMousePoint_);
        ZRControl* old = focusControl_;
        focusControl_ = nullptr;
        old->HandleEvent(e);
    }
    HideToolTip();
    keyControl_ = hoverControl_ = pushedControl_ = rightControl_ = focusBeforeLeaving_ = nullptr;
    hoverDelayControl_ = pressedNoTip_ = nullptr;
    if (root_) delayedCleanup_.push_back(root_);
    root_ = root;
    sizeChanged_ = firstPaint_ = focusNeeded_ = true;
    if (root_) {
        root_->SetManager(this);
        RegisterTree(root_);
    }
    return true;
}

bool ZRPaintManager::InitControls(ZRControl* control, ZRControl*) {
    if (!control) return false;
    control->SetManager(this);
    RegisterTree(control);
    return true;
}

void ZRPaintManager::ReapControl(ZRControl* control) {
    if (!control) return;
    KillTimer(control, UITIMER_ALL);
    for (int kind = 0x2000; kind <= 0x2006; ++kind) animation_.Stop(control, kind);
    if (keyControl_ == control) keyControl_ = nullptr;
    // The tip of a removed control would stay until the pointer left the
    // window: the hover that would take it down has nothing to leave.
    if (toolTipControl_ == control || hoverControl_ == control) HideToolTip();
    if (pressedNoTip_ == control) pressedNoTip_ = nullptr;
    if (hoverControl_ == control) hoverControl_ = nullptr;
    if (hoverDelayControl_ == control) hoverDelayControl_ = nullptr;
    if (pushedControl_ == control) pushedControl_ = nullptr;
    if (rightControl_ == control) rightControl_ = nullptr;
    if (focusControl_ == control) focusControl_ = nullptr;
    if (focusBeforeLeaving_ == control) focusBeforeLeaving_ = nullptr;
    auto n = namedControls_.find(control->GetName());
    if (n != namedControls_.end() && n->second == control) namedControls_.erase(n);
    auto i = idControls_.find(control->GetId());
    if (i != idControls_.end() && i->second == control) idControls_.erase(i);
    for (auto& [group, members] : optionGroups_) {
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
}

ZRControl* ZRPaintManager::FindControlById(int id) const {
    if (!root_) return nullptr;
    auto it = idControls_.find(id);
    return it == idControls_.end() ? nullptr : it->second;
}

ZRControl* ZRPaintManager::FindControlByName(const std::wstring& name) const {
    auto it = namedControls_.find(name);
    return it == namedControls_.end() ? nullptr : it->second;
}

ZRControl* ZRPaintManager::FindControlAt(int x, int y) const {
    if (!root_) return nullptr;
    ZRPoint pt{x, y};
    return root_->FindControl(FindPointProc, &pt,
                              UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

ZRControl* ZRPaintManager::FindControlByWindow(HWindow window) const {
    if (!root_ || !window) return nullptr;
    WindowSearch s{window};
    return root_->FindControl(FindWindowProc, &s, UIFIND_VISIBLE | UIFIND_TOP_FIRST);
}

void ZRPaintManager::Invalidate() {
    if (!window_) return;
    if (layered_) {
        PaintLayeredWindow(layeredAlpha_);
    } else {
        InvalidateRect(window_, nullptr, false);
    }
}

void ZRPaintManager::Invalidate(const ZRRect& rect) {
    if (!window_) return;
    InvalidateRect(window_, &rect, false);
}

void ZRPaintManager::LayoutPending() {
    if (!updateNeeded_) return;
    updateNeeded_ = false;
    if (!root_) return;
    struct Pending {
        static ZRControl* Proc(ZRControl* c, void*) { return c->IsUpdateNeeded() ? c : nullptr; }
    };
    // A container's SetPos lays out and clears its children, so each round
    // finds the next control still marked.
    for (int guard = 0; guard < 100000; ++guard) {
        ZRControl* c = root_->FindControl(Pending::Proc, nullptr, UIFIND_VISIBLE | UIFIND_ME_FIRST);
        if (!c) break;
        c->SetPos(c->GetPos());
    }
}

void ZRPaintManager::PaintNormal() {
    Rect update;
    if (!GetUpdateRect(window_, &update)) return;
    Rect client;
    GetClientRect(window_, &client);
    if (sizeChanged_) {
        sizeChanged_ = false;
        if (root_) root_->SetPos(client);
        offscreen_.reset();
    }
    if (focusNeeded_) SetNextTabControl(true);
    if (firstPaint_) {
        firstPaint_ = false;
        if (root_) SendNotifyEvent(root_, UINOTIFY_WINDOWINIT, 0, 0);
    }
    LayoutPending();
    if (!offscreen_ || offscreen_->Width() != client.Width() ||
        offscreen_->Height() != client.Height()) {
        offscreen_ = Bitmap::Create(client.Width(), client.Height());
    }
    PaintStruct ps;
    if (!BeginPaint(window_, &ps)) return;
    if (offscreen_ && root_ && ps.dc) {
        DeviceContext dc(*offscreen_);
        dc.IntersectClipRect(ps.paint);
        // Controls blend onto what lies below them; start from transparent.
        dc.ClearRect(ps.paint, 0);
        root_->DoPaint(dc, ps.paint);
        ps.dc->BitBlt(ps.paint.left, ps.paint.top, ps.paint.Width(), ps.paint.Height(), *offscreen_,
                      ps.paint.left, ps.paint.top);
        if (showUpdateRects_) ps.dc->FrameRect(ps.paint, 1, 0xFFDC0000u);
    }
    EndPaint(window_, &ps);
}

bool ZRPaintManager::PaintLayeredWindow(int alpha) {
    if (!window_) return false;
    // A control that invalidates itself while the tree paints asks for one
    // more pass instead of painting inside this one.
    if (layeredPainting_) {
        layeredRepaint_ = true;
        return true;
    }
    layeredPainting_ = true;
    bool result = PaintLayeredOnce(alpha);
    for (int pass = 0; layeredRepaint_ && pass < 2; ++pass) {
        layeredRepaint_ = false;
        result = PaintLayeredOnce(alpha);
    }
    layeredRepaint_ = false;
    layeredPainting_ = false;
    return result;
}

bool ZRPaintManager::PaintLayeredOnce(int alpha) {
    Rect client;
    GetClientRect(window_, &client);
    if (sizeChanged_) {
        sizeChanged_ = false;
        if (root_) root_->SetPos(client);
    }
    offscreen_.reset();
    if (focusNeeded_) {
        focusNeeded_ = false;
        Collector col;
        col.accept = IsTabStop;
        if (root_) {
            root_->FindControl(CollectProc, &col,
                               UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
        }
        if (!col.found.empty()) SetFocus(col.found.front(), false);
    }
    if (firstPaint_) {
        firstPaint_ = false;
        if (root_) SendNotifyEvent(root_, UINOTIFY_WINDOWINIT, 0, 0);
    }
    LayoutPending();
    if (client.IsEmpty()) return false;
    auto bitmap = Bitmap::Create(client.Width(), client.Height());
    if (!bitmap) return false;
    if (alpha < 0 || alpha > 100) alpha = 100;
    const auto constant = static_cast<std::uint8_t>(alpha * 255 / 100);
    if (!(GetWindowExStyle(window_) & WS_EX_LAYERED)) {
        SetWindowExStyle(window_, GetWindowExStyle(window_) | WS_EX_LAYERED);
    }
    {
        DeviceContext dc(*bitmap);
        if (root_) root_->DoPaint(dc, client);
    }
    const Size size{client.Width(), client.Height()};
    // Validate so that the window system does not ask for WM_PAINT again.
    ValidateRect(window_, nullptr);
    return UpdateLayeredWindow(window_, nullptr, &size, *bitmap, Point{0, 0}, constant);
}

void ZRPaintManager::SetFocus(ZRControl* control, bool focusWindow) {
    if (window_ && platform::GetFocus() != window_ && control != focusControl_ && focusWindow &&
        allowFocus_) {
        platform::SetFocus(window_);
    }
    if (control == focusControl_) return;
    if (focusControl_) {
        ZREventMsg e = MakeEvent(UIEVENT_KILLFOCUS, control, lastMousePoint_);
        ZRControl* old = focusControl_;
        focusControl_ = nullptr;
        old->HandleEvent(e);
    }
    if (!control) return;
    focusBeforeLeaving_ = nullptr;
    if (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
    focusControl_ = control;
    ZREventMsg e = MakeEvent(UIEVENT_SETFOCUS, control, lastMousePoint_);
    control->HandleEvent(e);
}

bool ZRPaintManager::SetNextTabControl(bool forward) {
    focusNeeded_ = false;
    if (sizeChanged_ && forward) {
        focusNeeded_ = true;
        if (window_) InvalidateRect(window_, nullptr, false);
        return true;
    }
    if (!root_) return true;
    // Every visible, enabled control in search order (containers before
    // their children); the focus need not be a tab stop itself.
    Collector all;
    root_->FindControl(CollectProc, &all, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    const auto& order = all.found;
    auto at = focusControl_ ? std::find(order.begin(), order.end(), focusControl_) : order.end();
    ZRControl* next = nullptr;
    ZRControl* first = nullptr;
    ZRControl* last = nullptr;
    for (ZRControl* c : order) {
        if (!IsTabStop(c)) continue;
        if (!first) first = c;
        last = c;
    }
    if (!first) return true;
    if (forward || !focusControl_) {
        if (at != order.end()) {
            for (auto it = at + 1; it != order.end() && !next; ++it) {
                if (IsTabStop(*it)) next = *it;
            }
        }
        if (!next) next = first;
    } else {
        if (at != order.end()) {
            for (auto it = at; it != order.begin() && !next;) {
                --it;
                if (IsTabStop(*it)) next = *it;
            }
        }
        if (!next) next = last;
    }
    SetFocus(next, false);
    return true;
}

void ZRPaintManager::MoveTabFocus(bool forward) {
    SetNextTabControl(forward);
    if (focusNeeded_) return;  // the first paint chooses
    ZRControl* now = focusControl_;
    // A child window of ours (an edit box, a web view) that has the keyboard
    // would keep it while the focus moved on without it.
    HWindow keyboard = platform::GetFocus();
    while (keyboard && keyboard != window_ && (GetWindowStyle(keyboard) & WS_CHILD)) {
        keyboard = GetParent(keyboard);
    }
    if (allowFocus_ && window_ && keyboard == window_ && platform::GetFocus() != window_) {
        const bool outer = std::exchange(movingTabFocus_, true);
        platform::SetFocus(window_);
        movingTabFocus_ = outer;
    }
    if (now && now == focusControl_) {
        if (auto* target = dynamic_cast<ITabKeyTarget*>(now)) target->TabbedInto(forward);
    }
}

void ZRPaintManager::SetCapture() {
    if (window_) platform::SetCapture(window_);
    mouseCaptured_ = true;
}

void ZRPaintManager::ReleaseCapture() {
    platform::ReleaseCapture();
    mouseCaptured_ = false;
}

void ZRPaintManager::ApplyWindowShape() {
    Rect client;
    GetClientRect(window_, &client);
    if (!roundCornerImage_.empty()) {
        auto region = CreateRegionFromImage(roundCornerImage_, client.Width(), client.Height());
        if (region) SetWindowRegion(window_, &*region, true);
        return;
    }
    const int r = std::max(roundCorner_.cx, roundCorner_.cy);
    if (r != 0) {
        Region region = MakeRoundRegion(client, roundCorner_.cx, roundCorner_.cy);
        SetWindowRegion(window_, &region, true);
        roundRegionSet_ = true;
    } else if (roundRegionSet_) {
        SetWindowRegion(window_, nullptr, true);
        roundRegionSet_ = false;
    }
}

bool ZRPaintManager::HitTest(LParam lParam, LResult& result) {
    Point pt = PointFromLParam(lParam);
    ScreenToClient(window_, &pt);
    Rect c;
    GetClientRect(window_, &c);
    const int x = pt.x, y = pt.y;
    const Rect& sb = sizeBox_;
    if (!IsZoomed(window_) && !(sb.left == 0 && sb.top == 0 && sb.right == 0 && sb.bottom == 0)) {
        const int k = sizeBoxCorner_;
        int code = 0;
        if (y < c.top + sb.top) {
            code = x < c.left + sb.left + k ? HTTOPLEFT
                                            : (x > c.right - sb.right - k ? HTTOPRIGHT : HTTOP);
        } else if (y > c.bottom - sb.bottom) {
            code = x < c.left + sb.left + k
                       ? HTBOTTOMLEFT
                       : (x > c.right - sb.right - k ? HTBOTTOMRIGHT : HTBOTTOM);
        } else if (x < c.left + sb.left) {
            code = y < c.top + sb.top + k ? HTTOPLEFT
                                          : (y > c.bottom - sb.bottom - k ? HTBOTTOMLEFT : HTLEFT);
        } else if (x > c.right - sb.right) {
            code = y < c.top + sb.top + k
                       ? HTTOPRIGHT
                       : (y > c.bottom - sb.bottom - k ? HTBOTTOMRIGHT : HTRIGHT);
        }
        if (code) {
            result = code;
            return true;
        }
    }
    if (x >= c.left + captionRect_.left && x < c.right - captionRect_.right &&
        y >= captionRect_.top && y < captionRect_.bottom) {
        ZRControl* control = FindControlAt(x, y);
        if (control && control->IsCaption()) {
            result = HTCAPTION;
            return true;
        }
    }
    return false;
}

void ZRPaintManager::OnMouseMove(ZRPoint pt) {
    lastMousePoint_ = pt;
    ZRControl* found = FindControlAt(pt.x, pt.y);
    if (found && found->GetManager() != this) return;
    if (hoverControl_ && hoverControl_ != found) {
        ZREventMsg e = MakeEvent(UIEVENT_MOUSELEAVE, found, pt);
        ZRControl* old = hoverControl_;
        HideToolTip();
        pressedNoTip_ = nullptr;
        hoverControl_ = nullptr;
        mouseTracking_ = false;
        old->HandleEvent(e);
    }
    if (found && found == hoverControl_) {
        if (found->HasBeenHover()) mouseTracking_ = false;
    } else if (found && !(pushedControl_ && pushedControl_->IsCapture()) &&
               !(rightControl_ && rightControl_->IsCapture())) {
        hoverControl_ = found;
        ZREventMsg e = MakeEvent(UIEVENT_MOUSEENTER, nullptr, pt);
        found->HandleEvent(e);
    }
    ZREventMsg move = MakeEvent(UIEVENT_MOUSEMOVE, nullptr, pt);
    if (pushedControl_) {
        ZREventMsg e = move;
        pushedControl_->HandleEvent(e);
    }
    if (rightControl_) {
        ZREventMsg e = move;
        rightControl_->HandleEvent(e);
    }
    if (!pushedControl_ && !rightControl_ && found) found->HandleEvent(move);
    if (!mouseTracking_ && window_) {
        TrackMouseEventInfo info;
        info.window = window_;
        info.flags = TME_LEAVE;
        if (found && found->GetToolTipDelayTime() > 0) {
            info.flags |= TME_HOVER;
            info.hoverTimeMs = static_cast<std::uint32_t>(found->GetToolTipDelayTime());
            hoverDelayControl_ = found;
        }
        TrackMouseEvent(info);
        mouseTracking_ = true;
    }
}

bool ZRPaintManager::OnMouseHover(ZRPoint pt) {
    ZRControl* control = FindControlAt(pt.x, pt.y);
    if (!control || control != hoverDelayControl_) return false;
    if (hoverControl_) {
        ZREventMsg e = MakeEvent(UIEVENT_MOUSEHOVER, control, pt);
        hoverControl_->HandleEvent(e);
    }
    // The hover event may have destroyed or hidden the control.
    if (hoverDelayControl_ != control) return true;
    if (control == pressedNoTip_) return true;
    if (!control->GetToolTip().empty() && !control->IsCustomToolTip()) {
        toolInfo_ = ToolInfo{};
        toolInfo_.size = 44;
        toolInfo_.flags = TTF_IDISHWND;
        toolInfo_.window = window_;
        toolInfo_.id = reinterpret_cast<std::uintptr_t>(window_);
        toolInfo_.instance = nullptr;
        toolInfo_.text = control->GetToolTip();
        toolInfo_.rect = control->GetPos();
        if (!toolTipWindow_) {
            toolTipWindow_ = CreateWindowEx(
                0, kTooltipClassName, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr);
            if (toolTipWindow_) {
                SendMessage(toolTipWindow_, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&toolInfo_));
                SendMessage(toolTipWindow_, TTM_SETMAXTIPWIDTH, 0, 300);
            }
        }
        if (toolTipWindow_) {
            SendMessage(toolTipWindow_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LParam>(&toolInfo_));
            SendMessage(toolTipWindow_, TTM_TRACKACTIVATE, 1, reinterpret_cast<LParam>(&toolInfo_));
            shownToolTip_ = toolTipWindow_;
            toolTipControl_ = control;
        }
    }
    return true;
}

ZRControl* ZRPaintManager::PressedControlAt(ZRPoint pt) {
    // A click acts on the control: its tip would stay over what the click
    // opens, and a hover still pending would bring it back afterwards.
    HideToolTip();
    ZRControl* c = FindControlAt(pt.x, pt.y);
    c = c && c->GetManager() == this ? c : nullptr;
    // A window whose layout says "focus"="false" (a pop-up) leaves the focus
    // where it is when clicked; so does a control that takes no focus
    // ("notfocus") while the keyboard is in the window (an open edit box
    // keeps it, and its caret, through the menu or dialog the click opens).
    const HWindow keyboard = platform::GetFocus();
    const bool keyboardHere = keyboard == window_ || platform::IsChild(window_, keyboard);
    const bool keepsFocus = c && !c->HasFlag(UIFLAG_FOCUSABLE) && keyboardHere;
    if (allowFocus_ && !keepsFocus) platform::SetFocus(window_);
    lastMousePoint_ = pt;
    pressedNoTip_ = c;
    return c;
}

void ZRPaintManager::HideToolTip() {
    toolTipControl_ = nullptr;
    if (!shownToolTip_) return;
    const HWindow tip = std::exchange(shownToolTip_, nullptr);
    if (IsWindow(tip)) SendMessage(tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LParam>(&toolInfo_));
}

bool ZRPaintManager::PreMessageHandler(std::uint32_t message, WParam wParam) {
    if (message == WM_KEYDOWN && LoWord(wParam) == VK_TAB) {
        ZRControl* f = focusControl_;
        if (f && f->IsVisible() && f->IsEnabled()) {
            const auto* target = dynamic_cast<const ITabKeyTarget*>(f);
            if (target && target->WantsTab()) return false;
        }
        MoveTabFocus((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
    }
    if (message == WM_SYSKEYDOWN && focusControl_) {
        ZREventMsg e =
            MakeEvent(UIEVENT_SYSKEY, nullptr, lastMousePoint_, GetModifierKeyState(), wParam, 0);
        e.character = static_cast<wchar_t>(LoWord(wParam));
        focusControl_->HandleEvent(e);
    }
    return false;
}

ZRFontInfo* ZRPaintManager::AddFont(const std::wstring& face, const std::wstring& key, int size,
                                    bool bold, bool underline, bool italic) {
    FontDesc desc = GetDefaultGuiFontDesc();
    desc.face = face;
    desc.height = size;
    desc.bold = bold;
    desc.weight = bold ? 700 : 0;
    desc.underline = underline;
    desc.italic = italic;
    auto font = Font::Create(desc);
    if (!font) return nullptr;
    auto info = std::make_unique<ZRFontInfo>();
    info->font = font;
    info->face = face;
    info->size = size;
    info->bold = bold;
    info->underline = underline;
    info->italic = italic;
    info->metrics = font->Metrics();
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        // The key keeps its first font; the new one is not stored. Keep it
        // alive with the manager so the caller's pointer stays valid.
        ZRFontInfo* raw = info.get();
        fonts_.emplace(L"\x01unstored" + std::to_wstring(fonts_.size()), std::move(info));
        return raw;
    }
    ZRFontInfo* raw = info.get();
    fonts_.emplace(key, std::move(info));
    return raw;
}

ZRFontInfo* ZRPaintManager::GetFont(const std::wstring& key) {
    if (!key.empty()) {
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second.get();
    }
    return GetDefaultFont();
}

ZRFontInfo* ZRPaintManager::GetDefaultFont() {
    if (defaultFont_) return defaultFont_;
    auto it = fonts_.find(L"default");
    if (it != fonts_.end()) {
        defaultFont_ = it->second.get();
        return defaultFont_;
    }
    const FontDesc d = GetDefaultGuiFontDesc();
    defaultFont_ =
        AddFont(d.face, L"default", d.height, d.bold || d.weight >= 700, d.underline, d.italic);
    return defaultFont_;
}

FontPtr ZRPaintManager::GetFontByName(const std::wstring& name) {
    ZRFontInfo* f = GetFont(name);
    if (f && f->font) return f->font;
    return Font::Create(GetDefaultGuiFontDesc());
}

void ZRPaintManager::AddDefaultAttributeList(const std::wstring& name, const std::wstring& list) {
    defaultAttributes_[name] = list;
}

std::wstring ZRPaintManager::GetDefaultAttributeList(const std::wstring& name) const {
    auto it = defaultAttributes_.find(name);
    return it == defaultAttributes_.end() ? std::wstring() : it->second;
}

void ZRPaintManager::RemoveDefaultAttributeList(const std::wstring& name) {
    defaultAttributes_.erase(name);
}

bool ZRPaintManager::AddOptionGroup(int group, ZRControl* control) {
    auto& members = optionGroups_[group];
    if (std::find(members.begin(), members.end(), control) != members.end()) return false;
    members.push_back(control);
    return true;
}

const std::vector<ZRControl*>* ZRPaintManager::GetOptionGroup(int group) const {
    auto it = optionGroups_.find(group);
    return it == optionGroups_.end() ? nullptr : &it->second;
}

void ZRPaintManager::RemoveOptionGroup(int group, ZRControl* control) {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return;
    auto& m = it->second;
    m.erase(std::remove(m.begin(), m.end(), control), m.end());
}

ZRControl* ZRPaintManager::GetSelectedOption(int group) const {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return nullptr;
    for (ZRControl* c : it->second) {
        if (c->GetState() & UISTATE_SELECTED) return c;
    }
    return nullptr;
}

void ZRPaintManager::SendNotify(ZRNotifyMsg& msg) {
    msg.timestamp = GetTickCount();
    msg.mouseX = lastMousePoint_.x;
    msg.mouseY = lastMousePoint_.y;
    // The count is read again before each call: a listener added during the
    // delivery gets this notification too.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->Notify(msg);
}

void ZRPaintManager::SendNotifyEvent(ZRControl* sender, int type, WParam wParam, LParam lParam) {
    ZRNotifyMsg msg;
    msg.type = type;
    msg.sender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg);
}

bool ZRPaintManager::AddNotifier(INotify* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return false;
    listeners_.push_back(listener);
    if (root_) root_->Init();
    return true;
}

bool ZRPaintManager::AddMessageFilter(IMessageFilterUI* filter) {
    if (std::find(messageFilters_.begin(), messageFilters_.end(), filter) !=
        messageFilters_.end()) {
        return false;
    }
    messageFilters_.push_back(filter);
    return true;
}

bool ZRPaintManager::RemoveMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(messageFilters_.begin(), messageFilters_.end(), filter);
    if (it == messageFilters_.end()) return false;
    messageFilters_.erase(it);
    return true;
}

bool ZRPaintManager::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (std::find(preMessageFilters_.begin(), preMessageFilters_.end(), filter) !=
        preMessageFilters_.end()) {
        return false;
    }
    preMessageFilters_.push_back(filter);
    return true;
}

bool ZRPaintManager::RemovePreMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(preMessageFilters_.begin(), preMessageFilters_.end(), filter);
    if (it == preMessageFilters_.end()) return false;
    preMessageFilters_.erase(it);
    return true;
}

bool ZRPaintManager::TimerIdInUse(int id) const {
    for (const TimerInfo& t : timers_) {
        if (t.nativeId == id) return true;
    }
    return std::find(allocatedTimers_.begin(), allocatedTimers_.end(), id) !=
           allocatedTimers_.end();
}

int ZRPaintManager::NextTimerId() {
    // Ids run from 0 to 254 in rotation; an id still held by a running timer
    // is skipped, so a wrap never re-arms or steals a live timer.
    for (int tries = 0; tries < 255; ++tries) {
        lastTimerId_ = (lastTimerId_ + 1) % 255;
        if (!TimerIdInUse(lastTimerId_)) return lastTimerId_;
    }
    return -1;
}

bool ZRPaintManager::SetTimer(ZRControl* control, int userId, std::uint32_t elapse) {
    for (const TimerInfo& t : timers_) {
        if (t.control == control && t.userId == userId && t.window == window_) {
            return platform::SetTimer(window_, static_cast<std::uintptr_t>(t.nativeId), elapse);
        }
    }
    if (!window_) return false;
    const int id = NextTimerId();
    if (id < 0) return false;
    if (!platform::SetTimer(window_, static_cast<std::uintptr_t>(id), elapse)) return false;
    timers_.push_back({control, userId, window_, id, elapse});
    return true;
}

bool ZRPaintManager::KillTimer(ZRControl* control, int userId) {
    bool removed = false;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->control == control && it->window == window_ &&
            (userId == UITIMER_ALL || it->userId == userId)) {
            if (it->window && IsWindow(it->window)) {
                platform::KillTimer(it->window, static_cast<std::uintptr_t>(it->nativeId));
            }
            it = timers_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void ZRPaintManager::KillAllTimers() {
    for (const TimerInfo& t : timers_) {
        if (t.window && IsWindow(t.window)) {
            platform::KillTimer(t.window, static_cast<std::uintptr_t>(t.nativeId));
        }
    }
    timers_.clear();
}

int ZRPaintManager::AllocTimer(std::uint32_t elapse) {
    if (!window_) return -1;
    const int id = NextTimerId();
    if (id < 0) return -1;
    if (!platform::SetTimer(window_, static_cast<std::uintptr_t>(id), elapse)) return -1;
    allocatedTimers_.push_back(id);
    return id;
}

void ZRPaintManager::FreeTimer(int nativeId) {
    auto it = std::find(allocatedTimers_.begin(), allocatedTimers_.end(), nativeId);
    if (it == allocatedTimers_.end()) return;
    allocatedTimers_.erase(it);
    if (window_ && IsWindow(window_)) {
        platform::KillTimer(window_, static_cast<std::uintptr_t>(nativeId));
    }
}

void ZRPaintManager::AddDelayedCleanup(ZRControl* control) {
    if (!control) return;
    delayedCleanup_.push_back(control);
    if (window_) PostMessage(window_, WM_UI_DELAYEDCLEANUP, 0, 0);
}

bool ZRPaintManager::TranslateMessage(const Msg& msg) {
    // Walk a copy: a handler may open or close windows.
    const std::vector<ZRPaintManager*> managers = Managers();
    for (ZRPaintManager* m : managers) {
        if (std::find(Managers().begin(), Managers().end(), m) == Managers().end()) continue;
        const HWindow w = m->GetPaintWindow();
        if (!w) continue;
        // A focused hosted object sees the message first; its answer does
        // not stop the message. Backspace, Return, Page Up and Page Down
        // reach it only through normal dispatch.
        // Only a focused hosted object of this window can take it: look at
        // that control before searching the tree for the message's window.
        ZRControl* focus = m->focusControl_;
        WindowSearch search{msg.window};
        if (m->root_ && focus && msg.window && focus->GetInterface(UICLASS_ACTIVEX) &&
            FindWindowProc(focus, &search) && msg.window == platform::GetFocus()) {
            ZRControl* host = m->FindControlByWindow(msg.window);
            if (host == focus) {
                const bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
                const auto vk = static_cast<int>(LoWord(msg.wParam));
                const bool leftAlone =
                    key && (vk == VK_BACK || vk == VK_RETURN || vk == VK_PRIOR || vk == VK_NEXT);
                if (!leftAlone) {
                    if (auto* translator = dynamic_cast<IAcceleratorTranslator*>(host)) {
                        translator->TranslateAccelerator(msg);
                    }
                }
            }
        }
        const bool own =
            msg.window == w ||
            (msg.window && (GetWindowStyle(msg.window) & WS_CHILD) && GetParent(msg.window) == w);
        if (own) {
            // Walk a copy: a filter may remove itself.
            const std::vector<IMessageFilterUI*> filters = m->preMessageFilters_;
            for (IMessageFilterUI* filter : filters) {
                bool handled = false;
                filter->MessageHandler(msg.message, msg.wParam, msg.lParam, handled);
                if (handled) return true;
            }
        }
        if (own && m->PreMessageHandler(msg.message, msg.wParam)) return true;
    }
    return false;
}

int ZRPaintManager::MessageLoop() {
    Msg msg;
    while (GetMessage(&msg)) {
        if (!ZRPaintManager::TranslateMessage(msg)) {
            platform::TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace Korvane
