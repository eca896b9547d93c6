#include "platform/gui/TextServices.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

// UTF-16 length as the messages report it.
int Utf16Units(std::wstring_view text) {
    return static_cast<int>(Utf16Length(text));
}

constexpr int kDefaultMaxLength = 0x7FFF;
constexpr std::uint32_t kSelectionColor = 0xFF3399FFu;
constexpr std::uint32_t kSelectedTextColor = 0xFFFFFFFFu;
constexpr std::uint32_t kWindowColor = 0xFFFFFFFFu;

struct Line {
    std::size_t start = 0;
    std::size_t end = 0;   // exclusive; the paragraph's '\n' is not part of the line
    bool wrapped = false;  // the next line continues this paragraph
    int width = 0;
    std::vector<int> ext;  // end x of each character, from the line's start
};

bool KeyDown(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

bool IsWordChar(wchar_t c) {
    return c != L' ' && c != L'\t' && c != L'\n';
}

}  // namespace

struct TextServices::Impl {
    ITextHost* host = nullptr;
    std::wstring text;
    std::size_t anchor = 0;
    std::size_t caret = 0;
    std::uint32_t eventMask = 0;
    bool focused = false;
    bool active = false;
    bool caretOn = false;
    bool selecting = false;
    int scrollX = 0;
    int scrollY = 0;
    int desiredX = -1;

    FontPtr font;
    int lineHeight = 0;
    int averageWidth = 0;
    std::vector<Line> lines;
    bool layoutValid = false;
    int layoutWidth = -1;
    // Character extents of paragraphs already measured with the current
    // font: typing re-lays out the text, but measures only what changed.
    mutable std::unordered_map<std::wstring, std::vector<int>> extentCache;
    int contentWidth = 0;
    int reportedHeight = -1, reportedWidth = -1;
    Rect caretRect;

    std::uint32_t Bits() const { return host->TxGetPropertyBits(TXTBIT_ALL); }
    bool Multiline() const { return (Bits() & TXTBIT_MULTILINE) != 0; }
    bool ReadOnly() const { return (Bits() & TXTBIT_READONLY) != 0; }
    bool WordWrap() const { return (Bits() & TXTBIT_WORDWRAP) != 0; }
    Rect Client() const { return host->TxGetClientRect(); }

    int MaxLength() const {
        const int max = host->TxGetMaxLength();
        return max > 0 ? max : kDefaultMaxLength;
    }

    void UpdateFont() {
        font = Font::Create(host->TxGetCharFormat().font);
        extentCache.clear();
        lineHeight = std::max(1, font->Metrics().height);
        averageWidth = std::max(1, font->Metrics().aveCharWidth);
        layoutValid = false;
    }

    std::wstring Display() const {
        std::wstring d = text;
        if (Bits() & TXTBIT_USEPASSWORD) {
            wchar_t mask = host->TxGetPasswordChar();
            if (!mask) mask = L'*';
            for (wchar_t& c : d) {
                if (c != L'\n') c = mask;
            }
        }
        // Tabs are shown as blanks so that each character keeps one cell.
        for (wchar_t& c : d) {
            if (c == L'\t') c = L' ';
        }
        return d;
    }

    const std::vector<int>& Extents(const DeviceContext& dc, const std::wstring& paragraph) const {
        auto it = extentCache.find(paragraph);
        if (it != extentCache.end()) return it->second;
        if (extentCache.size() > 4096) extentCache.clear();
        return extentCache.emplace(paragraph, dc.GetPartialExtents(paragraph)).first->second;
    }

    std::vector<Line> Layout(int width) const {
        std::vector<Line> out;
        DeviceContext dc;
        dc.SelectFont(font);
        const std::wstring display = Display();
        const bool wrap = WordWrap() && Multiline() && width > 0;
        std::size_t ps = 0;
        for (;;) {
            std::size_t pe = display.find(L'\n', ps);
            if (pe == std::wstring::npos) pe = display.size();
            const std::size_t n = pe - ps;
            if (n == 0) {
                out.push_back(Line{ps, ps, false, 0, {}});
            } else {
                const std::vector<int>& ext = Extents(dc, display.substr(ps, n));
                std::size_t ls = 0;
                int base = 0;
                while (ls < n) {
                    std::size_t k = n;
                    if (wrap && ext[n - 1] - base > width) {
                        k = ls + 1;
                        while (k < n && ext[k] - base <= width) ++k;
                        // Break after the last blank of the line when there is one.
                        for (std::size_t i = k; i > ls + 1; --i) {
                            if (display[ps + i - 1] == L' ') {
                                k = i;
                                break;
                            }
                        }
                    }
                    Line line;
                    line.start = ps + ls;
                    line.end = ps + k;
                    line.wrapped = k < n;
                    line.width = ext[k - 1] - base;
                    for (std::size_t i = ls; i < k; ++i) line.ext.push_back(ext[i] - base);
                    out.push_back(std::move(line));
                    base = ext[k - 1];
                    ls = k;
                }
            }
            if (pe >= display.size()) break;
            ps = pe + 1;
        }
        return out;
    }

