#include <algorithm>
#include <utility>

#include "platform/gui/DrawInternal.h"

namespace Korvane::platform {

using namespace draw_detail;

namespace {

const FontPtr& DefaultFont() {
    thread_local FontPtr font = Font::Create(GetDefaultGuiFontDesc());
    return font;
}

void PathRegion(cairo_t* cr, const Region& region) {
    for (const Rect& r : region.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
}

// Fills the path `addPath` makes with one colour, composited with `op`.
template <class AddPath>
void FillPath(cairo_t* cr, cairo_operator_t op, std::uint32_t argb, AddPath addPath) {
    cairo_save(cr);
    cairo_set_operator(cr, op);
    cairo_new_path(cr);
    addPath();
    SetSourceArgb(cr, argb);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

namespace draw_detail {

void SetSourceArgb(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ColorRed(argb) / 255.0, ColorGreen(argb) / 255.0,
                          ColorBlue(argb) / 255.0, ColorAlpha(argb) / 255.0);
}

void ApplyClip(DeviceContext::Impl& dc) {
    if (!dc.cr) return;
    cairo_reset_clip(dc.cr);
    if (dc.clip) {
        cairo_new_path(dc.cr);
        PathRegion(dc.cr, *dc.clip);
        cairo_clip(dc.cr);
    }
}

}  // namespace draw_detail

DeviceContext::DeviceContext() : impl_(std::make_unique<Impl>()) {}

DeviceContext::DeviceContext(Bitmap& target) : impl_(std::make_unique<Impl>()) {
    SelectBitmap(&target);
}

DeviceContext::~DeviceContext() {
    if (impl_->cr) cairo_destroy(impl_->cr);
}

Bitmap* DeviceContext::SelectBitmap(Bitmap* target) {
    Bitmap* old = impl_->target;
    if (impl_->cr) {
        cairo_destroy(impl_->cr);
        impl_->cr = nullptr;
    }
    impl_->target = target;
    impl_->clip.reset();
    if (target) {
        impl_->cr = cairo_create(SurfaceOf(*target));
        cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_NONE);
    }
    return old;
}

Bitmap* DeviceContext::GetBitmap() const {
    return impl_->target;
}

void DeviceContext::SelectClip(const Region* clip) {
    if (clip) {
        impl_->clip = *clip;
    } else {
        impl_->clip.reset();
    }
    ApplyClip(*impl_);
}

void DeviceContext::IntersectClip(const Region& clip) {
    if (impl_->clip) {
        impl_->clip->Intersect(clip);
    } else {
        Region r = GetClipRegion();
        r.Intersect(clip);
        impl_->clip = std::move(r);
    }
    ApplyClip(*impl_);
}

void DeviceContext::IntersectClipRect(const Rect& rect) {
    IntersectClip(Region(rect));
}

Region DeviceContext::GetClipRegion() const {
    if (impl_->clip) return *impl_->clip;
    if (!impl_->target) return Region();
    return Region(Rect{0, 0, impl_->target->Width(), impl_->target->Height()});
}

Rect DeviceContext::GetClipBox() const {
    if (!impl_->target) return {};
    Rect whole{0, 0, impl_->target->Width(), impl_->target->Height()};
    if (!impl_->clip) return whole;
    return IntersectRects(impl_->clip->Bounds(), whole);
}

void DeviceContext::FillRect(const Rect& rect, std::uint32_t argb) {
    if (!impl_->cr || rect.IsEmpty() || ColorAlpha(argb) == 0) return;
    cairo_t* cr = impl_->cr;
    FillPath(cr, CAIRO_OPERATOR_OVER, argb,
             [&] { cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height()); });
}

void DeviceContext::ClearRect(const Rect& rect, std::uint32_t argb) {
    if (!impl_->cr || rect.IsEmpty()) return;
    cairo_t* cr = impl_->cr;
    FillPath(cr, CAIRO_OPERATOR_SOURCE, argb,
             [&] { cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height()); });
}

void DeviceContext::FillRegion(const Region& region, std::uint32_t argb) {
    if (!impl_->cr || region.IsEmpty() || ColorAlpha(argb) == 0) return;
    cairo_t* cr = impl_->cr;
    FillPath(cr, CAIRO_OPERATOR_OVER, argb, [&] { PathRegion(cr, region); });
}

void DeviceContext::FrameRect(const Rect& rect, int penWidth, std::uint32_t argb) {
    if (rect.IsEmpty() || penWidth <= 0) return;
    Region frame(rect);
    Rect inner{rect.left + penWidth, rect.top + penWidth, rect.right - penWidth,
               rect.bottom - penWidth};
    frame.Subtract(Region(inner));
    FillRegion(frame, argb);
}

void DeviceContext::FrameRoundRect(const Rect& rect, int penWidth, int ellipseWidth,
                                   int ellipseHeight, std::uint32_t argb) {
    if (rect.IsEmpty() || penWidth <= 0) return;
    Region frame = Region::RoundRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1,
                                     ellipseWidth, ellipseHeight);
    Region inner =
        Region::RoundRect(rect.left + penWidth, rect.top + penWidth, rect.right + 1 - penWidth,
                          rect.bottom + 1 - penWidth, std::max(0, ellipseWidth - 2 * penWidth),
                          std::max(0, ellipseHeight - 2 * penWidth));
    frame.Subtract(inner);
    FillRegion(frame, argb);
}

