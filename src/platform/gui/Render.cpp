// Borders, multi-line text, measurement and clips with alpha-carrying colours.
#include "platform/gui/Render.h"

#include <pango/pango.h>

#include <algorithm>

#include "platform/core/Text.h"

namespace Korvane::platform {

// ---------------------------------------------------------------------------
// Off-screen surfaces and alpha repair
// ---------------------------------------------------------------------------
bool MakeMemoryDIB(ZRMemoryDIB& dib, int width, int height) {
    if (dib.bitmap || dib.dc) return false;
    auto bitmap = Bitmap::Create(width, height);
    if (!bitmap) return false;
    dib.dc = std::make_unique<DeviceContext>(*bitmap);
    dib.bitmap = std::move(bitmap);
    dib.width = width;
    dib.height = height;
    return true;
}

void FreeMemoryDIB(ZRMemoryDIB& dib) {
    dib.dc.reset();
    dib.bitmap.reset();
    dib.width = dib.height = 0;
}

void PrimeAlpha(std::size_t byteCount, std::uint8_t* pixels) {
    if (!pixels) return;
    for (std::size_t i = 3; i < byteCount; i += 4) pixels[i] |= 1;
}

void FixAlphaAfterGdi(std::size_t byteCount, std::uint8_t* pixels) {
    if (!pixels) return;
    for (std::size_t i = 0; i + 3 < byteCount; i += 4) {
        if (pixels[i + 3] == 0) {
            pixels[i + 3] = 255;
        } else {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = pixels[i + 3] = 0;
        }
    }
}

namespace {

constexpr std::uint32_t Opaque(std::uint32_t argb) {
    return argb | 0xFF000000u;
}

// Draws `paint` (which draws at the origin with an opaque colour) into a
// surface of the rectangle's size and blends it onto the rectangle with the
// colour's alpha as constant opacity.
template <typename Paint>
void DrawBlended(DeviceContext& dc, const Rect& rect, std::uint8_t alpha, Paint paint) {
    if (rect.IsEmpty() || alpha == 0) return;
    ZRMemoryDIB dib;
    if (!MakeMemoryDIB(dib, rect.Width(), rect.Height())) return;
    paint(*dib.dc, Rect{0, 0, rect.Width(), rect.Height()});
    dc.AlphaBlend(rect, *dib.bitmap, {0, 0, rect.Width(), rect.Height()}, alpha, true);
    FreeMemoryDIB(dib);
}

}  // namespace

void DrawBorder(DeviceContext& dc, const Rect& rect, int penWidth, std::uint32_t argb) {
    if (ColorAlpha(argb) == 255) {
        dc.FrameRect(rect, penWidth, argb);
        return;
    }
    DrawBlended(dc, rect, ColorAlpha(argb),
                [&](DeviceContext& m, const Rect& r) { m.FrameRect(r, penWidth, Opaque(argb)); });
}

void DrawRoundBorder(DeviceContext& dc, const Rect& rect, int penWidth, int ellipseWidth,
                     int ellipseHeight, std::uint32_t argb) {
    if (ColorAlpha(argb) == 255) {
        dc.FrameRoundRect(rect, penWidth, ellipseWidth, ellipseHeight, argb);
        return;
    }
    DrawBlended(dc, rect, ColorAlpha(argb), [&](DeviceContext& m, const Rect& r) {
        m.FrameRoundRect(r, penWidth, ellipseWidth, ellipseHeight, Opaque(argb));
    });
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
Rect DrawTextMeasure(IFontSource& fonts, const std::wstring& fontName, Rect* out, DeviceContext& dc,
                     std::wstring_view text) {
    FontPtr old = dc.SelectFont(fonts.GetFontByName(fontName));
    Rect r{0, 0, 0, 0};
    dc.DrawText(text, r, DT_CALCRECT | DT_NOPREFIX);
    dc.SelectFont(old);
    if (out) *out = r;
    return r;
}

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// Whether a line may break before each character of `text` (index 0 never):
// between words for Latin text, between characters for Chinese, as Pango's
// line-breaking rules (Unicode line breaking) say.
std::vector<bool> BreakOpportunities(std::wstring_view text) {
    std::vector<bool> out(text.size(), false);
    if (text.empty()) return out;
    const std::string utf8 = WideToUtf8(text);
    std::vector<PangoLogAttr> attrs(text.size() + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, nullptr, attrs.data(),
                        static_cast<int>(attrs.size()));
    for (std::size_t i = 1; i < text.size(); ++i) out[i] = attrs[i].is_line_break != 0;
    return out;
}

}  // namespace

std::vector<std::wstring_view> WrapTextLine(const DeviceContext& dc, std::wstring_view text,
                                            int width) {
    std::vector<std::wstring_view> lines;
    const auto edges = dc.GetPartialExtents(text);
    const auto breaks = BreakOpportunities(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const int base = start > 0 ? edges[start - 1] : 0;
        std::size_t fit = start;  // characters [start, fit) fit the width
        while (fit < text.size() && edges[fit] - base <= width) ++fit;
        std::size_t end = text.size();
        if (fit < text.size()) {
            // Blanks hang past the edge: the break after them still counts.
            std::size_t reach = fit;
            while (reach < text.size() && IsBlank(text[reach])) ++reach;
            end = reach;
            if (reach < text.size()) {
                while (end > start && !breaks[end]) --end;
                // Not even one word fits: cut the word where the width ends.
                if (end == start) end = std::max(fit, start + 1);
            }
        }
        std::size_t shown = end;
        while (shown > start && IsBlank(text[shown - 1]) && end < text.size()) --shown;
        lines.push_back(text.substr(start, shown - start));
        start = end;
    }
    return lines;
}

namespace {

std::vector<std::wstring> SplitNonEmptyLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    std::wstring cur;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') {
            if (!cur.empty()) lines.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

}  // namespace

void DrawTextMultiline(DeviceContext& dc, Rect& rect, std::uint32_t format, int lineSpacing,
                       std::wstring_view text) {
    const auto lines = SplitNonEmptyLines(text);
    const int lineHeight = dc.GetTextMetrics().height;
    if (format & (DT_VCENTER | DT_CENTER | DT_CALCRECT)) {
        int available = rect.Width();
        if (available == 0 && (format & DT_CALCRECT)) available = 9999;
        int total = 0;
        int widest = 0;
        for (const auto& line : lines) {
            for (const auto& piece : WrapTextLine(dc, line, available)) {
                widest = std::max(widest, dc.GetTextExtent(piece).cx);
                total += lineHeight + lineSpacing;
            }
        }
        if (format & DT_CALCRECT) {
            rect.right = widest;
            rect.bottom = total;
            return;
        }
        if (format & DT_VCENTER) {
            rect.top += (rect.Height() - total) / 2;
            format &= ~DT_VCENTER;
        }
        if (format & DT_CENTER) {
            rect.left += (available - widest) / 2;
            format &= ~DT_CENTER;
        }
    }
    const std::uint32_t lineFormat =
        (format & ~(DT_WORDBREAK | DT_CALCRECT | DT_VCENTER | DT_BOTTOM)) | DT_SINGLELINE;
    const int width = rect.Width();
    for (const auto& line : lines) {
        const auto pieces = WrapTextLine(dc, line, width);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Rect r{rect.left, rect.top, rect.right, rect.top + lineHeight};
            if (rect.top + 2 * (lineHeight + lineSpacing) > rect.bottom) {
                // No room after this line: the rest of the paragraph is cut
                // with an ellipsis.
                const std::wstring_view rest =
                    std::wstring_view(line).substr(pieces[i].data() - line.data());
                dc.DrawText(rest, r, lineFormat | DT_END_ELLIPSIS);
                return;
            }
            dc.DrawText(pieces[i], r, lineFormat);
            rect.top += lineHeight + lineSpacing;
        }
    }
}

