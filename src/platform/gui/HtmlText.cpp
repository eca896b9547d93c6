// Text with inline formatting tags: {b font} {u font} {f font} {c #rrggbb}
// {n} {p n} {x n} {y n} {r}raw{/r} {s}; angle brackets work as braces.
#include <algorithm>
#include <cwctype>
#include <optional>

#include "platform/core/Text.h"
#include "platform/gui/Render.h"

namespace Korvane::platform {

namespace {

// Largest move or line height a tag may ask for.
constexpr int kMaxAdvance = 100000;

bool IsOpen(wchar_t c) {
    return c == L'{' || c == L'<';
}
bool IsClose(wchar_t c) {
    return c == L'}' || c == L'>';
}

// Letters and digits of words that should not be broken; ideographs and
// punctuation allow a break after them.
bool IsWordChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           (c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7);
}

struct Token {
    enum Kind { Text, Tag, Close, Break } kind = Text;
    std::wstring text;   // Text: the characters; Tag: the parameter
    wchar_t letter = 0;  // Tag and Close
};

// Cuts the text into runs, tags and line breaks.
std::vector<Token> Tokenize(std::wstring_view s) {
    std::vector<Token> out;
    std::wstring run;
    auto flush = [&] {
        if (!run.empty()) out.push_back({Token::Text, std::move(run), 0});
        run.clear();
    };
    bool raw = false;
    std::size_t i = 0;
    while (i < s.size()) {
        wchar_t c = s[i];
        if (c == L'\n') {
            flush();
            out.push_back({Token::Break, {}, 0});
            ++i;
            continue;
        }
        if (raw) {
            if (IsOpen(c) && i + 3 < s.size() && s[i + 1] == L'/' && s[i + 2] == L'r' &&
                IsClose(s[i + 3])) {
                flush();
                raw = false;
                i += 4;
                continue;
            }
            run += c;
            ++i;
            continue;
        }
        if (IsOpen(c) && i + 2 < s.size() && s[i + 1] >= L'a' && s[i + 1] <= L'z' &&
            (s[i + 2] == L' ' || IsClose(s[i + 2]))) {
            flush();
            Token t{Token::Tag, {}, s[i + 1]};
            std::size_t j = i + 2;
            if (s[j] == L' ') ++j;
            std::size_t end = j;
            while (end < s.size() && !IsClose(s[end])) ++end;
            t.text = std::wstring(s.substr(j, end - j));
            i = end < s.size() ? end + 1 : end;
            if (t.letter == L'r') raw = true;
            out.push_back(std::move(t));
            continue;
        }
        if (IsOpen(c) && i + 2 < s.size() && s[i + 1] == L'/') {
            flush();
            Token t{Token::Close, {}, s[i + 2]};
            std::size_t end = i + 2;
            while (end < s.size() && !IsClose(s[end])) ++end;
            i = end < s.size() ? end + 1 : end;
            out.push_back(std::move(t));
            continue;
        }
        if (i + 2 < s.size() &&
            ((c == L'<' && (s[i + 1] == L'{' || s[i + 1] == L'}') && s[i + 2] == L'>') ||
             (c == L'{' && (s[i + 1] == L'<' || s[i + 1] == L'>') && s[i + 2] == L'}'))) {
            run += s[i + 1];
            i += 3;
            continue;
        }
        run += c;
        ++i;
    }
    flush();
    return out;
}

int ParseInt(const std::wstring& s) {
    int v = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == L' ') ++i;
    bool neg = i < s.size() && s[i] == L'-';
    if (neg) ++i;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        v = std::min(v * 10 + (s[i] - L'0'), 1000000);
    }
    return neg ? -v : v;
}

