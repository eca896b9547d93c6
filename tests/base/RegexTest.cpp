#include <gtest/gtest.h>

#include <atomic>
#include <boost/regex.hpp>
#include <chrono>
#include <locale>
#include <memory>
#include <random>
#include <thread>

#include "base/RegexBudget.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/StringsOracle.h"

namespace Korvane {
namespace {

using testing::BytesOfHex;

const std::string kGbkChapter = "\xb5\xda\xd2\xbb\xd5\xc2";  // 第一章
const std::string kGbkBackslashTrail = "\x81\x5c";           // 乗: second byte is '\'
const std::string kGbkBarTrail = "\x81\x7c";                 // 亅: second byte is '|'

// Text and pattern in ANSI bytes; the perl oracle matches with /ms, as the
// library's default flags do.
struct RegexCase {
    std::string text;
    std::string pattern;
    std::string format;
};

const std::vector<RegexCase> kCases = {
    {"<h1>" + kGbkChapter + "</h1>", "<h1>(.*?)</h1>", "[$1]"},
    {"a\ntitle:" + kGbkChapter + "\nb", "^title:(.*)$", "<$1>"},
    {"a\ntitle:x\nb\n", "^title:([^\\n]*)$", "<$1>"},
    {"<A HREF=\"/b/1.html\">" + kGbkChapter + "</a>", "(?i)<a href=\"(.*?)\">", "{$1}"},
    {"a\nb", "a(.)b", "$1$1"},
    {"no group here", "group", "G"},
    {"abc", "x*", "-"},
    {"name " + kGbkBackslashTrail + " end", "name (\\S+)", "[$1]"},
    {kGbkBarTrail + "|" + kGbkChapter, "([^|]+)$", "($1)"},
    {kGbkChapter + " 12345 ", "\\s(\\d+)\\s", "#$1#"},
    {"\xa1\xa1\xa1\xa1text", "^(\\s*)\\S\\S", "[$1]"},  // GBK full-width blanks are not \s
    {"<br><br />\n<BR>", "(?i)<br[^<>]*>\\s*<br[^<>]*>", "<br />"},
    {"AbC", "(?i)(b)", "_$1_"},
};

std::vector<std::string> PerlLines(const char* body, bool& ok) {
    std::vector<std::string> args;
    for (const auto& c : kCases) {
        args.push_back(c.text);
        args.push_back(c.pattern);
        args.push_back(c.format);
    }
    return testing::RunPerl(
        std::string("sub H { return pack('H*', substr($_[0], 1)); }\n"
                    "for (my $i = 0; $i < @ARGV; $i += 3) {\n"
                    "  my ($t, $p, $f) = (H($ARGV[$i]), H($ARGV[$i + 1]), H($ARGV[$i + 2]));\n") +
            body + "}\n",
        args, ok);
}

// Under a budget the matcher walks the text through positions that count
// their moves: the results must not change.
std::unique_ptr<ZRRegexBudget> BudgetOrNone(bool underBudget) {
    return underBudget ? std::make_unique<ZRRegexBudget>(std::chrono::minutes(1)) : nullptr;
}

TEST(RegexHelpers, SearchGroup1AgreesWithPerl) {
    bool ok = false;
    const auto lines = PerlLines(
        "  my $g = ($t =~ /$p/ms && defined $1) ? $1 : '';\n"
        "  print unpack('H*', $g), \"\\n\";\n",
        ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), kCases.size());
    for (bool underBudget : {false, true}) {
        const auto budget = BudgetOrNone(underBudget);
        for (std::size_t i = 0; i < kCases.size(); ++i) {
            bool failed = true;
            const std::wstring got = RegexSearchGroup1(AnsiToWide(kCases[i].text),
                                                       AnsiToWide(kCases[i].pattern), &failed);
            EXPECT_FALSE(failed);
            EXPECT_EQ(WideToAnsi(got), BytesOfHex(lines[i])) << kCases[i].pattern;
            EXPECT_EQ(RegexSearchGroup1(kCases[i].text, kCases[i].pattern), BytesOfHex(lines[i]))
                << kCases[i].pattern;
        }
    }
}

TEST(RegexHelpers, ReplaceAgreesWithPerl) {
    bool ok = false;
    const auto lines = PerlLines(
        "  $f = '\"' . $f . '\"';\n"
        "  $t =~ s/$p/$f/gmsee;\n"
        "  print unpack('H*', $t), \"\\n\";\n",
        ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), kCases.size());
    for (bool underBudget : {false, true}) {
        const auto budget = BudgetOrNone(underBudget);
        for (std::size_t i = 0; i < kCases.size(); ++i) {
            const std::wstring got =
                RegexReplace(AnsiToWide(kCases[i].text), AnsiToWide(kCases[i].pattern),
                             AnsiToWide(kCases[i].format));
            EXPECT_EQ(WideToAnsi(got), BytesOfHex(lines[i])) << kCases[i].pattern;
            EXPECT_EQ(RegexReplace(kCases[i].text, kCases[i].pattern, kCases[i].format),
                      BytesOfHex(lines[i]))
                << kCases[i].pattern;
        }
    }
}