    void EnsureLayout() {
        if (!font) UpdateFont();
        const int width = Client().Width();
        if (layoutValid && layoutWidth == width) return;
        lines = Layout(width);
        layoutValid = true;
        layoutWidth = width;
        contentWidth = 0;
        for (const Line& l : lines) contentWidth = std::max(contentWidth, l.width);
        ClampScroll();
        UpdateScrollBars();
    }

    int ContentHeight() const { return static_cast<int>(lines.size()) * lineHeight; }
    int MaxScrollY() const { return std::max(0, ContentHeight() - Client().Height()); }
    int MaxScrollX() const { return std::max(0, contentWidth + 1 - Client().Width()); }

    void ClampScroll() {
        scrollY = std::clamp(scrollY, 0, MaxScrollY());
        scrollX = (WordWrap() && Multiline()) ? 0 : std::clamp(scrollX, 0, MaxScrollX());
    }

    void UpdateScrollBars() {
        const std::uint32_t bars = host->TxGetScrollBars();
        if (bars & WS_VSCROLL) {
            const int h = ContentHeight();
            if (h != reportedHeight) {
                reportedHeight = h;
                host->TxSetScrollRange(SB_VERT, 0, h, true);
            }
            host->TxSetScrollPos(SB_VERT, scrollY, true);
        }
        if (bars & WS_HSCROLL) {
            const int w = contentWidth + 1;
            if (w != reportedWidth) {
                reportedWidth = w;
                host->TxSetScrollRange(SB_HORZ, 0, w, true);
            }
            host->TxSetScrollPos(SB_HORZ, scrollX, true);
        }
    }

    // The line that shows a position: the end of a wrapped line is the start
    // of the next one.
    std::size_t LineOf(std::size_t pos) const {
        std::size_t found = 0;
        for (std::size_t i = 0; i < lines.size() && lines[i].start <= pos; ++i) found = i;
        return found;
    }

    int AlignOffset(const Line& line) const {
        const int free = Client().Width() - line.width - 1;
        if (free <= 0) return 0;
        switch (host->TxGetParaFormat().alignment) {
            case PFA_CENTER:
                return free / 2;
            case PFA_RIGHT:
                return free;
            default:
                return 0;
        }
    }

    // x of a position within its line, relative to the line's start.
    int XInLine(const Line& line, std::size_t pos) const {
        const std::size_t k = std::min(pos, line.end) - line.start;
        return k == 0 ? 0 : line.ext[k - 1];
    }

    // Client coordinates of the top-left corner of a position.
    Point PointOf(std::size_t pos) const {
        const std::size_t i = LineOf(pos);
        const Rect c = Client();
        const Line& line = lines[i];
        return {c.left - scrollX + AlignOffset(line) + XInLine(line, pos),
                c.top - scrollY + static_cast<int>(i) * lineHeight};
    }

    std::size_t PositionInLine(std::size_t i, int x) const {
        const Line& line = lines[i];
        const int local = x - AlignOffset(line);
        std::size_t last = line.end;
        if (line.wrapped && last > line.start) --last;
        std::size_t best = line.start;
        int prev = 0;
        for (std::size_t p = line.start; p < last; ++p) {
            const int next = line.ext[p - line.start];
            if (local < (prev + next + 1) / 2) return p;
            prev = next;
            best = p + 1;
        }
        return best;
    }

    std::size_t HitTest(Point pt) const {
        const Rect c = Client();
        int row = (pt.y - c.top + scrollY);
        row = row < 0 ? 0 : row / lineHeight;
        const std::size_t i =
            std::min<std::size_t>(static_cast<std::size_t>(row), lines.size() - 1);
        return PositionInLine(i, pt.x - c.left + scrollX);
    }

