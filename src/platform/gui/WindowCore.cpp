// Window table, classes, procedures, placement, painting state, focus and
// capture. Input translation and the message queue live in MessageQueue.cpp.
#include "platform/gui/WindowCore.h"

#include <algorithm>
#include <utility>
#include <cstdlib>

#include "platform/gui/Tooltip.h"

namespace Korvane::platform {
namespace detail {

std::unique_ptr<Backend> MakeOffscreenBackend();
std::unique_ptr<Backend> MakeGtkBackend();
void ResetQueue();
void ForgetWindowInQueue(HWindow window);
void ForgetTimers(HWindow window);
void InputWindowGone(HWindow window);

namespace {

struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<WindowRec> rec;
};

struct State {
    std::mutex tableMutex;  // guards slots/free for lookups from other threads
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::map<std::wstring, std::shared_ptr<ClassRec>> classes;  // key: folded name
    std::vector<HWindow> zOrder;                                 // top-level windows, last is topmost
    std::unique_ptr<Backend> backend;
    WindowBackend kind = WindowBackend::Offscreen;
    std::thread::id uiThread;
    bool running = false;
    HWindow capture = nullptr;
    HWindow focus = nullptr;
    HWindow active = nullptr;
    HCursor cursor = nullptr;
};

State& S() {
    static State* s = new State();  // lives for the process; windows may outlive static destruction order
    return *s;
}

std::wstring ClassKey(const std::wstring& name) {
    std::wstring k = name;
    for (auto& c : k) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return k;
}

HWindow MakeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t v = (static_cast<std::uintptr_t>(generation & 0xFFFF) << 16) | (index + 1);
    return reinterpret_cast<HWindow>(v);
}

bool DecodeHandle(HWindow h, std::uint32_t* index, std::uint32_t* generation) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v == 0 || (v & 0xFFFF) == 0) return false;
    *index = static_cast<std::uint32_t>((v & 0xFFFF) - 1);
    *generation = static_cast<std::uint32_t>((v >> 16) & 0xFFFF);
    return true;
}

bool IsTopLevel(const WindowRec& w) { return !(w.style & WS_CHILD); }

Size ClientSize(const WindowRec& w) { return {w.rect.Width(), w.rect.Height()}; }

}  // namespace

WindowRec* Find(HWindow window) {
    std::uint32_t index, gen;
    if (!DecodeHandle(window, &index, &gen)) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.tableMutex);
    if (index >= s.slots.size()) return nullptr;
    Slot& slot = s.slots[index];
    if ((slot.generation & 0xFFFF) != gen || !slot.rec) return nullptr;
    return slot.rec.get();
}

Backend* CurrentBackend() { return S().backend.get(); }
std::uint32_t Now() { return S().backend ? S().backend->Now() : 0; }
HCursor CurrentCursor() { return S().cursor; }

// Screen rectangle of any window.
Rect ScreenRectOf(const WindowRec& w) {
    Rect r = w.rect;
    HWindow p = w.parent;
    while (WindowRec* pr = Find(p)) {
        r.Offset(pr->rect.left, pr->rect.top);
        p = pr->parent;
    }
    return r;
}

const std::vector<HWindow>& ZOrder() { return S().zOrder; }
HWindow& CaptureRef() { return S().capture; }

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
bool InitWindowSystem(WindowBackend backend) {
    State& s = S();
    if (s.running) ShutdownWindowSystem();
    s.backend = backend == WindowBackend::Gtk ? MakeGtkBackend() : MakeOffscreenBackend();
    if (!s.backend || !s.backend->Start()) {
        s.backend.reset();
        return false;
    }
    s.kind = backend;
    s.uiThread = std::this_thread::get_id();
    s.running = true;
    s.cursor = LoadStandardCursor(IDC_ARROW);
    RegisterTooltipClass();
    return true;
}

void ShutdownWindowSystem() {
    State& s = S();
    if (!s.running) return;
    // Destroy top-level windows, topmost first.
    for (;;) {
        HWindow h = nullptr;
        {
            std::lock_guard<std::mutex> lock(s.tableMutex);
            for (auto& slot : s.slots)
                if (slot.rec && !(slot.rec->style & WS_CHILD) && !slot.rec->destroying) {
                    h = slot.rec->handle;
                    break;
                }
        }
        if (!h) break;
        DestroyWindow(h);
    }
    ResetQueue();
    s.backend->Stop();
    s.backend.reset();
    s.classes.clear();
    s.zOrder.clear();
    s.capture = s.focus = s.active = nullptr;
    s.running = false;
}

