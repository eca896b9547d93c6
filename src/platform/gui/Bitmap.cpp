#include <cstring>

#include "platform/gui/DrawInternal.h"

namespace Korvane::platform {

namespace {
constexpr int kMaxSide = 16384;
}

Bitmap::Bitmap() : impl_(std::make_unique<Impl>()) {}

Bitmap::~Bitmap() {
    if (impl_->surface) cairo_surface_destroy(impl_->surface);
}

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    std::unique_ptr<Bitmap> b(new Bitmap());
    b->impl_->surface = s;
    b->impl_->width = width;
    b->impl_->height = height;
    return b;
}

int Bitmap::Width() const {
    return impl_->width;
}
int Bitmap::Height() const {
    return impl_->height;
}
int Bitmap::Pitch() const {
    return cairo_image_surface_get_stride(impl_->surface) / 4;
}

std::uint32_t* Bitmap::Bits() {
    cairo_surface_flush(impl_->surface);
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(impl_->surface));
}

const std::uint32_t* Bitmap::Bits() const {
    cairo_surface_flush(impl_->surface);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(impl_->surface));
}

std::uint32_t Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0;
    return Bits()[static_cast<std::size_t>(y) * Pitch() + x];
}

void Bitmap::SetPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return;
    Bits()[static_cast<std::size_t>(y) * Pitch() + x] = argb;
    MarkDirty();
}

void Bitmap::MarkDirty() {
    cairo_surface_mark_dirty(impl_->surface);
}

std::unique_ptr<Bitmap> Bitmap::Clone() const {
    auto copy = Create(impl_->width, impl_->height);
    if (!copy) return nullptr;
    std::memcpy(copy->Bits(), Bits(), static_cast<std::size_t>(Pitch()) * 4 * impl_->height);
    copy->MarkDirty();
    return copy;
}

namespace draw_detail {
cairo_surface_t* SurfaceOf(const Bitmap& bitmap) {
    return bitmap.GetImpl()->surface;
}
}  // namespace draw_detail

}  // namespace Korvane::platform