// Where the library and perl part: a carriage return also ends a line.
TEST(RegexHelpers, CarriageReturnEndsALine) {
    EXPECT_EQ(RegexSearchGroup1(L"x\r\ny\r\n", L"^(y)$"), L"y");
    EXPECT_EQ(RegexReplace(L"a \r\nb \r\n", L" $", L""), L"a\r\nb\r\n");
}

TEST(RegexHelpers, BrokenPatternsNeverThrow) {
    for (const wchar_t* pattern : {L"(", L"[a-", L"(?<", L"a{2,1}", L"\\"}) {
        bool failed = false;
        EXPECT_EQ(RegexSearchGroup1(L"abc", pattern, &failed), L"") << pattern;
        EXPECT_TRUE(failed) << pattern;
        failed = false;
        EXPECT_EQ(RegexReplace(L"abc", pattern, L"x", &failed), L"") << pattern;
        EXPECT_TRUE(failed) << pattern;
    }
    // Catastrophic backtracking exceeds the matcher's limits: reported, not thrown.
    const std::wstring text = std::wstring(40, L'a') + L"!";
    bool failed = false;
    EXPECT_EQ(RegexSearchGroup1(text, L"((a+)+)+b", &failed), L"");
    EXPECT_TRUE(failed);
}

TEST(RegexHelpers, CharactersOutsideGbkComeThroughWhole) {
    EXPECT_EQ(RegexSearchGroup1(L"<b>\uac00\u4e2d</b>", L"<b>(.*)</b>"), L"\uac00\u4e2d");
    EXPECT_EQ(RegexSearchGroup1(L"<B>\ud55c\U00020BB7</b>", L"(?i)<b>([^<]*)</B>"),
              L"\ud55c\U00020BB7");
    EXPECT_EQ(StripFormatTags(L"<span>\U0001F600\u6587</span>"), L"\U0001F600\u6587");
    EXPECT_EQ(RegexReplaceNoCase(L"AbC", L"b", L"\uac00"), L"A\uac00C");
    EXPECT_EQ(RegexReplaceNoCase(L"\ud55c\uae00\uc758 \ubc24", L"\uae00", L"x"),
              L"\ud55cx\uc758 \ubc24");
}

TEST(RegexHelpers, ExtractByRules) {
    const std::wstring page = L"<title>Book</title><div id=\"author\">\u4f5c\u8005</div>";
    struct Case {
        const wchar_t* rule;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"<h1>(.*?)</h1>\r\n<title>(.*?)</title>", L"Book"},              // first pattern misses
        {L"<title>.*?</title>\r\nid=\"author\">(.*?)<", L"\u4f5c\u8005"},  // first has no group
        {L"<title>(.*?)</title>\r\n", L"Book"},                            // trailing separator
        {L"\r\n\r\n<title>(.*?)</title>", L"Book"},                        // empty lines skipped
        {L"(\r\n<title>(.*?)</title>", L"Book"},  // a broken line is skipped
        {L"<h2>(.*)</h2>", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractByRules(page, c.rule), c.expected) << c.rule;
    EXPECT_EQ(ExtractByRules(L"", L"(.*)"), L"");
    bool failed = false;
    ExtractByRules(page, L"(\r\n<title>(.*?)</title>", &failed);
    EXPECT_TRUE(failed);
}

