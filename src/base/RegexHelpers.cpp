#include "base/RegexHelpers.h"

#include <boost/regex.hpp>
#include <locale>
#include <optional>
#include <unordered_map>

#include "base/Strings.h"

namespace Korvane {
namespace {

// Character classes and case folding never depend on the user's locale.
template <class Regex, class Char>
Regex Compile(const std::basic_string<Char>& pattern) {
    Regex re;
    re.imbue(std::locale::classic());
    re.assign(pattern, boost::regex_constants::perl);
    return re;
}

// Compiled patterns kept per thread: site rules and the clean-up patterns
// come back for every page. A thread keeps at most kKeptPatterns; a pattern
// that does not compile is not kept (the exception goes to the caller). The
// reference is good until the thread's next call.
constexpr std::size_t kKeptPatterns = 64;

template <class Regex, class Char>
const Regex& Compiled(const std::basic_string<Char>& pattern) {
    thread_local std::unordered_map<std::basic_string<Char>, Regex> kept;
    const auto found = kept.find(pattern);
    if (found != kept.end()) return found->second;
    Regex re = Compile<Regex>(pattern);
    if (kept.size() >= kKeptPatterns) kept.clear();
    return kept.emplace(pattern, std::move(re)).first->second;
}

void SetFailed(bool* failed, bool value) {
    if (failed) *failed = value;
}

std::optional<std::string> SearchGroup1(const std::string& text, const std::string& pattern) {
    try {
        const boost::regex& re = Compiled<boost::regex>(pattern);
        boost::smatch match;
        if (!boost::regex_search(text, match, re) || match.size() < 2 || !match[1].matched) {
            return std::string();
        }
        return match[1].str();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> Replace(const std::string& text, const std::string& pattern,
                                   const std::string& format,
                                   boost::regex_constants::match_flag_type flags) {
    try {
        const boost::regex& re = Compiled<boost::regex>(pattern);
        return boost::regex_replace(text, re, format, flags);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Fixed patterns of the clean-up helpers. A failure (a page that exceeds the
// matcher's limits) leaves the text as it was.
std::string ReplaceFixed(const std::string& text, const char* pattern, const char* format) {
    auto result = Replace(text, pattern, format, boost::match_default);
    return result ? std::move(*result) : text;
}

}  // namespace

std::wstring RegexSearchGroup1(const std::wstring& text, const std::wstring& pattern,
                               bool* failed) {
    const auto group = SearchGroup1(WideToAnsi(text), WideToAnsi(pattern));
    SetFailed(failed, !group);
    return group ? AnsiToWide(*group) : std::wstring();
}

std::wstring ExtractByRules(const std::wstring& text, const std::wstring& rule, bool* failed) {
    SetFailed(failed, false);
    if (text.empty() || rule.empty()) return {};
    const std::string ansiText = WideToAnsi(text);
    std::size_t start = 0;
    while (start < rule.size()) {
        const std::size_t end = std::min(rule.find(L"\r\n", start), rule.size());
        const std::wstring pattern = rule.substr(start, end - start);
        start = end + 2;
        if (pattern.empty()) continue;
        const auto group = SearchGroup1(ansiText, WideToAnsi(pattern));
        if (!group) {
            SetFailed(failed, true);
            continue;
        }
        if (!group->empty()) return AnsiToWide(*group);
    }
    return {};
}

std::wstring RegexReplace(const std::wstring& text, const std::wstring& pattern,
                          const std::wstring& format, bool* failed) {
    const auto result =
        Replace(WideToAnsi(text), WideToAnsi(pattern), WideToAnsi(format), boost::match_default);
    SetFailed(failed, !result);
    return result ? AnsiToWide(*result) : std::wstring();
}

std::wstring RegexReplaceNoCase(const std::wstring& text, const std::wstring& pattern,
                                const std::wstring& format, bool* failed) {
    return RegexReplace(text, L"(?i)" + pattern, format, failed);
}

std::wstring GetAttributeValue(const std::wstring& name, const std::wstring& tag) {
    std::wstring value = RegexSearchGroup1(tag, L"(?i)" + name + L"\\s*=\\s*(?:\"|')(.*?)(?:\"|')");
    if (value.empty()) value = RegexSearchGroup1(tag, L"(?i)" + name + L"\\s*=\\s*([^\\s>]+)");
    return value;
}

bool IsImageChapter(const std::wstring& text) {
    try {
        return boost::regex_search(WideToAnsi(text),
                                   Compiled<boost::regex>(std::string("(?i)<img[^<>]*>")));
    } catch (const std::exception&) {
        return false;
    }
}

std::wstring StripFormatTags(const std::wstring& html) {
    std::string text = WideToAnsi(html);
    text =
        ReplaceFixed(text, "(?i)</?(font|a|div|li|script|span|img|em|strong|\\bb\\b)[^<>]*>", "");
    text = ReplaceFixed(text, "(?i)<!.*?->", "");
    return AnsiToWide(text);
}

std::wstring StripBrTagsAndComments(const std::wstring& html) {
    std::string text = WideToAnsi(html);
    text = ReplaceFixed(text, "(?i)</?(br)[^<>]*>", "");
    text = ReplaceFixed(text, "(?i)<!.*?->", "");
    return AnsiToWide(text);
}

std::wstring DecodeHtmlEntities(const std::wstring& text) {
    std::wstring out = text;
    ReplaceAllNoCase(out, L"&nbsp;", L" ");
    ReplaceAllNoCase(out, L"&quot;", L"\"");
    ReplaceAllNoCase(out, L"&lt;", L"<");
    ReplaceAllNoCase(out, L"&gt;", L">");
    ReplaceAllNoCase(out, L"&amp;", L"&");
    ReplaceAllNoCase(out, L"&ldquo;", L"\u201c");
    ReplaceAllNoCase(out, L"&rdquo;", L"\u201d");
    return out;
}

std::wstring RemoveLineBreaks(const std::wstring& text) {
    std::wstring out = text;
    ReplaceAll(out, L"\n", L"");
    ReplaceAll(out, L"\r", L"");
    ReplaceAll(out, L"\v", L"");
    return out;
}

std::wstring TrimAndIndent(const std::wstring& text) {
    // \s of the classic locale knows ASCII white space only; the class adds
    // the rest of Unicode's white space (Chinese texts indent with the
    // ideographic space U+3000), as Windows' character types do.
    static const std::wstring kSpace =
        L"[\\s\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{"
        L"3000}]*";
    std::wstring out = text;
    try {
        out = boost::regex_replace(out, Compiled<boost::wregex>(L"^" + kSpace), std::wstring());
        out = boost::regex_replace(out, Compiled<boost::wregex>(kSpace + L"$"), std::wstring());
    } catch (const std::exception&) {
        out = text;  // cannot happen with these fixed expressions; keep the text
    }
    if (!out.empty()) out.insert(0, L"  ");
    return out;
}

}  // namespace Korvane
