#include "export/HtmlToText.h"

#include <array>

#include "base/MarkupText.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"

namespace Korvane {

namespace {

// After "<" or "</" at nameAt: one of the format tags. The names match as
// prefixes ("li" also takes "link"), except "b", which must end there.
bool IsFormatTagName(const std::wstring& text, size_t nameAt) {
    static constexpr std::array<std::wstring_view, 9> kPrefixes = {
        L"font", L"a", L"div", L"li", L"script", L"span", L"img", L"em", L"strong"};
    for (std::wstring_view name : kPrefixes) {
        if (HasWordAt(text, nameAt, name)) return true;
    }
    return HasWordAt(text, nameAt, L"b") &&
           (nameAt + 1 >= text.size() || !IsAsciiWordChar(text[nameAt + 1]));
}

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
            unsigned value;
            if (c >= L'0' && c <= L'9') {
                value = static_cast<unsigned>(c - L'0');
            } else if (hex && LowerAscii(c) >= L'a' && LowerAscii(c) <= L'f') {
                value = static_cast<unsigned>(LowerAscii(c) - L'a' + 10);
            } else {
                break;
            }
            if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + value;
        }
        const bool valid = digits > 0 && i < text.size() && text[i] == L';' && code != 0 &&
                           code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) return std::wstring::npos;
        AppendUnit(out, code);
        return i + 1;
    });
}

std::wstring StripFormatTagsWide(const std::wstring& html) {
    // Tags first, then comments ("<!" up to the next "->"), as two passes.
    const std::wstring tagless = RewriteEach(html, L"<", [&](size_t lt, std::wstring&) {
        size_t nameAt = lt + 1;
        if (nameAt < html.size() && html[nameAt] == L'/') ++nameAt;
        if (!IsFormatTagName(html, nameAt)) return std::wstring::npos;
        size_t end = nameAt;
        while (end < html.size() && html[end] != L'<' && html[end] != L'>') ++end;
        return end < html.size() && html[end] == L'>' ? end + 1 : std::wstring::npos;
    });
    return RemoveSpans(tagless, L"<!", L"->");
}

std::wstring BreakTagsToLines(const std::wstring& text) {
    return RewriteEach(text, L"<", [&](size_t lt, std::wstring& out) {
        if (HasWordAt(text, lt + 1, L"br")) {
            size_t i = lt + 3;
            while (i < text.size() && IsAsciiSpace(text[i])) ++i;
            if (i < text.size() && text[i] == L'/') ++i;
            if (i < text.size() && text[i] == L'>') {
                out += L"\r\n";
                return i + 1;
            }
        }
        if (HasWordAt(text, lt + 1, L"p>")) {
            out += L"\r\n";
            return lt + 3;
        }
        if (HasWordAt(text, lt + 1, L"/p>")) return lt + 4;
        return std::wstring::npos;
    });
}

std::wstring JoinEmptyLineRuns(const std::wstring& text) {
    // A line feed, the longest run of white space, '|' and blanks, and the
    // last carriage return inside that run go together.
    std::wstring out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find(L'\n', pos);
        if (lf == std::wstring::npos) break;
        size_t end = lf + 1;
        size_t lastCr = std::wstring::npos;
        while (end < text.size() && (IsAsciiSpace(text[end]) || text[end] == L'|')) {
            if (text[end] == L'\r') lastCr = end;
            ++end;
        }
        if (lastCr == std::wstring::npos) {
            out.append(text, pos, lf + 1 - pos);
            pos = lf + 1;
            continue;
        }
        out.append(text, pos, lf - pos);
        pos = lastCr + 1;
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

std::wstring ConvertHtmlToText(const std::wstring& html) {
    std::wstring text = DecodeHtmlEntities(html);
    text = StripFormatTagsWide(text);
    text = BreakTagsToLines(text);
    text = JoinEmptyLineRuns(text);
    return DecodeNumericEntities(text);
}

std::wstring ConvertHtmlForEpub(const std::wstring& html) {
    return ConvertHtmlToText(html);
}

}  // namespace Korvane
