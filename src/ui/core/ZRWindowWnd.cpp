#include "ui/core/ZRWindowWnd.h"

#include "base/ZRResource.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "ui/images/ZRIconFile.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

using namespace platform;

namespace {

constexpr const wchar_t* kObjectProp = L"WndX";

// The program's icon at one size, or null.
HIcon LoadProgramIcon(int size) {
    auto data = FindResourceData("ICON", 128u);
    if (!data || size <= 0) return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data->data());
    // An icon file, or any picture.
    std::unique_ptr<Bitmap> source = DecodeIconFile(bytes, data->size(), size);
    if (!source) {
        ZRImagePtr img = DecodeImage(bytes, data->size(), 0);
        if (img && img->bitmap) source = img->bitmap->Clone();
    }
    if (!source) return nullptr;
    auto scaled = Bitmap::Create(size, size);
    if (!scaled) return nullptr;
    {
        DeviceContext dc(*scaled);
        dc.StretchBlt({0, 0, size, size}, *source, {0, 0, source->Width(), source->Height()});
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels[static_cast<std::size_t>(y) * size + x] = scaled->GetPixel(x, y);
        }
    }
    return CreateIconFromPixels(size, size, pixels.data());
}

}  // namespace

ZRWindowWnd::ZRWindowWnd() : oldWndProc_(DefWindowProc) {}

ZRWindowWnd::~ZRWindowWnd() {
    *alive_ = false;
    // A window that outlives its object must not reach it any more: later
    // messages get the default processing.
    if (window_ && IsWindowSystemRunning() && IsWindow(window_)) {
        if (GetProp(window_, kObjectProp) == this) RemoveProp(window_, kObjectProp);
        if (GetWindowUserData(window_) == reinterpret_cast<std::intptr_t>(this)) {
            SetWindowUserData(window_, 0);
        }
    }
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void ZRWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!window_ || !IsWindow(window_)) return;
    platform::ShowWindow(window_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void ZRWindowWnd::Close() {
    if (!window_ || !IsWindow(window_)) return;
    platform::PostMessage(window_, WM_CLOSE, 0, 0);
}

std::wstring ZRWindowWnd::GetSuperClassName() const {
    return {};
}

std::uint32_t ZRWindowWnd::GetClassStyle() const {
    return 0;
}

LResult ZRWindowWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    return CallWindowProc(oldWndProc_, window_, message, wParam, lParam);
}

void ZRWindowWnd::OnFinalMessage(HWindow) {}

HWindow ZRWindowWnd::Create(HWindow parent, const std::wstring& title, std::uint32_t style,
                            std::uint32_t exStyle, int x, int y, int width, int height) {
    const bool registered =
        GetSuperClassName().empty() ? RegisterWindowClass() : RegisterSuperclass();
    if (!registered) return nullptr;
    window_ = CreateWindowEx(exStyle, GetWindowClassName(), title, style, x, y, width, height,
                             parent, this);
    return window_;
}

bool ZRWindowWnd::RegisterWindowClass() {
    WindowClassInfo info;
    info.name = GetWindowClassName();
    info.style = GetClassStyle();
    info.proc = &ZRWindowWnd::__WndProc;
    info.cursor = LoadStandardCursor(IDC_ARROW);
    bool exists = false;
    return platform::RegisterWindowClass(info, &exists) || exists;
}

bool ZRWindowWnd::RegisterSuperclass() {
    WindowClassInfo info;
    if (!GetWindowClassInfo(GetSuperClassName(), &info)) return false;
    oldWndProc_ = info.proc;
    info.name = GetWindowClassName();
    info.proc = &ZRWindowWnd::__ControlProc;
    bool exists = false;
    return platform::RegisterWindowClass(info, &exists) || exists;
}

bool ZRWindowWnd::PostMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    return platform::PostMessage(window_, message, wParam, lParam);
}

LResult ZRWindowWnd::SendMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    return platform::SendMessage(window_, message, wParam, lParam);
}