TEST(RegexHelpers, GetAttributeValue) {
    struct Case {
        const wchar_t* tag;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"<img src=\"a/x.jpg\" alt='y'>", L"a/x.jpg"},
        {L"<IMG SRC = 'x.jpg'>", L"x.jpg"},
        {L"<img src=x.jpg>", L"x.jpg"},
        {L"<img src=x.jpg alt=y>", L"x.jpg"},
        {L"<img src=\"x.jpg'>", L"x.jpg"},  // quotes need not match
        {L"<img alt=\"y\">", L""},
        {L"<img src=\"\u56fe.png\">", L"\u56fe.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetAttributeValue(L"src", c.tag), c.expected) << c.tag;
}

TEST(RegexHelpers, IsImageChapter) {
    EXPECT_TRUE(IsImageChapter(L"text <IMG src=\"1.jpg\" /> text"));
    EXPECT_TRUE(IsImageChapter(L"<img>"));
    EXPECT_FALSE(IsImageChapter(L"plain text about img and <imgx"));
    EXPECT_FALSE(IsImageChapter(L""));
}

TEST(HtmlCleanUp, StripFormatTags) {
    EXPECT_EQ(StripFormatTags(
                  L"<DIV class=\"c\"><font color=red>A</font><a href='x'>B</a><b>C</b></div>"),
              L"ABC");
    EXPECT_EQ(StripFormatTags(L"<p>keep</p><br/><bR><blockquote>q</blockquote>"),
              L"<p>keep</p><br/><bR><blockquote>q</blockquote>");
    EXPECT_EQ(
        StripFormatTags(
            L"x<!-- comment -->y<!--a\nb-->z<script src=s></script><em>e</em><strong>s</strong>"),
        L"xyzes");
    EXPECT_EQ(StripFormatTags(L"<li>1</li><span>2</span><img src=x><p>3</p><body>"),
              L"12<p>3</p><body>");
}

TEST(HtmlCleanUp, StripBrTagsAndComments) {
    EXPECT_EQ(StripBrTagsAndComments(L"a<br>b<BR />c</br>d<br class=x>e<!-- x -->f<b>g</b>"),
              L"abcdef<b>g</b>");
}

TEST(HtmlCleanUp, DecodeHtmlEntities) {
    EXPECT_EQ(DecodeHtmlEntities(L"&NBSP;&quot;&lt;a&GT;&amp;&ldquo;x&rdquo;"),
              L" \"<a>&\u201cx\u201d");
    EXPECT_EQ(DecodeHtmlEntities(L"&amp;lt;"), L"&lt;");
    EXPECT_EQ(DecodeHtmlEntities(L"&amp;amp;"), L"&amp;");
    EXPECT_EQ(DecodeHtmlEntities(L"\U0001F600 &copy;"), L"\U0001F600 &copy;");
}

TEST(HtmlCleanUp, RemoveLineBreaks) {
    EXPECT_EQ(RemoveLineBreaks(L"a\r\nb\rc\nd\ve\tf"), L"abcde\tf");
}

TEST(HtmlCleanUp, TrimAndIndent) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"  first  \r\n\r\n   \r\n\tsecond\t\r\n", L"  first\r\nsecond"},
        {L"\u3000\u3000\u7b2c\u4e00\u6bb5\u3000\n\u3000\u3000\u7b2c\u4e8c\u6bb5",
         L"  \u7b2c\u4e00\u6bb5\n\u7b2c\u4e8c\u6bb5"},
        {L"a\n\n\nb", L"  a\nb"},
        {L"   \r\n\t ", L""},
        {L"", L""},
        {L"\U0001F600 x \u00a0", L"  \U0001F600 x"},  // no ANSI round trip here
    };
    for (const auto& c : cases) EXPECT_EQ(TrimAndIndent(c.text), c.expected) << c.text;
}