    void Invalidate() {
        host->TxInvalidateRect(nullptr);
        host->TxViewChange(true);
    }

    void UpdateCaret() {
        if (!focused || lines.empty()) {
            caretRect = {};
            return;
        }
        const Point p = PointOf(caret);
        caretRect = {p.x, p.y, p.x + 1, p.y + lineHeight};
        host->TxSetCaretPos(p.x, p.y);
    }

    void EnsureCaretVisible() {
        EnsureLayout();
        const Rect c = Client();
        const std::size_t i = LineOf(caret);
        const int top = static_cast<int>(i) * lineHeight;
        if (Multiline()) {
            if (top < scrollY) {
                scrollY = top;
            } else if (top + lineHeight > scrollY + c.Height()) {
                scrollY = top + lineHeight - c.Height();
            }
        }
        if (!(WordWrap() && Multiline())) {
            const int x = AlignOffset(lines[i]) + XInLine(lines[i], caret);
            if (x < scrollX) {
                scrollX = x;
            } else if (x >= scrollX + c.Width()) {
                scrollX = x - c.Width() + 1;
            }
        }
        ClampScroll();
        UpdateScrollBars();
        UpdateCaret();
    }

    void SetSelection(std::size_t newAnchor, std::size_t newCaret) {
        anchor = std::min(newAnchor, text.size());
        caret = std::min(newCaret, text.size());
        caretOn = true;
        EnsureCaretVisible();
        Invalidate();
    }

    // Replaces the selection; user edits respect the read-only state. The
    // text limit counts UTF-16 units; what does not fit is cut off and
    // EN_MAXTEXT reported.
    void ReplaceSelection(std::wstring insert, bool byUser) {
        if (byUser && ReadOnly()) return;
        std::wstring clean;
        clean.reserve(insert.size());
        for (std::size_t i = 0; i < insert.size(); ++i) {
            wchar_t c = insert[i];
            if (c == L'\r') {
                if (i + 1 < insert.size() && insert[i + 1] == L'\n') continue;
                c = L'\n';
            }
            if (c == L'\n' && !Multiline()) break;
            clean.push_back(c);
        }
        const std::size_t a = std::min(anchor, caret), b = std::max(anchor, caret);
        const int kept = Utf16Units(text) - Utf16Units(text.substr(a, b - a));
        int room = MaxLength() - kept;
        bool cut = false;
        std::size_t fit = 0;
        for (; fit < clean.size(); ++fit) {
            const int units = static_cast<std::uint32_t>(clean[fit]) > 0xFFFF ? 2 : 1;
            if (units > room) {
                cut = true;
                break;
            }
            room -= units;
        }
        clean.resize(fit);
        if (cut) host->TxNotify(EN_MAXTEXT, nullptr);
        if (clean.empty() && a == b) return;
        text.replace(a, b - a, clean);
        anchor = caret = a + clean.size();
        desiredX = -1;
        layoutValid = false;
        caretOn = true;
        EnsureCaretVisible();
        Invalidate();
        if (eventMask & ENM_CHANGE) host->TxNotify(EN_CHANGE, nullptr);
    }

    std::size_t WordLeft(std::size_t p) const {
        while (p > 0 && !IsWordChar(text[p - 1])) --p;
        while (p > 0 && IsWordChar(text[p - 1])) --p;
        return p;
    }
    std::size_t WordRight(std::size_t p) const {
        while (p < text.size() && IsWordChar(text[p])) ++p;
        while (p < text.size() && !IsWordChar(text[p])) ++p;
        return p;
    }

    std::size_t VerticalMove(int rows) {
        EnsureLayout();
        const std::size_t i = LineOf(caret);
        if (desiredX < 0) desiredX = AlignOffset(lines[i]) + XInLine(lines[i], caret);
        const long target =
            std::clamp<long>(static_cast<long>(i) + rows, 0, static_cast<long>(lines.size()) - 1);
        if (target == static_cast<long>(i)) return rows < 0 ? 0 : text.size();
        return PositionInLine(static_cast<std::size_t>(target), desiredX);
    }

