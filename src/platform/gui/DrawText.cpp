// Classic DrawText on Pango: lines, word wrapping, alignment, ellipses.
#include <algorithm>
#include <vector>

#include "platform/core/Text.h"
#include "platform/gui/DrawInternal.h"

namespace Korvane::platform {

using namespace draw_detail;

namespace {

constexpr std::wstring_view kEllipsis = L"...";

// Drops single '&' prefix marks; "&&" gives '&'.
std::wstring StripPrefixes(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 < text.size() && text[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

std::wstring ExpandTabs(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\t') {
            std::size_t n = 8 - out.size() % 8;
            out.append(n, L' ');
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    std::wstring cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

// Visual lines of one paragraph wrapped to `width` at word boundaries.
std::vector<std::wstring> WrapParagraph(const Font& font, const std::wstring& para, int width) {
    if (para.empty() || width <= 0) return {para};
    std::string utf8 = WideToUtf8(para);
    PangoLayout* layout = MakeLayout(font, utf8);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    std::vector<std::wstring> out;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        std::wstring piece =
            Utf8ToWide(std::string_view(utf8).substr(line->start_index, line->length));
        // Trailing blanks of a wrapped line are not drawn.
        while (!piece.empty() && piece.back() == L' ' && l->next) piece.pop_back();
        out.push_back(piece);
    }
    g_object_unref(layout);
    if (out.empty()) out.push_back(L"");
    return out;
}

// The longest prefix of `text` that fits `width` with "..." behind it.
std::wstring EndEllipsis(const Font& font, const std::wstring& text, int width) {
    const auto edges = PartialExtents(font, text);
    if (edges.empty() || edges.back() <= width) return text;
    const std::size_t n = FittingCount(edges, width - TextWidth(font, kEllipsis));
    return text.substr(0, n) + std::wstring(kEllipsis);
}

// Keeps the last path component and cuts the part before it: "C:/abc/.../name.txt".
std::wstring PathEllipsis(const Font& font, const std::wstring& text, int width) {
    if (TextWidth(font, text) <= width) return text;
    std::size_t sep = text.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep == 0) return EndEllipsis(font, text, width);
    std::wstring head = text.substr(0, sep);
    std::wstring tail = text.substr(sep);
    const int rest = TextWidth(font, std::wstring(kEllipsis) + tail);
    const std::size_t n = FittingCount(PartialExtents(font, head), width - rest);
    std::wstring result = head.substr(0, n) + std::wstring(kEllipsis) + tail;
    if (TextWidth(font, result) > width) {
        return EndEllipsis(font, std::wstring(kEllipsis) + tail, width);
    }
    return result;
}

void ShowLine(DeviceContext::Impl& dc, const Font& font, int x, int top, const std::wstring& text,
              int width) {
    cairo_t* cr = dc.cr;
    if (!cr) return;
    const TextMetrics& tm = font.Metrics();
    if (!dc.bkTransparent) {
        cairo_save(cr);
        SetSourceArgb(cr, dc.bkColor);
        cairo_rectangle(cr, x, top, width, tm.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (text.empty()) return;
    PangoLayout* layout = MakeLayout(font, WideToUtf8(text));
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    SetSourceArgb(cr, dc.textColor);
    cairo_move_to(cr, x, top + tm.ascent);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace

Size DeviceContext::GetTextExtent(std::wstring_view text) const {
    FontPtr font = GetFont();
    return {TextWidth(*font, text), font->Metrics().height};
}

std::vector<int> DeviceContext::GetPartialExtents(std::wstring_view text) const {
    return PartialExtents(*GetFont(), text);
}

void DeviceContext::TextOut(int x, int y, std::wstring_view text) {
    FontPtr font = GetFont();
    std::wstring t(text);
    ShowLine(*impl_, *font, x, y, t, TextWidth(*font, t));
}

int DeviceContext::DrawText(std::wstring_view input, Rect& rect, std::uint32_t format) {
    FontPtr font = GetFont();
    const TextMetrics& tm = font->Metrics();
    const int lineHeight = tm.height + ((format & DT_EXTERNALLEADING) ? tm.externalLeading : 0);
    std::wstring text = (format & DT_NOPREFIX) ? std::wstring(input) : StripPrefixes(input);
    if (format & DT_EXPANDTABS) text = ExpandTabs(text);

    const int width = rect.Width();
    std::vector<std::wstring> lines;
    if (format & DT_SINGLELINE) {
        std::replace(text.begin(), text.end(), L'\r', L' ');
        std::replace(text.begin(), text.end(), L'\n', L' ');
        lines.push_back(text);
    } else {
        for (auto& para : SplitLines(text)) {
            if ((format & DT_WORDBREAK) && width > 0) {
                for (auto& piece : WrapParagraph(*font, para, width)) {
                    lines.push_back(std::move(piece));
                }
            } else {
                lines.push_back(std::move(para));
            }
        }
    }
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    std::vector<int> widths;
    int maxWidth = 0;
    for (auto& line : lines) {
        if (ellipsis && width >= 0) {
            line = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(*font, line, width)
                                               : EndEllipsis(*font, line, width);
        }
        widths.push_back(TextWidth(*font, line));
        maxWidth = std::max(maxWidth, widths.back());
    }
    const int total = static_cast<int>(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        rect.right = rect.left + ((ellipsis && width > 0) ? std::min(maxWidth, width) : maxWidth);
        rect.bottom = rect.top + total;
        return total;
    }
    if (!impl_->cr) return total;

    int y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = rect.top + (rect.Height() - total) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect.bottom - total;
        }
    }
    cairo_save(impl_->cr);
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(impl_->cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(impl_->cr);
    }
    for (std::size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
        if (!(format & DT_NOCLIP) && y >= rect.bottom) break;
        int x = rect.left;
        if (format & DT_CENTER) {
            x = rect.left + (width - widths[i]) / 2;
        } else if (format & DT_RIGHT) {
            x = rect.right - widths[i];
        }
        ShowLine(*impl_, *font, x, y, lines[i], widths[i]);
    }
    cairo_restore(impl_->cr);
    return total;
}

}  // namespace Korvane::platform
