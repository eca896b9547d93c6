#include "sites/ChapterFinishing.h"

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"

namespace Korvane {

namespace {

// A step that fails (a text past the matcher's limits, a spent parse budget)
// leaves the chapter as it was.
std::wstring ReplaceOrKeep(const std::wstring& text, const wchar_t* pattern,
                           const wchar_t* format) {
    bool failed = false;
    std::wstring out = RegexReplace(text, pattern, format, &failed);
    return failed ? text : out;
}

}  // namespace

std::wstring CollapseBreakRuns(const std::wstring& text) {
    return ReplaceOrKeep(text, L"(?i)<br[^<>]*>\\s*\\xa1*<br[^<>]*>", L"<br />");
}

std::wstring CollapseBreakPairs(const std::wstring& text) {
    return ReplaceOrKeep(text, L"(?i)\\s*<br[^<>]*>\\s*<br[^<>]*>\\s*", L"<br />");
}

std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, const std::wstring& text) {
    std::vector<ChapterImage> images;
    ForEachMatch(WideToAnsi(text), "(?i)<img[^<>]*>", [&](std::string_view tag) {
        std::wstring src = GetAttributeValue(L"src", AnsiToWide(std::string(tag)));
        TrimLeft(src, kTrimBlanks);
        TrimRight(src, kTrimBlanks);
        if (!src.empty()) images.emplace_back(src, ResolveUrl(src, pageUrl));
        return true;
    });
    return images;
}

std::wstring CenterDivs(const std::wstring& text) {
    return ReplaceOrKeep(text, L"<div([^<>]*)>", L"<div align=\"center\">");
}

}  // namespace Korvane
