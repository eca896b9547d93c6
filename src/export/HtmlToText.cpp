#include "export/HtmlToText.h"

#include "base/MarkupText.h"
#include "export/ChapterHtml.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

// Removes every span from an `open` marker up to and including the next
// `close` marker after it; an unclosed span stays.
std::wstring RemoveSpans(const std::wstring& text, std::wstring_view open,
                         std::wstring_view close) {
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t first = text.find(open, pos);
        if (first == std::wstring::npos) break;
        const size_t last = text.find(close, first + open.size());
        if (last == std::wstring::npos) break;
        out.append(text, pos, first - pos);
        pos = last + close.size();
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

// Copies text and lets `rewrite` deal with each occurrence of `marker`: it
// appends what stands for the occurrence at `at` to `out` and returns the
// position after what it took, or npos to keep the marker's first character
// as text and go on after it.
template <class Rewrite>
std::wstring RewriteEach(const std::wstring& text, std::wstring_view marker, Rewrite rewrite) {
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t at = text.find(marker, pos);
        if (at == std::wstring::npos) break;
        out.append(text, pos, at - pos);
        const size_t next = rewrite(at, out);
        if (next == std::wstring::npos) {
            out += text[at];
            pos = at + 1;
        } else {
            pos = next;
        }
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

void AppendUnit(std::wstring& out, unsigned long code) {
    out += static_cast<wchar_t>(code);
}

}  // namespace

std::wstring RemoveHtmlComments(const std::wstring& html) {
    return RemoveSpans(html, L"<!--", L"-->");
}

std::wstring DecodeNumericEntities(const std::wstring& text) {
    return RewriteEach(text, L"&#", [&](size_t amp, std::wstring& out) {
        size_t i = amp + 2;
        const bool hex = i < text.size() && (text[i] == L'x' || text[i] == L'X');
        if (hex) ++i;
        unsigned long code = 0;
        size_t digits = 0;
        for (; i < text.size(); ++i, ++digits) {
            const wchar_t c = text[i];
            const int d =
                hex ? platform::HexDigitValue(c) : (c >= L'0' && c <= L'9' ? c - L'0' : -1);
            if (d < 0) break;
            if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<unsigned>(d);
        }
        const bool valid = digits > 0 && i < text.size() && text[i] == L';' && code != 0 &&
                           code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) return std::wstring::npos;
        AppendUnit(out, code);
        return i + 1;
    });
}

std::wstring ConvertHtmlToText(const std::wstring& html) {
    std::wstring text;
    for (const ChapterBlock& block : ParseChapterHtml(html)) {
        if (block.kind != ChapterBlock::Kind::Paragraph) continue;
        if (!text.empty()) text += L"\r\n";
        text += L"\u3000\u3000";
        text += block.text;
    }
    return text;
}

}  // namespace Korvane
