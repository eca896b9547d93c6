#include "reader/view/ReadingViewInput.h"

#include <algorithm>
#include <cwchar>

#include "database/MCBookDataBase.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

namespace {

const wchar_t kViewProperty[] = L"hWndObject";
constexpr int kVkF5 = platform::VK_F1 + 4;
constexpr int kVkF11 = platform::VK_F1 + 10;
constexpr int kZoomStep = 10;

}  // namespace

std::wstring FormatPageZoom(int zoom) {
    const long long micro = (100LL + zoom) * 10000;  // (zoom / 100 + 1) * 10^6
    const long long whole = micro / 1000000, part = micro % 1000000;
    wchar_t buffer[40];
    if (micro < 0) {
        swprintf(buffer, 40, L"-%lld.%06lld", -whole, -part);
    } else {
        swprintf(buffer, 40, L"%lld.%06lld", whole, part);
    }
    return buffer;
}

ReadingViewInput::ReadingViewInput(ZRTomelReaderWeb& view) : view_(view) {}

ReadingViewInput::~ReadingViewInput() {
    *alive_ = false;
    Unsubclass();
}

bool ReadingViewInput::Subclass(platform::HWindow window) {
    if (!window || !platform::IsWindow(window)) return false;
    platform::SetProp(window, kViewProperty, &view_);
    savedWndProc_ = platform::SetWindowProc(window, &ZRTomelReaderWeb::BrowserWindowProc);
    subclassed_ = window;
    return true;
}

void ReadingViewInput::Unsubclass() {
    if (!subclassed_) return;
    if (platform::IsWindow(subclassed_)) {
        platform::SetWindowProc(subclassed_, savedWndProc_);
        platform::RemoveProp(subclassed_, kViewProperty);
    }
    subclassed_ = nullptr;
    savedWndProc_ = nullptr;
}

bool ReadingViewInput::IsSubclassed() const {
    return savedWndProc_ != nullptr;
}

ZRTomelReaderWeb* ReadingViewInput::ViewOf(platform::HWindow window) {
    return static_cast<ZRTomelReaderWeb*>(platform::GetProp(window, kViewProperty));
}

platform::LResult ReadingViewInput::Handle(platform::HWindow window, std::uint32_t message,
                                           platform::WParam wParam, platform::LParam lParam) {
    const platform::WindowProc saved = savedWndProc_;
    OnMessage(message, wParam, lParam);
    // The view may be gone now (a key closed the reader); the procedure it
    // saved is a plain function and still right for this window.
    if (!saved) return platform::DefWindowProc(window, message, wParam, lParam);
    return platform::CallWindowProc(saved, window, message, wParam, lParam);
}

void ReadingViewInput::OnMessage(std::uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) {
    const int key = static_cast<int>(wParam);
    switch (message) {
        case platform::WM_KEYDOWN:
            if (key == platform::VK_ESCAPE || key == kVkF11) {
                if (ownerWindow_) {
                    platform::PostMessage(ownerWindow_->GetHWND(), platform::WM_KEYDOWN, wParam,
                                          lParam);
                }
            } else if (key == '0' && platform::GetKeyState(platform::VK_CONTROL) < 0 &&
                       zoom_ != 0) {
                zoom_ = 0;
                ApplyZoom();
            }
            break;
        case platform::WM_KEYUP:
            if (!view_.ShowsChapterPage()) break;
            if (key == kVkF5) {
                if (ITomelReaderWeb* owner = view_.GetOwner()) owner->ReaderRefresh();
            } else if (key == platform::VK_LEFT) {
                view_.PreviousChapter();
            } else if (key == platform::VK_RIGHT) {
                view_.NextChapter();
            } else if (key == platform::VK_RETURN) {
                view_.ShowChapterList();
            }
            break;
        case platform::WM_LBUTTONDOWN:
            if (view_.ShowsChapterPage()) autoScroll_ = false;
            break;
        case platform::WM_LBUTTONDBLCLK:
            if (view_.ShowsChapterPage()) autoScroll_ = true;
            break;
        case platform::WM_MOUSEWHEEL:
            if (!(wParam & platform::MK_CONTROL)) break;
            if (static_cast<std::int16_t>((wParam >> 16) & 0xFFFF) > 0) {
                if (zoom_ < kMaxZoom) zoom_ += kZoomStep;
            } else if (zoom_ > kMinZoom) {
                zoom_ -= kZoomStep;
            }
            ApplyZoom();
            break;
        default:
            break;
    }
}

void ReadingViewInput::SetOwnerWindow(ZRWindowWnd* window) {
    ownerWindow_ = window;
}

int ReadingViewInput::Zoom() const {
    return zoom_;
}

void ReadingViewInput::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void ReadingViewInput::ApplyZoom() {
    // The page sets its body's zoom and says whether it has a body; only a
    // zoom the page took is stored.
    std::weak_ptr<bool> alive = alive_;
    const int zoom = zoom_;
    view_.CallScriptFunction(L"setZoom", {FormatPageZoom(zoom)},
                             [alive, zoom](std::int32_t hr, const ZRScriptValue& v) {
                                 auto live = alive.lock();
                                 if (!live || !*live || hr != UI_S_OK ||
                                     v.type != ZRScriptValue::Type::Bool || !v.boolean) {
                                     return;
                                 }
                                 MCBookDataBase::Instance().SetContentPageZoom(zoom);
                             });
    if (ITomelReaderWeb* owner = view_.GetOwner()) owner->OnZoomChanged(static_cast<float>(zoom_));
}

bool ReadingViewInput::AutoScroll() const {
    return autoScroll_;
}

void ReadingViewInput::SetAutoScroll(bool on) {
    autoScroll_ = on;
}

}  // namespace Korvane
