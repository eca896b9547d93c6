#include "sites/ChapterFinishing.h"

#include <boost/regex.hpp>

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"

namespace Korvane {

std::wstring CollapseBreakRuns(const std::wstring& text) {
    return RegexReplace(text, L"(?i)<br[^<>]*>\\s*\\xa1*<br[^<>]*>", L"<br />");
}

std::wstring CollapseBreakPairs(const std::wstring& text) {
    return RegexReplace(text, L"(?i)\\s*<br[^<>]*>\\s*<br[^<>]*>\\s*", L"<br />");
}

std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, const std::wstring& text) {
    std::vector<ChapterImage> images;
    const std::string ansi = WideToAnsi(text);
    static const boost::regex tag("(?i)<img[^<>]*>");
    for (boost::sregex_iterator it(ansi.begin(), ansi.end(), tag), end; it != end; ++it) {
        std::wstring src = GetAttributeValue(L"src", AnsiToWide((*it)[0].str()));
        TrimLeft(src, kTrimBlanks);
        TrimRight(src, kTrimBlanks);
        if (!src.empty()) images.emplace_back(src, ResolveUrl(src, pageUrl));
    }
    return images;
}

std::wstring CenterDivs(const std::wstring& text) {
    return RegexReplace(text, L"<div([^<>]*)>", L"<div align=\"center\">");
}

}  // namespace Korvane
