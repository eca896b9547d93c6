// Update regions, paint contexts, layered windows and window shapes.
#include <algorithm>
#include <utility>

#include "platform/gui/WindowState.h"

namespace Korvane::platform {

using namespace detail;

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
bool ValidateRect(HWindow window, const Rect* rect) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (!rect) {
        w->update = Region();
    } else {
        w->update.Subtract(Region(*rect));
    }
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
    w->painting = clip;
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
    // What changed is the region the paint took, not its bounding box: two
    // controls far apart are two small rectangles, not the area between them.
    Region changed = std::move(w->painting);
    w->painting = Region();
    if (ps) {
        ps->dc = nullptr;
        if (!changed.IsEmpty()) S().backend->SurfaceChanged(*w, changed);
    }
}

const Bitmap* GetWindowSurface(HWindow window) {
    WindowRec* w = Find(window);
    return w ? w->surface.get() : nullptr;
}

bool UpdateLayeredWindow(HWindow window, const Point* position, const Size* size,
                         const Bitmap& source, Point sourcePoint, std::uint8_t constantAlpha) {
    WindowRec* w = Find(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return false;
    if (position || size) {
        Rect r = w->rect;
        int x = position ? position->x : r.left, y = position ? position->y : r.top;
        int cx = size ? size->cx : r.Width(), cy = size ? size->cy : r.Height();
        if (cx <= 0 || cy <= 0) return false;
        SetWindowPos(
            window, nullptr, x, y, cx, cy,
            SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
        if (!(w = Find(window))) return false;
    }
    ResizeSurface(*w);
    if (!w->surface) return false;
    Size sz = ClientSize(*w);
    if (sourcePoint.x < 0 || sourcePoint.y < 0 || sourcePoint.x + sz.cx > source.Width() ||
        sourcePoint.y + sz.cy > source.Height()) {
        return false;
    }
    DeviceContext dc(*w->surface);
    dc.ClearRect({0, 0, sz.cx, sz.cy}, 0);
    Rect src{sourcePoint.x, sourcePoint.y, sourcePoint.x + sz.cx, sourcePoint.y + sz.cy};
    dc.AlphaBlend({0, 0, sz.cx, sz.cy}, source, src, constantAlpha, true);
    w->layeredShown = true;
    w->update = Region();
    S().backend->SurfaceChanged(*w, Region(Rect{0, 0, sz.cx, sz.cy}));
    return true;
}

bool SetLayeredWindowAttributes(HWindow window, std::uint32_t, std::uint8_t alpha,
                                std::uint32_t flags) {
    WindowRec* w = Find(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || w->parent) return false;
    if ((flags & LWA_COLORKEY) || !(flags & LWA_ALPHA)) return false;
    // The window paints itself again; the whole of it is shown at `alpha`.
    w->layeredShown = false;
    w->opacity = alpha;
    S().backend->OpacityChanged(*w);
    InvalidateRect(window, nullptr, false);
    return true;
}

bool GetLayeredWindowAttributes(HWindow window, std::uint8_t* alpha) {
    WindowRec* w = Find(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return false;
    if (alpha) *alpha = w->opacity;
    return true;
}

bool SetWindowRegion(HWindow window, const Region* region, bool) {
    WindowRec* w = Find(window);
    if (!w) return false;
    if (region) {
        w->shape = *region;
    } else {
        w->shape.reset();
    }
    S().backend->ShapeChanged(*w);
    return true;
}

bool GetWindowRegion(HWindow window, Region* region) {
    WindowRec* w = Find(window);
    if (!w || !w->shape) return false;
    if (region) *region = *w->shape;
    return true;
}

}  // namespace Korvane::platform