void ZRWindowWnd::Unsubclass() {
    if (!window_ || !subclassed_) return;
    SetWindowProc(window_, oldWndProc_);
    oldWndProc_ = DefWindowProc;
    subclassed_ = false;
}

void ZRWindowWnd::CenterWindow(HWindow centreOn) {
    if (!window_) return;
    Rect rc;
    GetWindowRect(window_, &rc);
    const int w = rc.Width(), h = rc.Height();
    const Rect work = GetWorkArea(window_);
    HWindow ref = centreOn ? centreOn : GetWindow(window_, GW_OWNER);
    Rect area = work;
    if (ref && IsWindow(ref) && !IsIconic(ref)) GetWindowRect(ref, &area);
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - h / 2;
    if (x < work.left) {
        x = work.left;
    } else if (x + w > work.right) {
        x = work.right - w;
    }
    if (y < work.top) {
        y = work.top;
    } else if (y + h > work.bottom) {
        y = work.bottom - h;
    }
    SetWindowPos(window_, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZRWindowWnd::SetIcon() {
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = LoadProgramIcon(GetSystemMetrics(SM_CXICON));
    smallIcon_ = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));
    if (!window_) return;
    platform::SendMessage(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(bigIcon_));
    platform::SendMessage(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(smallIcon_));
}

namespace {

// `window` is the owner of `modal`, or its owner's owner and so on.
bool OwnsModally(HWindow window, HWindow modal) {
    for (HWindow o = GetWindow(modal, GW_OWNER); o; o = GetWindow(o, GW_OWNER)) {
        if (o == window) return true;
    }
    return false;
}

}  // namespace

void ZRWindowWnd::ShowModal() {
    // The object may delete itself when its window goes: use locals only
    // once the loop runs.
    const HWindow self = window_;
    if (!self) return;
    const HWindow owner = GetWindow(self, GW_OWNER);
    platform::ShowWindow(self, SW_SHOWNORMAL);
    if (owner) EnableWindow(owner, false);
    bool quit = false;
    int exitCode = 0;
    // A window under this one that was asked to close (the window manager's
    // request): this window closes first, the request goes on when the loop
    // has returned, so the window never goes while a handler of it waits
    // here.
    HWindow closing = nullptr;
    Msg msg;
    while (IsWindow(self)) {
        if (!GetMessage(&msg)) {
            quit = true;
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE &&
            msg.window != self && OwnsModally(msg.window, self)) {
            closing = msg.window;
            platform::SendMessage(self, WM_SYSCOMMAND, SC_CLOSE, 0);
            continue;
        }
        // The owner takes the keyboard back where it had it (an edit box,
        // a page, a control of its own) before this window goes.
        if (msg.message == WM_CLOSE && msg.window == self && owner) {
            EnableWindow(owner, true);
            platform::SetActiveWindow(owner);
        }
        if (!ZRPaintManager::TranslateMessage(msg)) {
            platform::TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, true);
        platform::SetActiveWindow(owner);
    }
    if (closing && IsWindow(closing)) platform::PostMessage(closing, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (quit) PostQuitMessage(exitCode);
}

bool ZRWindowWnd::BrowseForFolder(std::wstring& path) {
    std::wstring chosen;
    const HWindow self = window_;
    // The window may be closed while its chooser shows.
    if (!ChooseFolder(self, L"请选择文件夹", &chosen) || !IsWindow(self)) return false;
    path = chosen;
    return true;
}

namespace {

// Where a window keeps its object: in its user data (windows of our own
// classes) or in a property (subclassed controls, whose user data is theirs).
enum class ObjectSlot { UserData, Prop };

void StoreObject(HWindow window, ObjectSlot slot, ZRWindowWnd* self) {
    if (slot == ObjectSlot::UserData) {
        SetWindowUserData(window, reinterpret_cast<std::intptr_t>(self));
    } else if (self) {
        SetProp(window, kObjectProp, self);
    } else {
        RemoveProp(window, kObjectProp);
    }
}

ZRWindowWnd* LoadObject(HWindow window, ObjectSlot slot) {
    if (slot == ObjectSlot::UserData) {
        return reinterpret_cast<ZRWindowWnd*>(GetWindowUserData(window));
    }
    return static_cast<ZRWindowWnd*>(GetProp(window, kObjectProp));
}

}  // namespace

LResult ZRWindowWnd::Dispatch(HWindow window, std::uint32_t message, WParam wParam, LParam lParam,
                              bool inProp) {
    const ObjectSlot slot = inProp ? ObjectSlot::Prop : ObjectSlot::UserData;
    ZRWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CreateStruct*>(lParam);
        self = cs ? static_cast<ZRWindowWnd*>(cs->createParams) : nullptr;
        if (self) {
            self->window_ = window;
            StoreObject(window, slot, self);
        }
    } else {
        self = LoadObject(window, slot);
        if (message == WM_NCDESTROY && self) {
            const LResult result =
                CallWindowProc(self->oldWndProc_, window, message, wParam, lParam);
            StoreObject(window, slot, nullptr);
            if (self->subclassed_) self->Unsubclass();
            self->window_ = nullptr;
            self->OnFinalMessage(window);
            return result;
        }
    }
    if (!self) return DefWindowProc(window, message, wParam, lParam);
    const std::shared_ptr<bool> alive = self->alive_;
    ++self->handlerDepth_;
    const LResult result = self->HandleMessage(message, wParam, lParam);
    if (!*alive) return result;
    if (--self->handlerDepth_ == 0 && self->deletePending_) delete self;
    return result;
}