// The trim as the two wide expressions define it ("^\s*" then "\s*$", Perl
// rules, classic locale), against which the scan is checked character by
// character: separators, CR LF pairs, white space inside and outside the
// class, and runs that mix them.
std::wstring TrimByExpressions(const std::wstring& text) {
    const std::wstring space =
        L"[\\s\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
        L"\\x{205f}\\x{3000}]*";
    auto compile = [](const std::wstring& pattern) {
        boost::wregex re;
        re.imbue(std::locale::classic());
        re.assign(pattern, boost::regex_constants::perl);
        return re;
    };
    static const boost::wregex lead = compile(L"^" + space), trail = compile(space + L"$");
    std::wstring out = boost::regex_replace(text, lead, std::wstring());
    out = boost::regex_replace(out, trail, std::wstring());
    if (!out.empty()) out.insert(0, L"  ");
    return out;
}

TEST(HtmlCleanUp, TrimAndIndentAsTheExpressions) {
    const std::wstring alphabet = {L'a',      L'\u4e2d', L' ',      L'\t',     L'\n',
                                   L'\r',     L'\v',     L'\f',     L'\x1c',   L'\x85',
                                   L'\xa0',   L'\u1680', L'\u2007', L'\u200b', L'\u2028',
                                   L'\u2029', L'\u202f', L'\u3000', L'\ufeff', L'\u180e'};
    auto check = [](const std::wstring& text) {
        const std::wstring expected = TrimByExpressions(text);
        if (TrimAndIndent(text) == expected) return true;
        ADD_FAILURE() << "text of " << text.size() << " characters:" << [&] {
            std::string codes;
            for (wchar_t c : text) {
                codes += ' ';
                codes += std::to_string(static_cast<unsigned>(c));
            }
            return codes;
        }();
        return false;
    };
    // Every text of up to three characters, then random longer ones.
    std::wstring text;
    for (wchar_t a : alphabet) {
        for (wchar_t b : alphabet) {
            for (wchar_t c : alphabet) {
                if (!check({a}) || !check({a, b}) || !check({a, b, c})) return;
            }
        }
    }
    std::mt19937 random(17);
    std::uniform_int_distribution<std::size_t> length(4, 24), pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        text.assign(length(random), L' ');
        for (auto& c : text) c = alphabet[pick(random)];
        if (!check(text)) return;
    }
}

// The ANSI trim gives the bytes of the wide trim: each character judged
// whole, so a trail byte never reads as the start of an ideographic space,
// and an unfinished double-byte character at the end stays a byte of its own;
// Unicode's other blanks and line separators, in four bytes, count as in
// the wide text.
TEST(HtmlCleanUp, TrimAndIndentOnAnsiTextAsOnWideText) {
    const std::vector<std::string> alphabet = {"a",
                                               "\xd6\xd0" /* 中 */,
                                               " ",
                                               "\t",
                                               "\n",
                                               "\r",
                                               "\v",
                                               "\f",
                                               "\x1c",
                                               "\xa1\xa1" /* U+3000 */,
                                               "\xb0\xa1" /* 啊: trail byte A1 */,
                                               "\xa1\xa2" /* 、 */,
                                               kGbkBackslashTrail,
                                               "\x81\x30\x84\x32" /* U+00A0 */,
                                               "\x81\x30\x81\x35" /* U+0085 */,
                                               "\x81\x36\xa6\x35" /* U+2028 */,
                                               "\x81\x32\xce\x39" /* U+0E01 */,
                                               "\x83\x36\x84\x33" /* U+D55C */};
    auto check = [](const std::string& text) {
        const std::string expected = WideToAnsi(TrimAndIndent(AnsiToWide(text)));
        if (TrimAndIndent(text) == expected) return true;
        ADD_FAILURE() << "bytes " << ::testing::PrintToString(text);
        return false;
    };
    for (const auto& a : alphabet) {
        for (const auto& b : alphabet) {
            for (const auto& c : alphabet) {
                if (!check(a) || !check(a + b) || !check(a + b + c)) return;
            }
        }
    }
    std::mt19937 random(23);
    std::uniform_int_distribution<std::size_t> length(4, 24), pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
        if (!check(text)) return;
    }
    // A lone lead byte at the end is not a character of two.
    EXPECT_EQ(TrimAndIndent(std::string("\xa1\xa1x \xa1")), "  x \xa1");
    EXPECT_EQ(TrimAndIndent(std::string("\xb0\xa1\xa1\xa1\n\xa1\xa1"
                                        "b")),
              "  \xb0\xa1\nb");
}

}  // namespace
}  // namespace Korvane
