// Private parts of the drawing objects (cairo and Pango); only the layer's own
// sources include this.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Draw.h"

namespace Korvane::platform {

struct Bitmap::Impl {
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
};

struct Region::Impl {
    cairo_region_t* region = nullptr;
};

struct Font::Impl {
    FontDesc desc;
    TextMetrics metrics;
    std::string family;
    PangoFontDescription* pango = nullptr;
};

struct DeviceContext::Impl {
    Bitmap* target = nullptr;
    cairo_t* cr = nullptr;
    std::optional<Region> clip;
    FontPtr font;
    std::uint32_t textColor = 0xFF000000u;
    std::uint32_t bkColor = 0xFFFFFFFFu;
    bool bkTransparent = true;
};

namespace draw_detail {

// The Pango context of the calling thread used for layout and measuring.
PangoContext* MeasureContext();
// A layout of one line of text in `font` (underline/strike-out applied).
PangoLayout* MakeLayout(const Font& font, const std::string& utf8);
// Width of one line of text in pixels.
int TextWidth(const Font& font, std::wstring_view text);
// Right edge of each character of one line of text laid out as a whole.
std::vector<int> PartialExtents(const Font& font, std::wstring_view text);
// Number of leading characters whose laid-out width fits `width` (0..size).
std::size_t FittingCount(const std::vector<int>& edges, int width);
void SetSourceArgb(cairo_t* cr, std::uint32_t argb);
cairo_surface_t* SurfaceOf(const Bitmap& bitmap);
cairo_region_t* RegionOf(const Region& region);
// Applies the context's clip to its cairo context.
void ApplyClip(DeviceContext::Impl& dc);

}  // namespace draw_detail
}  // namespace Korvane::platform