void ZRWindowWnd::DeleteWhenIdle() {
    if (handlerDepth_ > 0) {
        deletePending_ = true;
        return;
    }
    delete this;
}

void ZRWindowWnd::DestroyWhenIdle() {
    if (!window_ || !IsWindow(window_)) return;
    if (handlerDepth_ > 0) {
        // A handler of this window is running (it notified an owner, which
        // went away): the window goes when the handler returns.
        platform::ShowWindow(window_, SW_HIDE);
        Close();
        return;
    }
    DestroyWindow(window_);
}

LResult ZRWindowWnd::__WndProc(HWindow window, std::uint32_t message, WParam wParam,
                               LParam lParam) {
    return Dispatch(window, message, wParam, lParam, false);
}

LResult ZRWindowWnd::__ControlProc(HWindow window, std::uint32_t message, WParam wParam,
                                   LParam lParam) {
    return Dispatch(window, message, wParam, lParam, true);
}

// ---------------------------------------------------------------------------

ZRWindowImplBase::ZRWindowImplBase() = default;
ZRWindowImplBase::~ZRWindowImplBase() = default;

void ZRWindowImplBase::Notify(ZRNotifyMsg&) {}

#define ZR_DEFAULT_HANDLER(Name)                                                   \
    LResult ZRWindowImplBase::Name(std::uint32_t, WParam, LParam, bool& handled) { \
        handled = false;                                                           \
        return 0;                                                                  \
    }
ZR_DEFAULT_HANDLER(OnDestroy)
ZR_DEFAULT_HANDLER(OnCreate)
ZR_DEFAULT_HANDLER(OnCommand)
ZR_DEFAULT_HANDLER(OnNcActivate)
ZR_DEFAULT_HANDLER(OnNcCalcSize)
ZR_DEFAULT_HANDLER(OnNcPaint)
ZR_DEFAULT_HANDLER(OnNcHitTest)
ZR_DEFAULT_HANDLER(OnSysCommand)
ZR_DEFAULT_HANDLER(OnSize)
ZR_DEFAULT_HANDLER(OnMove)
ZR_DEFAULT_HANDLER(OnClose)
ZR_DEFAULT_HANDLER(OnGetMinMaxInfo)
ZR_DEFAULT_HANDLER(OnMouseWheel)
ZR_DEFAULT_HANDLER(OnKillFocus)
ZR_DEFAULT_HANDLER(OnSetFocus)
ZR_DEFAULT_HANDLER(OnLButtonUp)
ZR_DEFAULT_HANDLER(OnLButtonDown)
ZR_DEFAULT_HANDLER(OnMouseMove)
ZR_DEFAULT_HANDLER(OnMouseLeave)
ZR_DEFAULT_HANDLER(OnNcMouseMove)
ZR_DEFAULT_HANDLER(OnNcMouseLeave)
ZR_DEFAULT_HANDLER(OnTimer)
ZR_DEFAULT_HANDLER(OnChar)
ZR_DEFAULT_HANDLER(OnKeyUp)
ZR_DEFAULT_HANDLER(OnKeyDown)
ZR_DEFAULT_HANDLER(OnWindowPosChanged)
#undef ZR_DEFAULT_HANDLER