std::uint32_t ParseColour(const std::wstring& s) {
    std::uint32_t v = 0;
    for (wchar_t c : s) {
        if (c == L'#' || c == L' ') continue;
        const int d = HexDigitValue(c);
        if (d < 0) break;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return 0xFF000000u | (v & 0xFFFFFFu);
}

// Position in the token list: token index and offset inside a text token.
struct Pos {
    std::size_t token = 0;
    std::size_t offset = 0;
};

struct LineResult {
    Pos next;
    bool bgOpaque = false;
    int width = 0;  // right end of the line, relative to the rectangle's left
    int height = 0;
    bool stop = false;  // nothing more to lay out
};

class HtmlLayout {
public:
    HtmlLayout(DeviceContext& dc, IFontSource& fonts, const Rect& rect, std::uint32_t colour,
               const std::wstring& fontName, std::uint32_t format, std::vector<Token> tokens)
        : dc_(dc),
          fonts_(fonts),
          rect_(rect),
          colour_(colour),
          format_(format),
          tokens_(std::move(tokens)) {
        defaultFont_ = fonts_.GetFontByName(fontName);
    }

    // Lays out (and with `draw` paints) one line starting at `start`.
    LineResult Line(Pos start, bool bgOpaque, int top, int lineHeight, bool draw) {
        const bool single = (format_ & DT_SINGLELINE) != 0;
        FontPtr font = defaultFont_;
        std::uint32_t colour = colour_;
        LineResult res;
        res.bgOpaque = bgOpaque;
        int height = font->Metrics().height + font->Metrics().externalLeading;
        std::optional<int> fixedHeight;
        int x = rect_.left;
        Pos p = start;
        auto raise = [&](const FontPtr& f) {
            height = std::max(height, f->Metrics().height + f->Metrics().externalLeading);
        };
        auto finish = [&](Pos next, bool stop) {
            res.next = next;
            res.stop = stop;
            res.width = x - rect_.left;
            res.height = fixedHeight ? *fixedHeight : height;
            return res;
        };
        while (p.token < tokens_.size()) {
            const Token& t = tokens_[p.token];
            Pos after{p.token + 1, 0};
            if (t.kind == Token::Break) {
                if (single) {
                    p = after;
                    continue;
                }
                return finish(after, false);
            }
            if (t.kind == Token::Tag) {
                switch (t.letter) {
                    case L'b':
                    case L'u': {
                        bool already = t.letter == L'b' ? defaultFont_->Desc().bold
                                                        : defaultFont_->Desc().underline;
                        if (!already) {
                            font = fonts_.GetFontByName(t.text);
                            raise(font);
                        }
                        break;
                    }
                    case L'f':
                        font = fonts_.GetFontByName(t.text);
                        raise(font);
                        break;
                    case L'c':
                        colour = ParseColour(t.text);
                        break;
                    case L'n':
                        if (!single) return finish(after, false);
                        break;
                    case L'p':
                        if (!single && x > rect_.left) {
                            return finish(p, false);  // the tag starts the next line
                        }
                        height = std::max(height, std::clamp(ParseInt(t.text), 0, kMaxAdvance) +
                                                      font->Metrics().height);
                        break;
                    case L'x':
                        // Pixels to the right; kept within reach of the rectangle.
                        x = std::min(x + std::max(0, ParseInt(t.text)), rect_.right + kMaxAdvance);
                        break;
                    case L'y':
                        fixedHeight = std::clamp(ParseInt(t.text), 0, kMaxAdvance);
                        break;
                    case L's':
                        res.bgOpaque = !res.bgOpaque;
                        break;
                    default:
                        break;
                }
                p = after;
                continue;
            }
            if (t.kind == Token::Close) {
                switch (t.letter) {
                    case L'b':
                    case L'f':
                    case L'u':
                        if (font->Desc().italic && !defaultFont_->Desc().italic) {
                            x += font->Metrics().overhang / 2;
                        }
                        font = defaultFont_;
                        break;
                    case L'c':
                        colour = colour_;
                        break;
                    case L'p':
                        if (!single && x > rect_.left) return finish(after, false);
                        break;
                    case L's':
                        res.bgOpaque = !res.bgOpaque;
                        break;
                    default:
                        break;
                }
                p = after;
                continue;
            }
            // A run of text.
            std::wstring_view run = std::wstring_view(t.text).substr(p.offset);
            dc_.SelectFont(font);
            const int room = rect_.right - x;
            int estimate = font->Metrics().maxCharWidth * static_cast<int>(run.size());
            std::size_t take = run.size();
            bool ellipsis = false;
            if (x + estimate > rect_.right && dc_.GetTextExtent(run).cx > room) {
                const auto edges = dc_.GetPartialExtents(run);
                take = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), room) -
                                                edges.begin());
                if ((format_ & DT_WORDBREAK) && take > 0 && take < run.size() &&
                    IsWordChar(run[take]) && IsWordChar(run[take - 1])) {
                    // The cut falls inside a word: break after the last blank or
                    // non-letter instead, or move the whole word to the next line.
                    std::size_t cut = take;
                    while (cut > 0 && IsWordChar(run[cut - 1])) --cut;
                    if (cut > 0) {
                        take = cut;
                    } else if (x > rect_.left) {
                        take = 0;
                    }
                }
                if (format_ & DT_END_ELLIPSIS) {
                    take = take >= 2 ? take - 2 : 0;
                    ellipsis = true;
                }
                if (take == 0 && x == rect_.left && !ellipsis) take = 1;  // always progress
            }
            std::wstring piece(run.substr(0, take));
            int w = dc_.GetTextExtent(piece).cx;
            int drawX = x;
            if (!single && take == run.size() && (format_ & (DT_CENTER | DT_RIGHT)) &&
                x == rect_.left) {
                if (format_ & DT_CENTER) {
                    drawX = rect_.left + (rect_.Width() - w) / 2;
                } else {
                    drawX = rect_.right - w;
                }
            }
            if (draw && !piece.empty()) {
                Paint(font, colour, res.bgOpaque, drawX, top + lineHeight - font->Metrics().height,
                      piece);
            }
            x = drawX + w;
            if (ellipsis) {
                int ew = dc_.GetTextExtent(L"...").cx;
                if (draw) {
                    Paint(font, colour, res.bgOpaque, x, top + lineHeight - font->Metrics().height,
                          L"...");
                }
                x += ew;
                return finish(after, single);
            }
            if (take < run.size()) {
                // Skip the blank the line broke at.
                std::size_t off = p.offset + take;
                if (off < t.text.size() && t.text[off] == L' ') ++off;
                if (single) return finish(Pos{p.token, off}, true);
                return finish(off < t.text.size() ? Pos{p.token, off} : after, false);
            }
            p = after;
        }
        return finish(p, true);
    }

    const std::vector<Token>& Tokens() const { return tokens_; }

