#include "app/downloads/MCAdvertWnd.h"

#include <cwctype>

#include "app/shelf/MCShelfLayout.h"
#include "app/web/ZRTomelWeb.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kStylePopup = 0x80000000u;
// WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW
constexpr std::uint32_t kExStyleAdvert = 0x08080088u;

bool IsWebAddress(const std::wstring& address) {
    auto starts = [&](const wchar_t* scheme) {
        const std::wstring prefix = scheme;
        if (address.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (static_cast<wchar_t>(std::towlower(address[i])) != prefix[i]) return false;
        }
        return true;
    };
    return starts(L"https://") || starts(L"http://");
}

}  // namespace

HWindow MCAdvertWnd::CreateHidden() {
    return Create(nullptr, L"", kStylePopup, kExStyleAdvert, p::CW_USEDEFAULT, p::CW_USEDEFAULT,
                  p::CW_USEDEFAULT, p::CW_USEDEFAULT);
}

void MCAdvertWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCAdvertWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    PaintManager().Init(window_);
    AttachShelfLayout(PaintManager(), "AdvertWnd");
    PaintManager().AddNotifier(this);
    // The page's calls (its close button) come to this window.
    if (ZRTomelWeb* view = View()) view->SetSink(this);
    const ZRSize size = PaintManager().GetMinInfo();
    if (size.cx > 0 && size.cy > 0) {
        p::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                        p::SWP_NOMOVE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    }
    handled = true;
    return 0;
}

LResult MCAdvertWnd::OnNcActivate(std::uint32_t, WParam, LParam, bool& handled) {
    // No frame of the system's is painted for a pop-up without one.
    handled = !p::IsIconic(window_);
    return 1;
}

bool MCAdvertWnd::ShowAdvert(HWindow mainWindow, const std::wstring& address) {
    // The service names the page; a file, script or other address is not
    // loaded into a view that pages can call the program from.
    if (!IsWebAddress(address)) return false;
    address_ = address;
    const ZRRect work = p::GetWorkArea(mainWindow);
    p::SetWindowPos(window_, nullptr, work.right - (kWidth + 2), work.bottom - kHeight, 0, 0,
                    p::SWP_NOSIZE | p::SWP_NOZORDER | p::SWP_NOACTIVATE);
    if (ZRTomelWeb* view = View()) view->Navigate(address);
    FadeIn();
    return true;
}

ZRTomelWeb* MCAdvertWnd::View() {
    ZRControl* control = PaintManager().FindControlById(kView);
    return control ? control->As<ZRTomelWeb>() : nullptr;
}

void MCAdvertWnd::DlgCancel() {
    ShowWindow(false, true);
}

void MCAdvertWnd::OnFadedOut() {
    ShowWindow(false, true);
}

}  // namespace Korvane