void DeviceContext::FillRoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight,
                                  std::uint32_t argb) {
    if (rect.IsEmpty()) return;
    FillRegion(Region::RoundRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1, ellipseWidth,
                                 ellipseHeight),
               argb);
}

void DeviceContext::DrawLine(Point from, Point to, int penWidth, std::uint32_t argb) {
    if (!impl_->cr || penWidth <= 0 || ColorAlpha(argb) == 0) return;
    const int half = penWidth / 2;
    if (from.y == to.y) {
        FillRect({std::min(from.x, to.x) + (from.x > to.x ? 1 : 0), from.y - half,
                  std::max(from.x, to.x) + (from.x > to.x ? 1 : 0), from.y - half + penWidth},
                 argb);
        return;
    }
    if (from.x == to.x) {
        FillRect({from.x - half, std::min(from.y, to.y) + (from.y > to.y ? 1 : 0),
                  from.x - half + penWidth, std::max(from.y, to.y) + (from.y > to.y ? 1 : 0)},
                 argb);
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    SetSourceArgb(cr, argb);
    cairo_set_line_width(cr, penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

// Draws srcRect of src onto dstRect, scaled with nearest-neighbour sampling
// and the source's own edge pixels repeated outside it.
void Blit(cairo_t* cr, const Rect& dstRect, cairo_surface_t* src, const Rect& srcRect,
          cairo_operator_t op, double alpha) {
    if (!cr || dstRect.IsEmpty() || srcRect.IsEmpty()) return;
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(src, srcRect.left, srcRect.top,
                                                              srcRect.Width(), srcRect.Height());
    cairo_save(cr);
    cairo_rectangle(cr, dstRect.left, dstRect.top, dstRect.Width(), dstRect.Height());
    cairo_clip(cr);
    cairo_translate(cr, dstRect.left, dstRect.top);
    cairo_scale(cr, static_cast<double>(dstRect.Width()) / srcRect.Width(),
                static_cast<double>(dstRect.Height()) / srcRect.Height());
    cairo_set_source_surface(cr, sub, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, op);
    if (alpha >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_surface_destroy(sub);
}

Rect ClampToBitmap(const Rect& r, const Bitmap& b) {
    return IntersectRects(r, Rect{0, 0, b.Width(), b.Height()});
}

}  // namespace

void DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy) {
    Rect s = ClampToBitmap(Rect{sx, sy, sx + width, sy + height}, src);
    if (s.IsEmpty()) return;
    Rect d{x + (s.left - sx), y + (s.top - sy), x + (s.left - sx) + s.Width(),
           y + (s.top - sy) + s.Height()};
    Blit(impl_->cr, d, SurfaceOf(src), s, CAIRO_OPERATOR_SOURCE, 1.0);
}

void DeviceContext::StretchBlt(const Rect& dstRect, const Bitmap& src, const Rect& srcRect) {
    if (ClampToBitmap(srcRect, src) != srcRect) return;
    Blit(impl_->cr, dstRect, SurfaceOf(src), srcRect, CAIRO_OPERATOR_SOURCE, 1.0);
}

void DeviceContext::AlphaBlend(const Rect& dstRect, const Bitmap& src, const Rect& srcRect,
                               std::uint8_t constantAlpha, bool perPixelAlpha) {
    if (constantAlpha == 0 || ClampToBitmap(srcRect, src) != srcRect) return;
    if (perPixelAlpha) {
        Blit(impl_->cr, dstRect, SurfaceOf(src), srcRect, CAIRO_OPERATOR_OVER,
             constantAlpha / 255.0);
        return;
    }
    // The same pixels seen without their alpha byte.
    cairo_surface_t* s = SurfaceOf(src);
    cairo_surface_flush(s);
    cairo_surface_t* opaque = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(s), CAIRO_FORMAT_RGB24, src.Width(), src.Height(),
        cairo_image_surface_get_stride(s));
    Blit(impl_->cr, dstRect, opaque, srcRect, CAIRO_OPERATOR_OVER, constantAlpha / 255.0);
    cairo_surface_destroy(opaque);
}

FontPtr DeviceContext::SelectFont(FontPtr font) {
    FontPtr old = impl_->font ? impl_->font : DefaultFont();
    impl_->font = std::move(font);
    return old;
}

FontPtr DeviceContext::GetFont() const {
    return impl_->font ? impl_->font : DefaultFont();
}

std::uint32_t DeviceContext::SetTextColor(std::uint32_t argb) {
    return std::exchange(impl_->textColor, argb);
}
std::uint32_t DeviceContext::GetTextColor() const {
    return impl_->textColor;
}
void DeviceContext::SetBkTransparent(bool transparent) {
    impl_->bkTransparent = transparent;
}
bool DeviceContext::IsBkTransparent() const {
    return impl_->bkTransparent;
}
std::uint32_t DeviceContext::SetBkColor(std::uint32_t argb) {
    return std::exchange(impl_->bkColor, argb);
}
TextMetrics DeviceContext::GetTextMetrics() const {
    return GetFont()->Metrics();
}

}  // namespace Korvane::platform
