// A container that shows a still copy of another of the program's windows:
// the window's client area as last painted, taken when the window is set and
// stretched over the control, with the control's own painting and children
// on top. The copy does not follow later changes of the copied window.
#pragma once

#include <memory>

#include "platform/gui/Draw.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

class ZRDrawWnd : public ZRContainer {
public:
    ZRDrawWnd();
    ~ZRDrawWnd() override;

    // Takes a copy of the window's client area when the window has a painted
    // surface (otherwise the previous copy stays); the handle is stored in
    // every case. The control is not invalidated.
    void SetNativeWindow(platform::HWindow window) override;
    void SetHwnd(platform::HWindow window) { SetNativeWindow(window); }
    // Without a copy nothing at all is painted.
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;

    bool HasCopy() const { return copy_ != nullptr; }
    ZRRect GetSourceRect() const { return sourceRect_; }

private:
    std::unique_ptr<platform::Bitmap> copy_;
    ZRRect sourceRect_;
};

}  // namespace Korvane