void DrawUIText(DeviceContext& dc, IFontSource& fonts, const Rect& rect, std::wstring_view text,
                std::uint32_t argb, const std::wstring& fontName, std::uint32_t format,
                int lineSpacing, bool forceBlend) {
    if (rect.IsEmpty() || text.empty()) return;
    // The program's texts are names and sentences (a book or a reader called
    // "A&B"), never labels with an access key: a '&' shows as it stands.
    format |= DT_NOPREFIX;
    FontPtr font = fonts.GetFontByName(fontName);
    auto draw = [&](DeviceContext& target, Rect r, std::uint32_t colour) {
        FontPtr oldFont = target.SelectFont(font);
        std::uint32_t oldColour = target.SetTextColor(colour);
        bool oldBk = target.IsBkTransparent();
        target.SetBkTransparent(true);
        if (format & DT_WORDBREAK) {
            DrawTextMultiline(target, r, format & ~DT_WORDBREAK, lineSpacing, text);
        } else {
            target.DrawText(text, r, format);
        }
        target.SetBkTransparent(oldBk);
        target.SetTextColor(oldColour);
        target.SelectFont(oldFont);
    };
    if (ColorAlpha(argb) == 255 && !forceBlend) {
        draw(dc, rect, argb);
        return;
    }
    DrawBlended(dc, rect, ColorAlpha(argb),
                [&](DeviceContext& m, const Rect& r) { draw(m, r, Opaque(argb)); });
}

// ---------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------
void GenerateClip(DeviceContext& dc, const Rect& rect, ZRRenderClip& clip) {
    clip.rect = rect;
    clip.dc = &dc;
    clip.saved = Region(dc.GetClipBox());
    clip.applied = Region(rect);
    dc.IntersectClip(clip.applied);
}

void GenerateRoundClip(DeviceContext& dc, const Rect& rect, int ellipseWidth, int ellipseHeight,
                       ZRRenderClip& clip) {
    if (ellipseWidth == 0 && ellipseHeight == 0) return;
    const int d = std::max(ellipseWidth, ellipseHeight);
    clip.rect = rect;
    clip.dc = &dc;
    clip.saved = Region(dc.GetClipBox());
    Region shape = Region::RoundRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1, d, d);
    if (ellipseWidth == 0) {
        shape.Union(Region(Rect{rect.left, rect.top, rect.right, rect.bottom - d + 1}));
    }
    if (ellipseHeight == 0) {
        shape.Union(Region(Rect{rect.left, rect.top + d, rect.right, rect.bottom}));
    }
    shape.Intersect(Region(rect));
    clip.applied = shape;
    dc.IntersectClip(clip.applied);
}

void RestoreClip(ZRRenderClip& clip) {
    if (!clip.dc) return;
    clip.dc->SelectClip(&clip.saved);
    clip.dc = nullptr;
    clip.saved = Region();
    clip.applied = Region();
}

}  // namespace Korvane::platform
