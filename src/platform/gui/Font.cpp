#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/core/Text.h"
#include "platform/gui/DrawInternal.h"
#include "platform/gui/FontAliases.h"

namespace Korvane::platform {

namespace {

constexpr const char* kCjkSans = kFallbackFaceFamilies;

std::wstring Lower(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = FoldCase(c);
    return out;
}

const std::set<std::wstring>& InstalledFamiliesLower() {
    static std::set<std::wstring> families = [] {
        std::set<std::wstring> out;
        for (const auto& f : ListFontFamilies()) out.insert(Lower(f));
        return out;
    }();
    return families;
}

}  // namespace

std::string MapFontFamily(std::wstring_view windowsFace) {
    std::wstring face = Lower(windowsFace);
    while (!face.empty() && face.back() == L' ') face.pop_back();
    while (!face.empty() && face.front() == L' ') face.erase(face.begin());
    if (face.empty()) return kCjkSans;
    const std::string known = WindowsFaceFamilies(face);
    if (!known.empty()) return known;
    if (face.find(L',') == std::wstring::npos && InstalledFamiliesLower().count(face)) {
        return WideToUtf8(windowsFace) + "," + kCjkSans;
    }
    return kCjkSans;
}

std::vector<std::wstring> ListFontFamilies() {
    std::vector<std::wstring> out;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &families, &n);
    for (int i = 0; i < n; ++i) out.push_back(Utf8ToWide(pango_font_family_get_name(families[i])));
    g_free(families);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

FontDesc GetDefaultGuiFontDesc() {
    FontDesc d;
    // The dialog face of the classic system: the interface is drawn in the
    // sans-serif face.
    d.face = L"MS Shell Dlg 2";
    d.height = 12;
    return d;
}

Font::Font() : impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    if (impl_->pango) pango_font_description_free(impl_->pango);
}

std::shared_ptr<Font> Font::Create(const FontDesc& desc) {
    std::shared_ptr<Font> font(new Font());
    Impl& f = *font->impl_;
    f.desc = desc;
    if (f.desc.height < 0) {
        f.desc.height = -f.desc.height;  // the classic "negative = character height"
    }
    if (f.desc.height == 0) f.desc.height = 12;
    f.desc.height = std::min(f.desc.height, 1000);
    int weight = desc.weight > 0 ? desc.weight : (desc.bold ? 700 : 400);
    f.desc.bold = weight >= 700;
    f.family = MapFontFamily(desc.face);
    f.pango = pango_font_description_new();
    pango_font_description_set_family(f.pango, f.family.c_str());
    pango_font_description_set_absolute_size(f.pango, f.desc.height * PANGO_SCALE);
    pango_font_description_set_weight(f.pango,
                                      static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(f.pango,
                                     desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    PangoContext* ctx = draw_detail::MeasureContext();
    PangoFontMetrics* m =
        pango_context_get_metrics(ctx, f.pango, pango_language_from_string("zh-cn"));
    TextMetrics& tm = f.metrics;
    tm.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    tm.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - f.desc.height);
    tm.externalLeading = 0;
    tm.aveCharWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m)));
    // Wide enough for any single character: full-width ideographs take one em.
    tm.maxCharWidth = std::max(tm.aveCharWidth * 2, f.desc.height + f.desc.height / 4 + 1);
    tm.overhang = 0;
    tm.weight = weight;
    tm.italic = desc.italic;
    pango_font_metrics_unref(m);
    return font;
}

const FontDesc& Font::Desc() const {
    return impl_->desc;
}
const TextMetrics& Font::Metrics() const {
    return impl_->metrics;
}
const std::string& Font::Family() const {
    return impl_->family;
}

namespace draw_detail {

PangoContext* MeasureContext() {
    thread_local PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        pango_context_set_language(c, pango_language_from_string("zh-cn"));
        return c;
    }();
    return ctx;
}

PangoLayout* MakeLayout(const Font& font, const std::string& utf8) {
    PangoLayout* layout = pango_layout_new(MeasureContext());
    pango_layout_set_font_description(layout, font.GetImpl()->pango);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (font.Desc().underline || font.Desc().strikeOut) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (font.Desc().underline) {
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (font.Desc().strikeOut) {
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    return layout;
}

int TextWidth(const Font& font, std::wstring_view text) {
    if (text.empty()) return 0;
    PangoLayout* layout = MakeLayout(font, WideToUtf8(text));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

std::vector<int> PartialExtents(const Font& font, std::wstring_view text) {
    std::vector<int> edges(text.size(), 0);
    if (text.empty()) return edges;
    // Byte offset of each character in the UTF-8 form (one character per
    // wide character: anything unencodable became U+FFFD).
    const std::string utf8 = WideToUtf8(text);
    std::vector<int> starts;
    starts.reserve(text.size() + 1);
    for (const char* p = utf8.c_str(); *p && starts.size() < text.size(); p = g_utf8_next_char(p)) {
        starts.push_back(static_cast<int>(p - utf8.c_str()));
    }
    while (starts.size() <= text.size()) starts.push_back(static_cast<int>(utf8.size()));
    PangoLayout* layout = MakeLayout(font, utf8);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    std::size_t ch = 0;
    do {
        int start = pango_layout_iter_get_index(iter);
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
        const int left = PANGO_PIXELS(logical.x);
        const int right = PANGO_PIXELS(logical.x + logical.width);
        // Characters before this cluster that had no cluster of their own
        // (parts of a cluster) end where the cluster starts.
        while (ch < text.size() && starts[ch + 1] <= start) edges[ch++] = left;
        std::size_t first = ch;
        int next = pango_layout_iter_next_cluster(iter) ? pango_layout_iter_get_index(iter)
                                                        : static_cast<int>(utf8.size());
        while (ch < text.size() && starts[ch] < next) ++ch;
        // Spread a cluster of several characters evenly.
        const std::size_t n = ch - first;
        for (std::size_t i = 0; i < n; ++i) {
            edges[first + i] = left + static_cast<int>((right - left) * static_cast<long>(i + 1) /
                                                       static_cast<long>(n));
        }
        if (next >= static_cast<int>(utf8.size())) break;
    } while (true);
    for (; ch < text.size(); ++ch) edges[ch] = ch ? edges[ch - 1] : 0;
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return edges;
}

std::size_t FittingCount(const std::vector<int>& edges, int width) {
    return static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), width) -
                                    edges.begin());
}

}  // namespace draw_detail
}  // namespace Korvane::platform