bool IsWindowSystemRunning() { return S().running; }
WindowBackend GetWindowBackend() { return S().kind; }
bool IsUiThread() { return S().running && std::this_thread::get_id() == S().uiThread; }
std::uint32_t GetTickCount() { return Now(); }

// ---------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------
bool RegisterWindowClass(const WindowClassInfo& info, bool* alreadyExists) {
    if (alreadyExists) *alreadyExists = false;
    if (info.name.empty() || !info.proc) return false;
    auto key = ClassKey(info.name);
    State& s = S();
    if (s.classes.count(key)) {
        if (alreadyExists) *alreadyExists = true;
        return false;
    }
    auto rec = std::make_shared<ClassRec>();
    rec->info = info;
    s.classes[key] = rec;
    return true;
}

bool GetWindowClassInfo(const std::wstring& name, WindowClassInfo* info) {
    auto it = S().classes.find(ClassKey(name));
    if (it == S().classes.end()) return false;
    if (info) *info = it->second->info;
    return true;
}

bool UnregisterWindowClass(const std::wstring& name) { return S().classes.erase(ClassKey(name)) > 0; }

std::wstring GetClassName(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->cls->info.name : std::wstring();
}

std::uint32_t GetClassStyle(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->cls->info.style : 0;
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------
HWindow CreateWindowEx(std::uint32_t exStyle, const std::wstring& className, const std::wstring& title,
                       std::uint32_t style, int x, int y, int width, int height, HWindow parent,
                       void* createParams) {
    State& s = S();
    if (!s.running || !IsUiThread()) return nullptr;
    auto it = s.classes.find(ClassKey(className));
    if (it == s.classes.end()) return nullptr;
    if ((style & WS_CHILD) && !Find(parent)) return nullptr;

    auto rec = std::make_unique<WindowRec>();
    rec->cls = it->second;
    rec->proc = it->second->info.proc;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->title = title;
    if (style & WS_CHILD) rec->parent = parent;
    else if (WindowRec* o = Find(parent)) rec->owner = (o->style & WS_CHILD) ? GetAncestorTopLevel(parent) : parent;
    Rect work = s.backend->WorkArea();
    if (x == CW_USEDEFAULT) x = (style & WS_CHILD) ? 0 : work.left + 40;
    if (y == CW_USEDEFAULT) y = (style & WS_CHILD) ? 0 : work.top + 40;
    if (width == CW_USEDEFAULT) width = (style & WS_CHILD) ? 0 : work.Width() / 2;
    if (height == CW_USEDEFAULT) height = (style & WS_CHILD) ? 0 : work.Height() / 2;
    rec->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    rec->normalRect = rec->rect;

    HWindow h;
    {
        std::lock_guard<std::mutex> lock(s.tableMutex);
        std::uint32_t index;
        if (!s.freeSlots.empty()) {
            index = s.freeSlots.back();
            s.freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(s.slots.size());
            if (index >= 0xFFFF) return nullptr;
            s.slots.emplace_back();
        }
        Slot& slot = s.slots[index];
        h = MakeHandle(index, slot.generation);
        rec->handle = h;
        slot.rec = std::move(rec);
    }
    WindowRec* w = Find(h);
    if (w->parent) Find(w->parent)->children.push_back(h);
    else s.zOrder.push_back(h);
    s.backend->Created(*w);

    CreateStruct cs;
    cs.createParams = createParams;
    cs.parent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.exStyle = exStyle;
    cs.name = title.c_str();
    cs.className = className.c_str();
    if (!(style & WS_CHILD)) {
        MinMaxInfo mmi{};
        mmi.maxSize = {work.Width(), work.Height()};
        mmi.maxPosition = {0, 0};
        mmi.minTrackSize = {1, 1};
        mmi.maxTrackSize = {s.backend->Screen().Width() * 2, s.backend->Screen().Height() * 2};
        SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
    }
    if (!Find(h) || !SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs))) {
        if (Find(h)) DestroyWindow(h);
        return nullptr;
    }
    if (Find(h)) {
        Rect r = Find(h)->rect;
        SendMessage(h, WM_NCCALCSIZE, 0, reinterpret_cast<LParam>(&r));
    }
    if (!Find(h) || SendMessage(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        if (Find(h)) DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Find(h) ? h : nullptr;
}

namespace {

void CollectTree(HWindow h, std::vector<HWindow>& out) {
    WindowRec* w = Find(h);
    if (!w) return;
    out.push_back(h);
    auto kids = w->children;
    for (HWindow c : kids) CollectTree(c, out);
}

void FreeSlot(HWindow h) {
    State& s = S();
    std::unique_ptr<WindowRec> dead;
    {
        std::lock_guard<std::mutex> lock(s.tableMutex);
        std::uint32_t index, gen;
        if (!DecodeHandle(h, &index, &gen) || index >= s.slots.size()) return;
        Slot& slot = s.slots[index];
        if (!slot.rec || (slot.generation & 0xFFFF) != gen) return;
        dead = std::move(slot.rec);
        slot.generation = (slot.generation + 1) & 0xFFFF;
        if (slot.generation == 0) slot.generation = 1;
        s.freeSlots.push_back(index);
    }
    // dead (and its surface) goes here, outside the lock.
}

}  // namespace

bool DestroyWindow(HWindow window) {
    State& s = S();
    WindowRec* w = Find(window);
    if (!w || w->destroying) return false;
    // Owned windows go first.
    std::vector<HWindow> owned;
    for (HWindow t : s.zOrder)
        if (WindowRec* o = Find(t); o && o->owner == window) owned.push_back(t);
    for (HWindow o : owned) DestroyWindow(o);
    w = Find(window);
    if (!w || w->destroying) return false;

    std::vector<HWindow> tree;
    CollectTree(window, tree);
    for (HWindow h : tree)
        if (WindowRec* r = Find(h)) r->destroying = true;
    if (w->visible) {
        w->visible = false;
        s.backend->Shown(*w, false, false);
    }
    for (HWindow h : tree) {
        if (s.capture == h) ReleaseCapture();
        if (s.focus == h) s.focus = nullptr;
        if (s.active == h) s.active = nullptr;
    }
    for (HWindow h : tree)
        if (Find(h)) SendMessage(h, WM_DESTROY, 0, 0);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        HWindow h = *it;
        if (!Find(h)) continue;
        SendMessage(h, WM_NCDESTROY, 0, 0);
        WindowRec* r = Find(h);
        if (!r) continue;
        if (WindowRec* p = Find(r->parent)) std::erase(p->children, h);
        std::erase(s.zOrder, h);
        ForgetTimers(h);
        ForgetWindowInQueue(h);
        InputWindowGone(h);
        s.backend->Destroyed(*r);
        FreeSlot(h);
    }
    return true;
}

