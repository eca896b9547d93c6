#include "ui/hosting/ZRDrawWnd.h"

#include "platform/gui/Window.h"

namespace Korvane {

ZRDrawWnd::ZRDrawWnd() = default;
ZRDrawWnd::~ZRDrawWnd() = default;

void ZRDrawWnd::SetNativeWindow(platform::HWindow window) {
    if (window) {
        const platform::Bitmap* surface = platform::GetWindowSurface(window);
        ZRRect client;
        if (surface && platform::GetClientRect(window, &client) && !client.IsEmpty()) {
            auto copy = platform::Bitmap::Create(client.Width(), client.Height());
            if (copy) {
                platform::DeviceContext dc(*copy);
                dc.BitBlt(0, 0, client.Width(), client.Height(), *surface, 0, 0);
                copy_ = std::move(copy);
                sourceRect_ = client;
            }
        }
    }
    ZRContainer::SetNativeWindow(window);
}

void ZRDrawWnd::DoPaint(platform::DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible() || !copy_ || platform::IntersectRects(update, pos_).IsEmpty()) return;
    dc.StretchBlt(pos_, *copy_, {0, 0, sourceRect_.Width(), sourceRect_.Height()});
    ZRContainer::DoPaint(dc, update);
}

}  // namespace Korvane