    bool OnKeyDown(int vk) {
        EnsureLayout();
        const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
        const std::size_t a = std::min(anchor, caret), b = std::max(anchor, caret);
        std::size_t to = caret;
        bool keepDesired = false;
        const int page = std::max(1, Client().Height() / lineHeight);
        switch (vk) {
            case VK_LEFT:
                if (!shift && a != b) {
                    to = a;
                } else {
                    to = ctrl ? WordLeft(caret) : (caret > 0 ? caret - 1 : 0);
                }
                break;
            case VK_RIGHT:
                if (!shift && a != b) {
                    to = b;
                } else {
                    to = ctrl ? WordRight(caret) : std::min(caret + 1, text.size());
                }
                break;
            case VK_UP:
                to = VerticalMove(-1);
                keepDesired = true;
                break;
            case VK_DOWN:
                to = VerticalMove(1);
                keepDesired = true;
                break;
            case VK_PRIOR:
                to = VerticalMove(-page);
                keepDesired = true;
                break;
            case VK_NEXT:
                to = VerticalMove(page);
                keepDesired = true;
                break;
            case VK_HOME:
                to = ctrl ? 0 : lines[LineOf(caret)].start;
                break;
            case VK_END: {
                if (ctrl) {
                    to = text.size();
                } else {
                    const Line& l = lines[LineOf(caret)];
                    to = (l.wrapped && l.end > l.start) ? l.end - 1 : l.end;
                }
                break;
            }
            case VK_BACK:
                if (ReadOnly()) return true;
                if (a == b && caret > 0) anchor = ctrl ? WordLeft(caret) : caret - 1;
                ReplaceSelection(L"", true);
                return true;
            case VK_DELETE:
                if (ReadOnly()) return true;
                if (a == b && caret < text.size()) anchor = ctrl ? WordRight(caret) : caret + 1;
                ReplaceSelection(L"", true);
                return true;
            case VK_RETURN:
                if (Multiline()) ReplaceSelection(L"\n", true);
                return true;
            case 'A':
                if (ctrl) SetSelection(0, text.size());
                return true;
            default:
                return true;
        }
        if (!keepDesired) desiredX = -1;
        SetSelection(shift ? anchor : to, to);
        return true;
    }

    bool OnChar(std::uint32_t ch) {
        // Return, Backspace and the control characters come as keys.
        if ((ch < 0x20 && ch != L'\t') || ch == 0x7F || ch > 0x10FFFF) return true;
        if (ch >= 0xD800 && ch <= 0xDFFF) return true;
        ReplaceSelection(std::wstring(1, static_cast<wchar_t>(ch)), true);
        return true;
    }

    bool Scroll(int bar, WParam wParam, LParam lParam) {
        EnsureLayout();
        const int code = LoWord(wParam);
        const bool vertical = bar == SB_VERT;
        int& pos = vertical ? scrollY : scrollX;
        const int line = vertical ? lineHeight : averageWidth;
        const int page = std::max(line, vertical ? Client().Height() : Client().Width());
        const int max = vertical ? MaxScrollY() : MaxScrollX();
        const int old = pos;
        switch (code) {
            case SB_LINEUP:
                pos -= line;
                break;
            case SB_LINEDOWN:
                pos += line;
                break;
            case SB_PAGEUP:
                pos -= page;
                break;
            case SB_PAGEDOWN:
                pos += page;
                break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK:
                pos = static_cast<int>(lParam);
                break;
            case SB_TOP:
                pos = 0;
                break;
            case SB_BOTTOM:
                pos = max;
                break;
            default:
                return true;
        }
        pos = std::clamp(pos, 0, max);
        if (pos != old) {
            UpdateScrollBars();
            UpdateCaret();
            Invalidate();
        }
        return true;
    }
};

TextServices::TextServices() : impl_(std::make_unique<Impl>()) {}
TextServices::~TextServices() = default;

std::unique_ptr<TextServices> TextServices::Create(ITextHost* host) {
    if (!host) return nullptr;
    std::unique_ptr<TextServices> s(new TextServices);
    s->impl_->host = host;
    return s;
}

