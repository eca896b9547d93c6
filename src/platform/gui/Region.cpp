#include <algorithm>
#include <cmath>

#include "platform/gui/DrawInternal.h"

namespace Korvane::platform {

namespace {
cairo_rectangle_int_t ToCairo(const Rect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}
}  // namespace

Region::Region() : impl_(std::make_unique<Impl>()) {
    impl_->region = cairo_region_create();
}

Region::Region(const Rect& rect) : impl_(std::make_unique<Impl>()) {
    if (rect.IsEmpty()) {
        impl_->region = cairo_region_create();
    } else {
        cairo_rectangle_int_t r = ToCairo(rect);
        impl_->region = cairo_region_create_rectangle(&r);
    }
}

Region::Region(const Region& other) : impl_(std::make_unique<Impl>()) {
    impl_->region = cairo_region_copy(other.impl_->region);
}

Region& Region::operator=(const Region& other) {
    if (this != &other) {
        cairo_region_t* copy = cairo_region_copy(other.impl_->region);
        cairo_region_destroy(impl_->region);
        impl_->region = copy;
    }
    return *this;
}

Region::Region(Region&& other) noexcept : impl_(std::make_unique<Impl>()) {
    impl_->region = other.impl_->region;
    other.impl_->region = cairo_region_create();
}

Region& Region::operator=(Region&& other) noexcept {
    if (this != &other) std::swap(impl_->region, other.impl_->region);
    return *this;
}

Region::~Region() {
    if (impl_ && impl_->region) cairo_region_destroy(impl_->region);
}

Region Region::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                         int ellipseHeight) {
    // The shape covers [left, right - 1) x [top, bottom - 1).
    const int w = right - 1 - left;
    const int h = bottom - 1 - top;
    Region result;
    if (w <= 0 || h <= 0) return result;
    const int ew = std::clamp(ellipseWidth, 0, w);
    const int eh = std::clamp(ellipseHeight, 0, h);
    if (ew < 2 || eh < 2) return Region(Rect{left, top, left + w, top + h});
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    auto insetFor = [&](int row) {
        // Distance of the row's centre from the nearest ellipse centre row.
        double yc = row + 0.5;
        double dy = 0;
        if (yc < ry) {
            dy = ry - yc;
        } else if (yc > h - ry) {
            dy = yc - (h - ry);
        }
        if (dy <= 0) return 0;
        double t = 1.0 - (dy * dy) / (ry * ry);
        double dx = t > 0 ? rx * std::sqrt(t) : 0;
        return static_cast<int>(std::lround(rx - dx));
    };
    int runStart = 0;
    int runInset = insetFor(0);
    for (int row = 1; row <= h; ++row) {
        int inset = row < h ? insetFor(row) : -1;
        if (inset != runInset) {
            if (w - 2 * runInset > 0) {
                result.Union(
                    Region(Rect{left + runInset, top + runStart, left + w - runInset, top + row}));
            }
            runStart = row;
            runInset = inset;
        }
    }
    return result;
}

void Region::Union(const Region& other) {
    cairo_region_union(impl_->region, other.impl_->region);
}
void Region::Intersect(const Region& other) {
    cairo_region_intersect(impl_->region, other.impl_->region);
}
void Region::Subtract(const Region& other) {
    cairo_region_subtract(impl_->region, other.impl_->region);
}
void Region::Xor(const Region& other) {
    cairo_region_xor(impl_->region, other.impl_->region);
}
void Region::Offset(int dx, int dy) {
    cairo_region_translate(impl_->region, dx, dy);
}
bool Region::IsEmpty() const {
    return cairo_region_is_empty(impl_->region);
}
bool Region::Contains(Point p) const {
    return cairo_region_contains_point(impl_->region, p.x, p.y);
}

Rect Region::Bounds() const {
    if (IsEmpty()) return {};
    cairo_rectangle_int_t r;
    cairo_region_get_extents(impl_->region, &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

std::vector<Rect> Region::Rects() const {
    std::vector<Rect> out;
    int n = cairo_region_num_rectangles(impl_->region);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(impl_->region, i, &r);
        out.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return out;
}

bool Region::operator==(const Region& other) const {
    return cairo_region_equal(impl_->region, other.impl_->region);
}

namespace draw_detail {
cairo_region_t* RegionOf(const Region& region) {
    return region.GetImpl()->region;
}
}  // namespace draw_detail

}  // namespace Korvane::platform
