// The reading view's keys, zoom and automatic scrolling. The browser's host
// window gets the keys and the pointer input of the page as window
// messages; the view puts its own procedure in front of the host's to add
// the reader's keys, and passes every message on.
#include <algorithm>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "reader/ZRTomelReaderWeb.h"

namespace Korvane {

namespace {

const wchar_t kViewProperty[] = L"hWndObject";
constexpr int kVkF5 = platform::VK_F1 + 4;
constexpr int kVkF11 = platform::VK_F1 + 10;
constexpr int kZoomStep = 10, kZoomMin = -80, kZoomMax = 1000;

}  // namespace

bool ZRTomelReaderWeb::SubclassBrowserWindow(platform::HWindow window) {
    if (!window || !platform::IsWindow(window)) return false;
    platform::SetProp(window, kViewProperty, this);
    SavedWndProc = platform::SetWindowProc(window, &ZRTomelReaderWeb::BrowserWindowProc);
    subclassed_ = window;
    return true;
}

void ZRTomelReaderWeb::UnsubclassBrowserWindow() {
    if (!subclassed_) return;
    if (platform::IsWindow(subclassed_)) {
        platform::SetWindowProc(subclassed_, SavedWndProc);
        platform::RemoveProp(subclassed_, kViewProperty);
    }
    subclassed_ = nullptr;
    SavedWndProc = nullptr;
}

LResult ZRTomelReaderWeb::BrowserWindowProc(platform::HWindow hwnd, std::uint32_t message,
                                            WParam wParam, LParam lParam) {
    // The page covers the window: its background is never erased.
    if (message == platform::WM_ERASEBKGND) return 1;
    auto* view = static_cast<ZRTomelReaderWeb*>(platform::GetProp(hwnd, kViewProperty));
    if (!view) return platform::DefWindowProc(hwnd, message, wParam, lParam);
    const platform::WindowProc saved = view->SavedWndProc;
    view->OnBrowserMessage(message, wParam, lParam);
    // The view may be gone now (a key closed the reader); the procedure it
    // saved is a plain function and still right for this window.
    if (!saved) return platform::DefWindowProc(hwnd, message, wParam, lParam);
    return platform::CallWindowProc(saved, hwnd, message, wParam, lParam);
}

void ZRTomelReaderWeb::OnBrowserMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    const int key = static_cast<int>(wParam);
    switch (message) {
        case platform::WM_KEYDOWN:
            if (key == platform::VK_ESCAPE || key == kVkF11) {
                if (OwnerWindow) {
                    platform::PostMessage(OwnerWindow->GetHWND(), platform::WM_KEYDOWN, wParam,
                                          lParam);
                }
            } else if (key == '0' && platform::GetKeyState(platform::VK_CONTROL) < 0 && Zoom != 0) {
                Zoom = 0;
                ApplyZoom();
            }
            break;
        case platform::WM_KEYUP:
            // The window learns that F11 is up again.
            if (key == kVkF11 && OwnerWindow) {
                platform::PostMessage(OwnerWindow->GetHWND(), platform::WM_KEYUP, wParam, lParam);
            }
            if (!Shows(L"content.html")) break;
            if (key == kVkF5) {
                if (Owner) Owner->ReaderRefresh();
            } else if (key == platform::VK_LEFT) {
                PreviousChapter();
            } else if (key == platform::VK_RIGHT) {
                NextChapter();
            } else if (key == platform::VK_RETURN) {
                ShowChapterList();
            }
            break;
        case platform::WM_LBUTTONDOWN:
            if (Shows(L"content.html")) AutoScroll = false;
            break;
        case platform::WM_LBUTTONDBLCLK:
            if (Shows(L"content.html")) AutoScroll = true;
            break;
        case platform::WM_MOUSEWHEEL:
            if (!(wParam & platform::MK_CONTROL)) break;
            if (static_cast<std::int16_t>((wParam >> 16) & 0xFFFF) > 0) {
                if (Zoom < kZoomMax) Zoom += kZoomStep;
            } else if (Zoom > kZoomMin) {
                Zoom -= kZoomStep;
            }
            ApplyZoom();
            break;
        default:
            break;
    }
}

void ZRTomelReaderWeb::ApplyZoom() {
    // The page sets its body's zoom and says whether it has a body; only a
    // zoom the page took is stored.
    std::weak_ptr<bool> alive = alive_;
    const int zoom = Zoom;
    ZRWebBrowser::CallScriptFunction(L"setZoom", {FormatPageZoom(zoom)},
                                     [alive, zoom](std::int32_t hr, const ZRScriptValue& v) {
                                         auto live = alive.lock();
                                         if (!live || !*live || hr != UI_S_OK ||
                                             v.type != ZRScriptValue::Type::Bool || !v.boolean) {
                                             return;
                                         }
                                         MCBookDataBase::Instance().SetContentPageZoom(zoom);
                                     });
    if (Owner) Owner->OnZoomChanged(static_cast<float>(Zoom));
}

}  // namespace Korvane