bool TextServices::TxSendMessage(std::uint32_t message, WParam wParam, LParam lParam,
                                 LResult* result) {
    Impl& d = *impl_;
    LResult r = 0;
    bool taken = true;
    switch (message) {
        case WM_KEYDOWN:
            taken = d.OnKeyDown(static_cast<int>(wParam));
            break;
        case WM_CHAR:
            taken = d.OnChar(static_cast<std::uint32_t>(wParam));
            break;
        case WM_KEYUP:
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            d.EnsureLayout();
            const std::size_t p = d.HitTest(PointFromLParam(lParam));
            d.desiredX = -1;
            if (message == WM_LBUTTONDBLCLK) {
                std::size_t a = p, b = p;
                while (a > 0 && IsWordChar(d.text[a - 1])) --a;
                while (b < d.text.size() && IsWordChar(d.text[b])) ++b;
                d.SetSelection(a, b);
            } else {
                d.SetSelection(KeyDown(VK_SHIFT) ? d.anchor : p, p);
                d.selecting = true;
                d.host->TxSetCapture(true);
            }
            break;
        }
        case WM_MOUSEMOVE:
            if (d.selecting) {
                d.EnsureLayout();
                d.SetSelection(d.anchor, d.HitTest(PointFromLParam(lParam)));
            }
            break;
        case WM_LBUTTONUP:
            if (d.selecting) {
                d.selecting = false;
                d.host->TxSetCapture(false);
            }
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            break;
        case WM_SETCURSOR:
            taken = false;
            break;
        case WM_SETFOCUS:
            d.focused = true;
            d.caretOn = true;
            d.EnsureLayout();
            d.host->TxCreateCaret(1, d.lineHeight);
            d.host->TxShowCaret(true);
            d.host->TxSetTimer(kCaretTimerId, kCaretBlinkMs);
            d.UpdateCaret();
            d.Invalidate();
            break;
        case WM_KILLFOCUS:
            d.focused = false;
            d.caretOn = false;
            if (d.selecting) {
                d.selecting = false;
                d.host->TxSetCapture(false);
            }
            d.host->TxKillTimer(kCaretTimerId);
            d.host->TxShowCaret(false);
            d.caretRect = {};
            d.Invalidate();
            break;
        case WM_TIMER:
            if (wParam != kCaretTimerId) {
                taken = false;
                break;
            }
            d.caretOn = !d.caretOn;
            d.host->TxInvalidateRect(&d.caretRect);
            break;
        case WM_VSCROLL:
            taken = d.Scroll(SB_VERT, wParam, lParam);
            break;
        case WM_HSCROLL:
            taken = d.Scroll(SB_HORZ, wParam, lParam);
            break;
        case EM_EXSETSEL: {
            const auto* range = reinterpret_cast<const TextRange*>(lParam);
            if (!range) break;
            // UTF-16 offsets to character offsets.
            auto toIndex = [&](long units) -> std::size_t {
                if (units < 0) return d.text.size();
                std::size_t i = 0;
                long seen = 0;
                while (i < d.text.size() && seen < units) {
                    seen += static_cast<std::uint32_t>(d.text[i]) > 0xFFFF ? 2 : 1;
                    ++i;
                }
                return i;
            };
            if (range->min < 0) {
                d.SetSelection(d.caret, d.caret);
            } else {
                d.SetSelection(toIndex(range->min), toIndex(range->max));
            }
            r = static_cast<LResult>(std::max(d.anchor, d.caret));
            break;
        }
        case EM_EXGETSEL: {
            auto* range = reinterpret_cast<TextRange*>(lParam);
            if (!range) break;
            const std::size_t a = std::min(d.anchor, d.caret), b = std::max(d.anchor, d.caret);
            range->min = Utf16Units(d.text.substr(0, a));
            range->max = range->min + Utf16Units(d.text.substr(a, b - a));
            break;
        }
        case EM_REPLACESEL: {
            const auto* insert = reinterpret_cast<const wchar_t*>(lParam);
            d.EnsureLayout();
            d.ReplaceSelection(insert ? std::wstring(insert) : std::wstring(), false);
            break;
        }
        case EM_GETEVENTMASK:
            r = static_cast<LResult>(d.eventMask);
            break;
        case EM_SETEVENTMASK:
            r = static_cast<LResult>(d.eventMask);
            d.eventMask = static_cast<std::uint32_t>(lParam);
            break;
        case EM_GETTEXTLENGTHEX:
            r = Utf16Units(d.text);
            break;
        case EM_SETLANGOPTIONS:
            break;
        default:
            taken = false;
            break;
    }
    if (result) *result = r;
    return taken;
}