bool IsWindow(HWindow window) { return Find(window) != nullptr; }

// ---------------------------------------------------------------------------
// Procedures and data
// ---------------------------------------------------------------------------
LResult CallWindowProc(WindowProc proc, HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!proc) return DefWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

WindowProc SetWindowProc(HWindow window, WindowProc proc) {
    WindowRec* w = Find(window);
    if (!w || !proc) return nullptr;
    return std::exchange(w->proc, proc);
}

WindowProc GetWindowProc(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->proc : nullptr;
}

std::intptr_t SetWindowUserData(HWindow window, std::intptr_t data) {
    WindowRec* w = Find(window);
    return w ? std::exchange(w->userData, data) : 0;
}

std::intptr_t GetWindowUserData(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->userData : 0;
}

bool SetProp(HWindow window, const std::wstring& name, void* value) {
    WindowRec* w = Find(window);
    if (!w) return false;
    w->props[name] = value;
    return true;
}

void* GetProp(HWindow window, const std::wstring& name) {
    WindowRec* w = Find(window);
    if (!w) return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

void* RemoveProp(HWindow window, const std::wstring& name) {
    WindowRec* w = Find(window);
    if (!w) return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end()) return nullptr;
    void* v = it->second;
    w->props.erase(it);
    return v;
}

std::uint32_t GetWindowStyle(HWindow window) {
    WindowRec* w = Find(window);
    if (!w) return 0;
    std::uint32_t st = w->style;
    if (w->visible) st |= WS_VISIBLE;
    if (w->state == ShowState::Minimized) st |= WS_MINIMIZE;
    if (w->state == ShowState::Maximized) st |= WS_MAXIMIZE;
    return st;
}

std::uint32_t SetWindowStyle(HWindow window, std::uint32_t style) {
    WindowRec* w = Find(window);
    if (!w) return 0;
    std::uint32_t old = GetWindowStyle(window);
    const std::uint32_t kept = WS_CHILD;
    w->style = (style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | kept)) | (w->style & kept);
    return old;
}

std::uint32_t GetWindowExStyle(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->exStyle : 0;
}

