#include "base/RegexHelpers.h"

#include <boost/regex.hpp>
#include <exception>
#include <iterator>
#include <locale>
#include <optional>
#include <unordered_map>

#include "base/RegexBudget.h"
#include "base/Strings.h"
#include "platform/core/Text.h"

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

// A position in ANSI text that counts its moves against the thread's budget:
// a spent budget throws out of the matcher within a few thousand steps.
class BudgetIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    BudgetIterator() = default;
    BudgetIterator(const char* p, ZRRegexBudget* budget) : p_(p), budget_(budget) {}

    const char* base() const { return p_; }
    reference operator*() const { return *p_; }
    reference operator[](difference_type n) const { return p_[n]; }
    BudgetIterator& operator++() {
        ++p_;
        budget_->Step();
        return *this;
    }
    BudgetIterator operator++(int) {
        BudgetIterator old = *this;
        ++*this;
        return old;
    }
    BudgetIterator& operator--() {
        --p_;
        budget_->Step();
        return *this;
    }
    BudgetIterator operator--(int) {
        BudgetIterator old = *this;
        --*this;
        return old;
    }
    BudgetIterator& operator+=(difference_type n) {
        p_ += n;
        budget_->Step();
        return *this;
    }
    BudgetIterator& operator-=(difference_type n) { return *this += -n; }
    friend BudgetIterator operator+(BudgetIterator it, difference_type n) { return it += n; }
    friend BudgetIterator operator+(difference_type n, BudgetIterator it) { return it += n; }
    friend BudgetIterator operator-(BudgetIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const BudgetIterator& a, const BudgetIterator& b) {
        return a.p_ - b.p_;
    }
    friend bool operator==(const BudgetIterator& a, const BudgetIterator& b) {
        return a.p_ == b.p_;
    }
    friend bool operator!=(const BudgetIterator& a, const BudgetIterator& b) {
        return a.p_ != b.p_;
    }
    friend bool operator<(const BudgetIterator& a, const BudgetIterator& b) { return a.p_ < b.p_; }
    friend bool operator>(const BudgetIterator& a, const BudgetIterator& b) { return a.p_ > b.p_; }
    friend bool operator<=(const BudgetIterator& a, const BudgetIterator& b) {
        return a.p_ <= b.p_;
    }
    friend bool operator>=(const BudgetIterator& a, const BudgetIterator& b) {
        return a.p_ >= b.p_;
    }

private:
    const char* p_ = nullptr;
    ZRRegexBudget* budget_ = nullptr;
};

const char* Base(const char* p) {
    return p;
}
const char* Base(const BudgetIterator& it) {
    return it.base();
}

// Runs `run(first, last)` over the text: with counting positions under a
// budget (a spent one throws at once), with plain pointers otherwise.
template <class Run>
auto OverText(std::string_view text, Run&& run) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (ZRRegexBudget* budget = ZRRegexBudget::Current()) {
        budget->Check();
        return run(BudgetIterator(begin, budget), BudgetIterator(end, budget));
    }
    return run(begin, end);
}