void TextServices::TxDraw(DeviceContext& dc, const Rect& client, const Rect& update, bool) {
    Impl& d = *impl_;
    d.EnsureLayout();
    const Rect area = IntersectRects(client, update);
    if (area.IsEmpty()) return;
    const Region saved = dc.GetClipRegion();
    dc.IntersectClipRect(area);
    if (!d.host->TxGetBackTransparent()) dc.FillRect(client, kWindowColor);
    const std::wstring display = d.Display();
    dc.SelectFont(d.font);
    const std::uint32_t color = d.host->TxGetCharFormat().color;
    const std::size_t a = std::min(d.anchor, d.caret), b = std::max(d.anchor, d.caret);
    const bool showSelection =
        a != b &&
        (d.focused || !(d.host->TxGetPropertyBits(TXTBIT_HIDESELECTION) & TXTBIT_HIDESELECTION));
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const Line& line = d.lines[i];
        const int y = client.top - d.scrollY + static_cast<int>(i) * d.lineHeight;
        if (y >= client.bottom) break;
        if (y + d.lineHeight <= client.top) continue;
        const int x0 = client.left - d.scrollX + d.AlignOffset(line);
        const std::wstring_view shown =
            std::wstring_view(display).substr(line.start, line.end - line.start);
        dc.SetTextColor(color);
        if (!shown.empty()) dc.TextOut(x0, y, shown);
        if (showSelection) {
            const std::size_t sa = std::max(a, line.start), sb = std::min(b, line.end);
            // A selected paragraph end shows as a small selected cell.
            const bool endSelected = !line.wrapped && b > line.end && a <= line.end;
            if (sa < sb || endSelected) {
                const int left = x0 + d.XInLine(line, sa);
                int right = x0 + d.XInLine(line, std::max(sa, sb));
                if (endSelected) right += d.averageWidth / 2 + 1;
                const Rect sel{left, y, right, y + d.lineHeight};
                dc.FillRect(sel, kSelectionColor);
                if (!shown.empty()) {
                    const Region lineClip = dc.GetClipRegion();
                    dc.IntersectClipRect(sel);
                    dc.SetTextColor(kSelectedTextColor);
                    dc.TextOut(x0, y, shown);
                    dc.SelectClip(&lineClip);
                }
            }
        }
    }
    if (d.focused && d.caretOn) {
        d.UpdateCaret();
        dc.FillRect(d.caretRect, color);
    }
    dc.SelectClip(&saved);
}

int TextServices::TxGetNaturalHeight(int width) {
    Impl& d = *impl_;
    if (!d.font) d.UpdateFont();
    return static_cast<int>(d.Layout(width).size()) * d.lineHeight;
}

void TextServices::OnTxPropertyBitsChange(std::uint32_t mask, std::uint32_t) {
    Impl& d = *impl_;
    if (mask & TXTBIT_CHARFORMATCHANGE) d.UpdateFont();
    d.layoutValid = false;
    if (mask & (TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE | TXTBIT_SCROLLBARCHANGE)) {
        d.reportedHeight = d.reportedWidth = -1;
    }
    d.EnsureLayout();
    if (d.focused) d.UpdateCaret();
    d.Invalidate();
}

bool TextServices::OnTxInPlaceActivate() {
    impl_->active = true;
    return true;
}

void TextServices::OnTxInPlaceDeactivate() {
    impl_->active = false;
}

bool TextServices::OnTxSetCursor(int x, int y) {
    if (!impl_->Client().Contains({x, y})) return false;
    impl_->host->TxSetCursor(LoadStandardCursor(IDC_IBEAM));
    return true;
}

bool TextServices::TxSetText(const std::wstring& text) {
    Impl& d = *impl_;
    d.text.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            if (i + 1 < text.size() && text[i + 1] == L'\n') continue;
            d.text.push_back(L'\n');
        } else {
            d.text.push_back(text[i]);
        }
    }
    d.anchor = d.caret = 0;
    d.scrollX = d.scrollY = 0;
    d.layoutValid = false;
    d.Invalidate();
    return true;
}

std::wstring TextServices::TxGetText() const {
    return impl_->text;
}

TextRange TextServices::GetSelection() const {
    return {static_cast<long>(impl_->anchor), static_cast<long>(impl_->caret)};
}
int TextServices::GetScrollY() const {
    return impl_->scrollY;
}
int TextServices::GetScrollX() const {
    return impl_->scrollX;
}
int TextServices::GetLineCount() const {
    impl_->EnsureLayout();
    return static_cast<int>(impl_->lines.size());
}
int TextServices::GetLineHeight() const {
    if (!impl_->font) impl_->UpdateFont();
    return impl_->lineHeight;
}
Rect TextServices::GetCaretRect() const {
    return impl_->caretRect;
}
bool TextServices::IsFocused() const {
    return impl_->focused;
}

}  // namespace Korvane::platform