std::uint32_t SetWindowExStyle(HWindow window, std::uint32_t exStyle) {
    WindowRec* w = Find(window);
    if (!w) return 0;
    std::uint32_t old = w->exStyle;
    w->exStyle = exStyle;
    if (!(exStyle & WS_EX_LAYERED)) w->layeredShown = false;
    return old;
}

bool SetWindowText(HWindow window, const std::wstring& text) {
    WindowRec* w = Find(window);
    if (!w) return false;
    w->title = text;
    S().backend->TitleChanged(*w);
    return true;
}

std::wstring GetWindowText(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->title : std::wstring();
}

// ---------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------
HWindow GetParent(HWindow window) {
    WindowRec* w = Find(window);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWindow GetWindow(HWindow window, int relation) {
    WindowRec* w = Find(window);
    if (!w) return nullptr;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    return nullptr;
}

HWindow GetAncestorTopLevel(HWindow window) {
    WindowRec* w = Find(window);
    while (w && w->parent) w = Find(w->parent);
    return w ? w->handle : nullptr;
}

bool IsChild(HWindow parent, HWindow window) {
    WindowRec* w = Find(window);
    if (!w || !parent) return false;
    for (HWindow p = w->parent; p; p = Find(p) ? Find(p)->parent : nullptr)
        if (p == parent) return true;
    return false;
}

namespace {

bool HitsShape(const WindowRec& w, Point local) {
    return local.x >= 0 && local.y >= 0 && local.x < w.rect.Width() && local.y < w.rect.Height() &&
           (!w.shape || w.shape->Contains(local));
}

HWindow DeepestChild(HWindow h, Point local) {
    WindowRec* w = Find(h);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowRec* c = Find(*it);
        if (!c || !c->visible) continue;
        Point p{local.x - c->rect.left, local.y - c->rect.top};
        if (HitsShape(*c, p)) return DeepestChild(*it, p);
    }
    return h;
}

}  // namespace