std::optional<std::string> SearchGroup1(std::string_view text, const std::string& pattern) {
    try {
        const boost::regex& re = Compiled<boost::regex>(pattern);
        return OverText(text, [&](auto first, auto last) {
            boost::match_results<decltype(first)> match;
            if (!boost::regex_search(first, last, match, re) || match.size() < 2 ||
                !match[1].matched) {
                return std::string();
            }
            return std::string(Base(match[1].first), Base(match[1].second));
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> Replace(std::string_view text, const std::string& pattern,
                                   const std::string& format,
                                   boost::regex_constants::match_flag_type flags) {
    try {
        const boost::regex& re = Compiled<boost::regex>(pattern);
        std::string out;
        out.reserve(text.size());
        OverText(text, [&](auto first, auto last) {
            boost::regex_replace(std::back_inserter(out), first, last, re, format, flags);
            return 0;
        });
        return out;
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

std::string RegexSearchGroup1(std::string_view text, std::string_view pattern, bool* failed) {
    auto group = SearchGroup1(text, std::string(pattern));
    SetFailed(failed, !group);
    return group ? std::move(*group) : std::string();
}

std::wstring RegexSearchGroup1(const std::wstring& text, const std::wstring& pattern,
                               bool* failed) {
    return AnsiToWide(RegexSearchGroup1(WideToAnsi(text), WideToAnsi(pattern), failed));
}

std::string ExtractByRules(std::string_view text, const std::wstring& rule, bool* failed) {
    SetFailed(failed, false);
    if (text.empty() || rule.empty()) return {};
    std::size_t start = 0;
    while (start < rule.size()) {
        const std::size_t end = std::min(rule.find(L"\r\n", start), rule.size());
        const std::wstring_view pattern(rule.data() + start, end - start);
        start = end + 2;
        if (pattern.empty()) continue;
        auto group = SearchGroup1(text, WideToAnsi(pattern));
        if (!group) {
            SetFailed(failed, true);
            continue;
        }
        if (!group->empty()) return std::move(*group);
    }
    return {};
}

std::wstring ExtractByRules(const std::wstring& text, const std::wstring& rule, bool* failed) {
    SetFailed(failed, false);
    if (text.empty() || rule.empty()) return {};
    return AnsiToWide(ExtractByRules(WideToAnsi(text), rule, failed));
}

bool ForEachMatch(std::string_view text, std::string_view pattern,
                  const std::function<bool(std::string_view match)>& each) {
    // What `each` throws is the caller's, and leaves this function as it is.
    std::exception_ptr fromEach;
    bool ok = true;
    try {
        const boost::regex& re = Compiled<boost::regex>(std::string(pattern));
        OverText(text, [&](auto first, auto last) {
            using Iterator = boost::regex_iterator<decltype(first)>;
            // The iterator moves on past an empty match, so the walk always ends.
            for (Iterator it(first, last, re), end; it != end; ++it) {
                const char* from = Base((*it)[0].first);
                bool more = false;
                try {
                    more = each(std::string_view(from, Base((*it)[0].second) - from));
                } catch (...) {
                    fromEach = std::current_exception();
                }
                if (!more) break;
            }
            return 0;
        });
    } catch (const std::exception&) {
        ok = false;
    }
    if (fromEach) std::rethrow_exception(fromEach);
    return ok;
}

std::string RegexReplace(std::string_view text, std::string_view pattern, std::string_view format,
                         bool* failed) {
    auto result = Replace(text, std::string(pattern), std::string(format), boost::match_default);
    SetFailed(failed, !result);
    return result ? std::move(*result) : std::string();
}

std::wstring RegexReplace(const std::wstring& text, const std::wstring& pattern,
                          const std::wstring& format, bool* failed) {
    return AnsiToWide(
        RegexReplace(WideToAnsi(text), WideToAnsi(pattern), WideToAnsi(format), failed));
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
        const std::string ansi = WideToAnsi(text);
        const boost::regex& re = Compiled<boost::regex>(std::string("(?i)<img[^<>]*>"));
        return OverText(
            ansi, [&](auto first, auto last) { return boost::regex_search(first, last, re); });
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

namespace {

// White space of the trim: the classic locale's (ASCII only) and the rest of
// Unicode's, as Windows' character types know it (Chinese texts indent with
// the ideographic space U+3000).
bool IsTrimSpace(wchar_t c) {
    switch (c) {
        case 0x85:
        case 0xa0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202f:
        case 0x205f:
        case 0x3000:
            return true;
        default:
            break;
    }
    if (c >= 0x2000 && c <= 0x200a) return true;
    static const std::ctype<wchar_t>& classic =
        std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
    return classic.is(std::ctype_base::space, c);
}

// The characters that end a line for the expressions' ^ and $.
bool IsLineSeparator(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A line ends at i (<= size): at the end, or before a separator, but not
// between CR and LF.
bool EndsLine(const std::wstring& text, std::size_t i) {
    return i == text.size() ||
           (IsLineSeparator(text[i]) && !(i > 0 && text[i - 1] == L'\r' && text[i] == L'\n'));
}

// As replacing every match of "^\s*" by nothing: the white space from each
// line start to the next other character goes, blank lines with it. In place:
// what is kept never moves right, and a line start is judged on the text as
// it was.
void TrimLineStarts(std::wstring& text) {
    std::size_t kept = 0;
    wchar_t before = 0;  // the original character before i
    for (std::size_t i = 0; i < text.size();) {
        const wchar_t c = text[i];
        const bool lineStart =
            i == 0 || (IsLineSeparator(before) && !(before == L'\r' && c == L'\n'));
        if (IsTrimSpace(c) && lineStart) {
            while (i < text.size() && IsTrimSpace(text[i])) before = text[i++];
            continue;
        }
        text[kept++] = c;
        before = c;
        ++i;
    }
    text.resize(kept);
}

// As replacing every match of "\s*$" by nothing: the longest match from the
// start of a run of white space reaches the last line end inside the run (or
// at its end); the rest of the run stays. In place, as above: a run is
// judged before any of it moves.
void TrimLineEnds(std::wstring& text) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsTrimSpace(text[i])) {
            text[kept++] = text[i++];
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < text.size() && IsTrimSpace(text[runEnd])) ++runEnd;
        std::size_t from = i;
        for (std::size_t end = runEnd; end > i; --end) {
            if (EndsLine(text, end)) {
                from = end;
                break;
            }
        }
        for (std::size_t j = from; j < runEnd; ++j) text[kept++] = text[j];
        i = runEnd;
    }
    text.resize(kept);
}

// ANSI text is walked a character at a time (platform::AnsiCharLength): the
// later bytes of a character are never blanks or line separators, so only
// whole characters are judged.
using platform::AnsiCharLength;

// The character at i of ANSI text, `length` bytes long, as far as the trim
// tells characters apart: ASCII as itself, A1 A1 as the ideographic space, a
// four-byte character of lead byte 0x81 (where GB18030 writes Unicode's
// other blanks and line separators) decoded; any other as U+FFFD, which is
// neither.
wchar_t AnsiTrimCode(const std::string& text, std::size_t i, std::size_t length) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 1) return c < 0x80 ? static_cast<wchar_t>(c) : L'\uFFFD';
    if (length == 2) {
        return c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1 ? L'\u3000' : L'\uFFFD';
    }
    if (c != 0x81) return L'\uFFFD';
    const std::wstring wide =
        platform::CodePageToWide(platform::kAnsiCodePage, std::string_view(text).substr(i, length));
    return wide.size() == 1 ? wide[0] : L'\uFFFD';
}

bool IsAnsiTrimSpace(const std::string& text, std::size_t i, std::size_t length) {
    return IsTrimSpace(AnsiTrimCode(text, i, length));
}

// As EndsLine, at a character boundary of ANSI text.
bool EndsAnsiLine(const std::string& text, std::size_t i) {
    return i == text.size() || (IsLineSeparator(AnsiTrimCode(text, i, AnsiCharLength(text, i))) &&
                                !(i > 0 && text[i - 1] == '\r' && text[i] == '\n'));
}

// TrimLineStarts on ANSI text, in place as well.
void TrimAnsiLineStarts(std::string& text) {
    std::size_t kept = 0;
    wchar_t before = 0;  // the original character before i, as AnsiTrimCode tells it
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = AnsiCharLength(text, i);
        wchar_t c = AnsiTrimCode(text, i, length);
        const bool lineStart =
            i == 0 || (IsLineSeparator(before) && !(before == L'\r' && c == L'\n'));
        if (lineStart && IsTrimSpace(c)) {
            while (i < text.size() &&
                   IsTrimSpace(c = AnsiTrimCode(text, i, length = AnsiCharLength(text, i)))) {
                before = c;
                i += length;
            }
            continue;
        }
        before = c;
        for (std::size_t k = 0; k < length; ++k) text[kept++] = text[i++];
    }
    text.resize(kept);
}

// TrimLineEnds on ANSI text, in place as well.
void TrimAnsiLineEnds(std::string& text) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = AnsiCharLength(text, i);
        if (!IsAnsiTrimSpace(text, i, length)) {
            for (std::size_t k = 0; k < length; ++k) text[kept++] = text[i++];
            continue;
        }
        // The run's last line end, found going forward over its characters.
        std::size_t from = i;
        std::size_t runEnd = i;
        while (runEnd < text.size() &&
               IsAnsiTrimSpace(text, runEnd, length = AnsiCharLength(text, runEnd))) {
            runEnd += length;
            if (EndsAnsiLine(text, runEnd)) from = runEnd;
        }
        for (std::size_t j = from; j < runEnd; ++j) text[kept++] = text[j];
        i = runEnd;
    }
    text.resize(kept);
}

}  // namespace

std::string TrimAndIndent(std::string text) {
    TrimAnsiLineStarts(text);
    TrimAnsiLineEnds(text);
    if (!text.empty()) text.insert(0, "  ");
    return text;
}

std::wstring TrimAndIndent(std::wstring text) {
    // One scan each instead of the two expressions: "\s*$" alone tried a
    // match at every character of the chapter. Both work in place, so a
    // chapter costs no copy beyond the one it is given.
    TrimLineStarts(text);
    TrimLineEnds(text);
    if (!text.empty()) text.insert(0, L"  ");
    return text;
}

}  // namespace Korvane