LResult ZRWindowImplBase::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    using Handler = LResult (ZRWindowImplBase::*)(std::uint32_t, WParam, LParam, bool&);
    Handler handler = nullptr;
    switch (message) {
        case WM_DESTROY:
            handler = &ZRWindowImplBase::OnDestroy;
            break;
        case WM_CREATE:
            handler = &ZRWindowImplBase::OnCreate;
            break;
        case WM_COMMAND:
            handler = &ZRWindowImplBase::OnCommand;
            break;
        case WM_NCACTIVATE:
            handler = &ZRWindowImplBase::OnNcActivate;
            break;
        case WM_NCCALCSIZE:
            handler = &ZRWindowImplBase::OnNcCalcSize;
            break;
        case WM_NCPAINT:
            handler = &ZRWindowImplBase::OnNcPaint;
            break;
        case WM_NCHITTEST:
            handler = &ZRWindowImplBase::OnNcHitTest;
            break;
        case WM_SYSCOMMAND:
            handler = &ZRWindowImplBase::OnSysCommand;
            break;
        case WM_SIZE:
            handler = &ZRWindowImplBase::OnSize;
            break;
        case WM_MOVE:
            handler = &ZRWindowImplBase::OnMove;
            break;
        case WM_CLOSE:
            handler = &ZRWindowImplBase::OnClose;
            break;
        case WM_GETMINMAXINFO:
            handler = &ZRWindowImplBase::OnGetMinMaxInfo;
            break;
        case WM_MOUSEWHEEL:
            handler = &ZRWindowImplBase::OnMouseWheel;
            break;
        case WM_KILLFOCUS:
            handler = &ZRWindowImplBase::OnKillFocus;
            break;
        case WM_SETFOCUS:
            handler = &ZRWindowImplBase::OnSetFocus;
            break;
        case WM_LBUTTONUP:
            handler = &ZRWindowImplBase::OnLButtonUp;
            break;
        case WM_LBUTTONDOWN:
            handler = &ZRWindowImplBase::OnLButtonDown;
            break;
        case WM_MOUSEMOVE:
            handler = &ZRWindowImplBase::OnMouseMove;
            break;
        case WM_MOUSELEAVE:
            handler = &ZRWindowImplBase::OnMouseLeave;
            break;
        case WM_NCMOUSEMOVE:
            handler = &ZRWindowImplBase::OnNcMouseMove;
            break;
        case WM_NCMOUSELEAVE:
            handler = &ZRWindowImplBase::OnNcMouseLeave;
            break;
        case WM_TIMER:
            handler = &ZRWindowImplBase::OnTimer;
            break;
        case WM_CHAR:
            handler = &ZRWindowImplBase::OnChar;
            break;
        case WM_KEYUP:
            handler = &ZRWindowImplBase::OnKeyUp;
            break;
        case WM_KEYDOWN:
            handler = &ZRWindowImplBase::OnKeyDown;
            break;
        case WM_WINDOWPOSCHANGED:
            handler = &ZRWindowImplBase::OnWindowPosChanged;
            break;
        default:
            break;
    }
    if (handler) {
        bool handled = true;
        const LResult r = (this->*handler)(message, wParam, lParam, handled);
        if (handled) return r;
    }
    LResult result = 0;
    if (PaintManager().MessageHandler(message, wParam, lParam, result)) return result;
    return ZRWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace Korvane