HWindow WindowFromPoint(Point screen) {
    const auto& z = S().zOrder;
    // Topmost windows first, then the others, each from the top.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = z.rbegin(); it != z.rend(); ++it) {
            WindowRec* w = Find(*it);
            if (!w || !w->visible || w->state == ShowState::Minimized) continue;
            if (((w->exStyle & WS_EX_TOPMOST) != 0) != (pass == 0)) continue;
            if (w->exStyle & WS_EX_TRANSPARENT) continue;
            Point local{screen.x - w->rect.left, screen.y - w->rect.top};
            if (HitsShape(*w, local)) return DeepestChild(*it, local);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Showing and placement
// ---------------------------------------------------------------------------
namespace {

void SendPosChanged(HWindow h, std::uint32_t flags) {
    WindowRec* w = Find(h);
    if (!w) return;
    WindowPos wp{h, nullptr, w->rect.left, w->rect.top, w->rect.Width(), w->rect.Height(), flags};
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
}

WParam SizeKind(const WindowRec& w) {
    switch (w.state) {
        case ShowState::Minimized: return SIZE_MINIMIZED;
        case ShowState::Maximized: return SIZE_MAXIMIZED;
        default: return SIZE_RESTORED;
    }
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

void ApplyPlacement(HWindow h, const Rect& target, std::uint32_t flags) {
    WindowRec* w = Find(h);
    if (!w) return;
    WindowPos wp{h, nullptr, target.left, target.top, target.Width(), target.Height(), flags};
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
    w = Find(h);
    if (!w) return;
    Rect r{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    if (flags & SWP_NOMOVE) r = {w->rect.left, w->rect.top, w->rect.left + r.Width(), w->rect.top + r.Height()};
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
                          (command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                           command == SW_RESTORE);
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
        if (command == SW_SHOWMAXIMIZED) target = ShowState::Maximized;
        else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
            target = ShowState::Minimized;
        else if (command == SW_RESTORE || command == SW_SHOWNORMAL) target = ShowState::Normal;
        if (IsTopLevel(*w) && target != w->state) {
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
                mmi.maxTrackSize = {s.backend->Screen().Width() * 2, s.backend->Screen().Height() * 2};
                SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
                if (!(w = Find(window))) return wasVisible;
                int cx = std::min(mmi.maxSize.x, mmi.maxTrackSize.x);
                int cy = std::min(mmi.maxSize.y, mmi.maxTrackSize.y);
                r = {work.left + mmi.maxPosition.x, work.top + mmi.maxPosition.y, 0, 0};
                r.right = r.left + cx;
                r.bottom = r.top + cy;
            }
            s.backend->StateChanged(*w);
            if (target == ShowState::Minimized) {
                SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
            } else {
                Rect old = w->rect;
                ApplyPlacement(window, r, SWP_NOZORDER | SWP_NOACTIVATE);
                if ((w = Find(window)) && old == w->rect)
                    SendMessage(window, WM_SIZE, SizeKind(*w), MakeLParam(w->rect.Width(), w->rect.Height()));
            }
        }
        if (!(w = Find(window))) return wasVisible;
        if (!w->shownOnce) {
            w->shownOnce = true;
            SendPosChanged(window, SWP_SHOWWINDOW | SWP_NOZORDER);
        }
        if (activate && (w = Find(window))) {
            BringWindowToTop(window);
            SetFocus(window);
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
        if (enable) w->style &= ~WS_DISABLED;
        else w->style |= WS_DISABLED;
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

bool SetWindowPos(HWindow window, HWindow insertAfter, int x, int y, int cx, int cy, std::uint32_t flags) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (!(flags & SWP_NOZORDER) && IsTopLevel(*w)) {
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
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
    for (HWindow h : z)
        if (WindowRec* o = Find(h); o && o->owner == top) owned.push_back(h);
    for (HWindow h : owned) {
        std::erase(z, h);
        z.push_back(h);
    }
    if (WindowRec* t = Find(top)) S().backend->Raise(*t);
    return true;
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
Rect GetScreenRect() { return S().backend ? S().backend->Screen() : Rect{0, 0, 1920, 1080}; }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return GetScreenRect().Width();
        case SM_CYSCREEN: return GetScreenRect().Height();
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
bool ValidateRect(HWindow window, const Rect* rect) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (!rect) w->update = Region();
    else w->update.Subtract(Region(*rect));
    return true;
}

bool GetUpdateRect(HWindow window, Rect* rect) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (rect) *rect = w->update.Bounds();
    return !w->update.IsEmpty();
}

bool UpdateWindow(HWindow window) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (!w->update.IsEmpty() && w->visible) SendMessage(window, WM_PAINT, 0, 0);
    return true;
}

bool BeginPaint(HWindow window, PaintStruct* ps) {
    WindowRec* w = Find(window);
    if (!w || !ps) return false;
    ResizeSurface(*w);
    ps->paint = w->update.Bounds();
    ps->erase = w->updateErase;
    Region clip = w->update;
    w->update = Region();
    w->updateErase = false;
    if (ps->erase) SendMessage(window, WM_ERASEBKGND, 0, 0);
    if (!(w = Find(window)) || !w->surface) {
        ps->dc = nullptr;
        return false;
    }
    w->paintDc = std::make_unique<DeviceContext>(*w->surface);
    w->paintDc->SelectClip(&clip);
    ps->dc = w->paintDc.get();
    return true;
}

void EndPaint(HWindow window, PaintStruct* ps) {
    WindowRec* w = Find(window);
    if (!w) return;
    w->paintDc.reset();
    if (ps) {
        ps->dc = nullptr;
        if (!ps->paint.IsEmpty()) S().backend->SurfaceChanged(*w, ps->paint);
    }
}

const Bitmap* GetWindowSurface(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->surface.get() : nullptr;
}

bool UpdateLayeredWindow(HWindow window, const Point* position, const Size* size, const Bitmap& source,
                         Point sourcePoint, std::uint8_t constantAlpha) {
    WindowRec* w = Find(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return false;
    if (position || size) {
        Rect r = w->rect;
        int x = position ? position->x : r.left, y = position ? position->y : r.top;
        int cx = size ? size->cx : r.Width(), cy = size ? size->cy : r.Height();
        if (cx <= 0 || cy <= 0) return false;
        SetWindowPos(window, nullptr, x, y, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
        if (!(w = Find(window))) return false;
    }
    ResizeSurface(*w);
    if (!w->surface) return false;
    Size sz = ClientSize(*w);
    if (sourcePoint.x < 0 || sourcePoint.y < 0 || sourcePoint.x + sz.cx > source.Width() ||
        sourcePoint.y + sz.cy > source.Height())
        return false;
    DeviceContext dc(*w->surface);
    dc.ClearRect({0, 0, sz.cx, sz.cy}, 0);
    Rect src{sourcePoint.x, sourcePoint.y, sourcePoint.x + sz.cx, sourcePoint.y + sz.cy};
    dc.AlphaBlend({0, 0, sz.cx, sz.cy}, source, src, constantAlpha, true);
    w->layeredShown = true;
    w->update = Region();
    S().backend->SurfaceChanged(*w, {0, 0, sz.cx, sz.cy});
    return true;
}

bool SetWindowRegion(HWindow window, const Region* region, bool) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (region) w->shape = *region;
    else w->shape.reset();
    S().backend->ShapeChanged(*w);
    return true;
}

bool GetWindowRegion(HWindow window, Region* region) {
    WindowRec* w = Find(window);
    if (!w || !w->shape) return false;
    if (region) *region = *w->shape;
    return true;
}

// ---------------------------------------------------------------------------
// Capture, focus
// ---------------------------------------------------------------------------
HWindow SetCapture(HWindow window) {
    State& s = S();
    if (!Find(window)) return s.capture;
    HWindow old = s.capture;
    s.capture = window;
    if (old != window) s.backend->CaptureChanged(window);
    if (old && old != window && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(window));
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

HWindow GetCapture() { return Find(S().capture) ? S().capture : nullptr; }

HWindow SetFocus(HWindow window) {
    State& s = S();
    HWindow old = Find(s.focus) ? s.focus : nullptr;
    const HWindow previous = old;
    if (window && !Find(window)) return old;
    if (window == old) return old;
    if (window) {
        HWindow top = GetAncestorTopLevel(window);
        if (s.active != top) {
            HWindow prevActive = Find(s.active) ? s.active : nullptr;
            s.active = top;
            if (prevActive) {
                SendMessage(prevActive, WM_NCACTIVATE, 0, 0);
                SendMessage(prevActive, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LParam>(top));
            }
            SendMessage(top, WM_NCACTIVATE, 1, 0);
            SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LParam>(prevActive));
            if (WindowRec* t = Find(top)) s.backend->Activate(*t);
            if (!Find(window)) return previous;
            old = Find(s.focus) ? s.focus : nullptr;
            if (window == old) return previous;  // activation focused it
        }
    }
    s.focus = window;
    s.backend->FocusChanged(window);
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WParam>(window), 0);
    if (window && Find(window) && s.focus == window) SendMessage(window, WM_SETFOCUS, reinterpret_cast<WParam>(old), 0);
    return previous;
}

HWindow GetFocus() { return Find(S().focus) ? S().focus : nullptr; }
HWindow GetActiveWindow() { return Find(S().active) ? S().active : nullptr; }

bool SetForegroundWindow(HWindow window) {
    if (!Find(window)) return false;
    BringWindowToTop(window);
    if (GetAncestorTopLevel(GetFocus()) != GetAncestorTopLevel(window)) SetFocus(GetAncestorTopLevel(window));
    return true;
}

namespace detail {
// The window system lost the keyboard focus to another program.
void DeactivateAll() {
    State& s = S();
    HWindow old = GetFocus();
    HWindow act = GetActiveWindow();
    if (WindowRec* a = Find(act)) a->lastFocus = old;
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
    static CursorSlot cursors[] = {{IDC_ARROW},   {IDC_IBEAM},    {IDC_WAIT},   {IDC_CROSS},  {IDC_UPARROW},
                                   {IDC_SIZENWSE}, {IDC_SIZENESW}, {IDC_SIZEWE}, {IDC_SIZENS}, {IDC_SIZEALL},
                                   {IDC_NO},      {IDC_HAND},     {IDC_APPSTARTING}};
    for (auto& c : cursors)
        if (c.id == id) return &c;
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

HCursor GetCursor() { return S().cursor; }
int GetStandardCursorId(HCursor cursor) { return cursor ? cursor->id : 0; }

HIcon CreateIconFromPixels(int width, int height, const std::uint32_t* pixels) {
    if (!pixels) return nullptr;
    auto bmp = Bitmap::Create(width, height);
    if (!bmp) return nullptr;
    for (int y = 0; y < height; ++y)
        std::copy(pixels + static_cast<std::size_t>(y) * width, pixels + static_cast<std::size_t>(y + 1) * width,
                  bmp->Bits() + static_cast<std::size_t>(y) * bmp->Pitch());
    bmp->MarkDirty();
    auto* icon = new IconSlot{std::move(bmp)};
    return icon;
}

bool DestroyIcon(HIcon icon) {
    if (!icon) return false;
    delete icon;
    return true;
}

const Bitmap* GetIconBitmap(HIcon icon) { return icon ? icon->bitmap.get() : nullptr; }

}  // namespace Korvane::platform