private:
    void Paint(const FontPtr& font, std::uint32_t colour, bool bgOpaque, int x, int y,
               const std::wstring& text) {
        dc_.SelectFont(font);
        dc_.SetTextColor(colour);
        dc_.SetBkTransparent(!bgOpaque);
        dc_.TextOut(x, y, text);
    }

    DeviceContext& dc_;
    IFontSource& fonts_;
    Rect rect_;
    std::uint32_t colour_;
    std::uint32_t format_;
    std::vector<Token> tokens_;
    FontPtr defaultFont_;
};

}  // namespace

void DrawHtmlText(DeviceContext& dc, IFontSource* fonts, Rect& rect, std::wstring_view text,
                  std::uint32_t argb, const std::wstring& fontName, std::uint32_t format) {
    if (!fonts || text.empty() || rect.IsEmpty()) return;
    const bool measure = (format & DT_CALCRECT) != 0;
    const std::uint32_t align = format & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
    if (align && !measure) {
        Rect m{0, 0, 9999, 100};
        DrawHtmlText(dc, fonts, m, text, argb, fontName, (format & ~align) | DT_CALCRECT);
        const int mw = m.Width(), mh = m.Height();
        if (format & DT_SINGLELINE) {
            if (format & DT_CENTER) {
                rect.left += (rect.Width() - mw) / 2;
                rect.right = rect.left + mw;
            } else if (format & DT_RIGHT) {
                rect.left = rect.right - mw;
            }
        }
        if (format & DT_VCENTER) {
            rect.top += (rect.Height() - mh) / 2;
            rect.bottom = rect.top + mh;
        } else if (format & DT_BOTTOM) {
            rect.top = rect.bottom - mh;
        }
    }
    ZRRenderClip clip;
    if (!measure) GenerateClip(dc, rect, clip);
    FontPtr oldFont = dc.GetFont();
    std::uint32_t oldColour = dc.GetTextColor();
    bool oldBk = dc.IsBkTransparent();

    const std::uint32_t layoutFormat =
        (format & DT_SINGLELINE) ? (format & ~(DT_CENTER | DT_RIGHT)) : format;
    HtmlLayout layout(dc, *fonts, rect, argb, fontName, layoutFormat, Tokenize(text));
    Pos pos;
    bool bg = false;
    int top = rect.top;
    int widest = 0;
    bool first = true;
    while (pos.token < layout.Tokens().size() || first) {
        if (!first && top >= rect.bottom) break;
        LineResult line = layout.Line(pos, bg, top, 0, false);
        if (!measure) layout.Line(pos, bg, top, line.height, true);
        widest = std::max(widest, line.width);
        top += line.height;
        pos = line.next;
        bg = line.bgOpaque;
        first = false;
        if (line.stop || (format & DT_SINGLELINE)) break;
    }
    if (measure) {
        rect.bottom = top;
        rect.right = std::min(rect.right, rect.left + widest);
    }
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldColour);
    dc.SetBkTransparent(oldBk);
    if (!measure) RestoreClip(clip);
}

std::wstring EscapeHtmlText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'{':
                out += L"<{>";
                break;
            case L'}':
                out += L"<}>";
                break;
            case L'<':
                out += L"{<}";
                break;
            case L'>':
                out += L"{>}";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace Korvane::platform
