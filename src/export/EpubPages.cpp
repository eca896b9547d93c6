#include "export/EpubPages.h"

#include "base/MarkupText.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "export/ChapterHtml.h"
#include "export/HtmlToText.h"
#include "export/XmlFunctions.h"

namespace Korvane {

namespace {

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

std::wstring BuildChapterBody(const std::wstring& html,
                              const std::function<std::wstring(const std::wstring&)>& image) {
    return BuildChapterBody(ParseChapterHtml(html), image);
}

std::wstring BuildChapterBody(const std::vector<ChapterBlock>& blocks,
                              const std::function<std::wstring(const std::wstring&)>& image) {
    std::size_t size = 0;
    for (const ChapterBlock& block : blocks) size += block.text.size() + 8;
    std::wstring body;
    body.reserve(size);
    for (const ChapterBlock& block : blocks) {
        if (block.kind == ChapterBlock::Kind::Paragraph) {
            body += L"<p>";
            body += XmlEscape(block.text);
            body += L"</p>\n";
            continue;
        }
        const std::wstring href = image(block.text);
        if (!href.empty()) {
            body +=
                L"<div class=\"illus\"><img src=\"" + XmlEscape(href) + L"\" alt=\"\" /></div>\n";
        }
    }
    return body;
}

std::wstring DecodeNameEntities(const std::wstring& name) {
    return DecodeNumericEntities(DecodeHtmlEntities(name));
}

}  // namespace Korvane
