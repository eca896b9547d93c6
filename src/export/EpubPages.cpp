#include "export/EpubPages.h"

#include "base/MarkupText.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "export/HtmlToText.h"
#include "export/XmlFunctions.h"

namespace Korvane {

namespace {

// White space of any script at the ends of a line (the ideographic space
// that indents Chinese paragraphs included).
bool IsLineSpace(wchar_t c) {
    return IsAsciiSpace(c) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsPlainName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name) {
        if (c == L'/' || c == L'\\' || c == L':' || static_cast<unsigned long>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

}  // namespace

ImageKind SniffImageKind(std::string_view head) {
    auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    if (starts("\xFF\xD8\xFF")) return {L"image/jpeg", L".jpg"};
    if (starts("\x89PNG\r\n\x1A\n")) return {L"image/png", L".png"};
    if (starts("GIF87a") || starts("GIF89a")) return {L"image/gif", L".gif"};
    return {};
}

std::wstring BookImageName(const std::wstring& src, const std::wstring& bookFolder) {
    const size_t slash = src.rfind(L'/');
    if (slash == std::wstring::npos) return IsPlainName(src) ? src : std::wstring();
    // Only the book folder's own path may stand in front of the name.
    if (bookFolder.empty() || bookFolder.back() != L'/') return {};
    if (src.compare(0, slash + 1, bookFolder) != 0 || slash + 1 != bookFolder.size()) return {};
    if (bookFolder.find(L"/../") != std::wstring::npos ||
        bookFolder.find(L"/./") != std::wstring::npos) {
        return {};
    }
    const std::wstring name = src.substr(slash + 1);
    return IsPlainName(name) ? name : std::wstring();
}

std::wstring ImageSource(std::wstring_view tag) {
    size_t i = 0;
    while (i < tag.size()) {
        // Attribute name.
        while (i < tag.size() && (IsAsciiSpace(tag[i]) || tag[i] == L'/')) ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !IsAsciiSpace(tag[i]) && tag[i] != L'=' && tag[i] != L'/') ++i;
        const std::wstring_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsAsciiSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != L'=') {
            if (i == nameStart) ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && IsAsciiSpace(tag[i])) ++i;
        std::wstring value;
        if (i < tag.size() && (tag[i] == L'"' || tag[i] == L'\'')) {
            const wchar_t quote = tag[i++];
            const size_t end = tag.find(quote, i);
            const size_t stop = end == std::wstring_view::npos ? tag.size() : end;
            value.assign(tag.substr(i, stop - i));
            i = end == std::wstring_view::npos ? tag.size() : end + 1;
        } else {
            const size_t start = i;
            while (i < tag.size() && !IsAsciiSpace(tag[i])) ++i;
            value.assign(tag.substr(start, i - start));
        }
        if (name.size() == 3 && HasWordAt(name, 0, L"src")) {
            return DecodeNumericEntities(DecodeHtmlEntities(value));
        }
    }
    return {};
}

std::wstring TextToParagraphs(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 4);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        size_t first = pos;
        size_t last = end;
        while (first < last && IsLineSpace(text[first])) ++first;
        while (last > first && IsLineSpace(text[last - 1])) --last;
        if (first < last) {
            std::wstring line = XmlEscape(std::wstring_view(text).substr(first, last - first));
            ReplaceAllNoCase(line, L"tempbr", L"<br/>");
            out += L"<p>";
            out += line;
            out += L"</p>\n";
        }
        if (end >= text.size()) break;
        pos = end + 1;
    }
    return out;
}

std::wstring BuildChapterBody(const std::wstring& html,
                              const std::function<std::wstring(const std::wstring&)>& image) {
    std::wstring body;
    size_t textStart = 0;
    size_t pos = 0;
    auto flushText = [&](size_t end) {
        if (end > textStart) {
            body += TextToParagraphs(ConvertHtmlForEpub(html.substr(textStart, end - textStart)));
        }
    };
    while (pos < html.size()) {
        const size_t lt = html.find(L'<', pos);
        if (lt == std::wstring::npos) break;
        pos = lt + 1;
        if (!HasWordAt(html, lt + 1, L"img") ||
            (lt + 4 < html.size() && IsAsciiWordChar(html[lt + 4]))) {
            continue;
        }
        const size_t gt = html.find_first_of(L"<>", lt + 4);
        if (gt == std::wstring::npos || html[gt] != L'>') continue;
        flushText(lt);
        const std::wstring href =
            image(ImageSource(std::wstring_view(html).substr(lt + 4, gt - lt - 4)));
        if (!href.empty()) {
            body +=
                L"<div class=\"illus\"><img src=\"" + XmlEscape(href) + L"\" alt=\"\" /></div>\n";
        }
        textStart = pos = gt + 1;
    }
    flushText(html.size());
    return body;
}

std::wstring DecodeNameEntities(const std::wstring& name) {
    return DecodeNumericEntities(DecodeHtmlEntities(name));
}

}  // namespace Korvane
