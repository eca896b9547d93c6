// The window table, start-up, window classes, creation and destruction,
// procedures, per-window data and relations.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gui/Tooltip.h"
#include "platform/gui/WindowState.h"

namespace Korvane::platform {
namespace detail {

std::unique_ptr<Backend> MakeOffscreenBackend();
std::unique_ptr<Backend> MakeGtkBackend();
void ResetQueue();
void ForgetWindowInQueue(HWindow window);
void ForgetTimers(HWindow window);
void InputWindowGone(HWindow window);

State& S() {
    static State* s =
        new State();  // lives for the process; windows may outlive static destruction order
    return *s;
}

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

Backend* CurrentBackend() {
    return S().backend.get();
}
std::uint32_t Now() {
    return S().backend ? S().backend->Now() : 0;
}
HCursor CurrentCursor() {
    return S().cursor;
}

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

const std::vector<HWindow>& ZOrder() {
    return S().zOrder;
}
HWindow& CaptureRef() {
    return S().capture;
}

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
            for (auto& slot : s.slots) {
                if (slot.rec && !(slot.rec->style & WS_CHILD) && !slot.rec->destroying) {
                    h = slot.rec->handle;
                    break;
                }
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

bool IsWindowSystemRunning() {
    return S().running;
}
WindowBackend GetWindowBackend() {
    return S().kind;
}
bool IsUiThread() {
    return S().running && std::this_thread::get_id() == S().uiThread;
}
std::uint32_t GetTickCount() {
    return Now();
}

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

bool UnregisterWindowClass(const std::wstring& name) {
    return S().classes.erase(ClassKey(name)) > 0;
}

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
HWindow CreateWindowEx(std::uint32_t exStyle, const std::wstring& className,
                       const std::wstring& title, std::uint32_t style, int x, int y, int width,
                       int height, HWindow parent, void* createParams) {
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
    if (style & WS_CHILD) {
        rec->parent = parent;
    } else if (WindowRec* o = Find(parent)) {
        rec->owner = (o->style & WS_CHILD) ? GetAncestorTopLevel(parent) : parent;
    }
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
    if (w->parent) {
        Find(w->parent)->children.push_back(h);
    } else {
        s.zOrder.push_back(h);
    }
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
    for (HWindow t : s.zOrder) {
        if (WindowRec* o = Find(t); o && o->owner == window) owned.push_back(t);
    }
    for (HWindow o : owned) DestroyWindow(o);
    w = Find(window);
    if (!w || w->destroying) return false;

    std::vector<HWindow> tree;
    CollectTree(window, tree);
    for (HWindow h : tree) {
        if (WindowRec* r = Find(h)) r->destroying = true;
    }
    if (w->visible) {
        w->visible = false;
        s.backend->Shown(*w, false, false);
    }
    for (HWindow h : tree) {
        if (s.capture == h) ReleaseCapture();
        if (s.focus == h) s.focus = nullptr;
        if (s.active == h) s.active = nullptr;
    }
    for (HWindow h : tree) {
        if (Find(h)) SendMessage(h, WM_DESTROY, 0, 0);
    }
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

bool IsWindow(HWindow window) {
    return Find(window) != nullptr;
}

// ---------------------------------------------------------------------------
// Procedures and data
// ---------------------------------------------------------------------------
LResult CallWindowProc(WindowProc proc, HWindow window, std::uint32_t message, WParam wParam,
                       LParam lParam) {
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
    if (!(exStyle & WS_EX_LAYERED)) {
        w->layeredShown = false;
        // No longer layered: shown opaque again.
        if (w->opacity != 255) {
            w->opacity = 255;
            S().backend->OpacityChanged(*w);
        }
    }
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
    for (HWindow p = w->parent; p; p = Find(p) ? Find(p)->parent : nullptr) {
        if (p == parent) return true;
    }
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

}  // namespace Korvane::platform
