#include "sites/ChapterFinishing.h"

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "platform/core/Text.h"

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

std::string ReplaceOrKeep(std::string text, const char* pattern, const char* format) {
    bool failed = false;
    std::string out = RegexReplace(text, pattern, format, &failed);
    if (failed) return text;
    return out;
}

char LowerAsciiByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

using platform::AnsiCharLength;

// `what` at i of the text, character by character (i is a character start).
bool MatchesNoCaseAt(std::string_view text, std::size_t i, std::string_view what) {
    if (what.size() > text.size() - i) return false;
    for (std::size_t k = 0; k < what.size();) {
        const std::size_t length = AnsiCharLength(what, k);
        if (length != AnsiCharLength(text, i + k)) return false;
        if (length == 1) {
            if (LowerAsciiByte(text[i + k]) != LowerAsciiByte(what[k])) return false;
        } else if (text.compare(i + k, length, what.substr(k, length)) != 0) {
            return false;
        }
        k += length;
    }
    return true;
}

}  // namespace

void ReplaceAllNoCase(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    std::string out;
    bool replaced = false;
    std::size_t copied = 0;  // text before it is in `out` or replaced
    for (std::size_t i = 0; i < text.size();) {
        if (MatchesNoCaseAt(text, i, what)) {
            if (!replaced) out.reserve(text.size());
            replaced = true;
            out.append(text, copied, i - copied);
            out += with;
            i += what.size();
            copied = i;
            continue;
        }
        i += AnsiCharLength(text, i);
    }
    if (!replaced) return;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

std::string CollapseBreakRuns(std::string text) {
    return ReplaceOrKeep(std::move(text), "(?i)<br[^<>]*>\\s*\\xa1*<br[^<>]*>", "<br />");
}

std::string CollapseBreakPairs(std::string text) {
    return ReplaceOrKeep(std::move(text), "(?i)\\s*<br[^<>]*>\\s*<br[^<>]*>\\s*", "<br />");
}

std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, std::string_view text) {
    std::vector<ChapterImage> images;
    ForEachMatch(text, "(?i)<img[^<>]*>", [&](std::string_view tag) {
        std::wstring src = GetAttributeValue(L"src", AnsiToWide(std::string(tag)));
        TrimLeft(src, kTrimBlanks);
        TrimRight(src, kTrimBlanks);
        if (!src.empty()) images.emplace_back(src, ResolveUrl(src, pageUrl));
        return true;
    });
    return images;
}

std::string CenterDivs(std::string text) {
    return ReplaceOrKeep(std::move(text), "<div([^<>]*)>", "<div align=\"center\">");
}

std::wstring CollapseBreakRuns(const std::wstring& text) {
    return ReplaceOrKeep(text, L"(?i)<br[^<>]*>\\s*\\xa1*<br[^<>]*>", L"<br />");
}

std::wstring CollapseBreakPairs(const std::wstring& text) {
    return ReplaceOrKeep(text, L"(?i)\\s*<br[^<>]*>\\s*<br[^<>]*>\\s*", L"<br />");
}

std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, const std::wstring& text) {
    return CollectImages(pageUrl, std::string_view(WideToAnsi(text)));
}

std::wstring CenterDivs(const std::wstring& text) {
    return ReplaceOrKeep(text, L"<div([^<>]*)>", L"<div align=\"center\">");
}

}  // namespace Korvane
