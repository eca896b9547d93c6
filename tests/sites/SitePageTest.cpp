#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteTestWorld.h"
#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "sites/SitePage.h"
#include "sites/ZRStory.h"

namespace Korvane {
namespace {

// The page the request's body gives, as the rules read it.
std::string PageOf(const std::wstring& charset, const std::string& body) {
    MCWinHttp request;
    request.SetDecodedBody(body);
    const SitePage page(charset, &request);
    return std::string(page.Text());
}

// What decoding the whole body to wide text and back gives.
std::string ThroughWide(const std::wstring& charset, const std::string& body) {
    return WideToAnsi(DecodeByCharset(charset, body.substr(0, body.find('\0'))));
}

TEST(SitePage, ReadsTheBodyInTheAnsiFormWithoutAWholeWideCopy) {
    const std::string chinese = "\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0";  // 第一章 in UTF-8
    // Pieces of 64 KiB: sequences that straddle a piece's end, an ill-formed
    // sequence after the first piece, a character outside the ANSI code page
    // and a NUL byte that ends the page.
    std::string straddling(65535, 'x');
    straddling += chinese + "<b>" + chinese + "</b>";
    const std::string illFormed = std::string(70000, 'y') + "ok\xff" + "after";
    const std::string outside = "<b>\xea\xb0\x80" + chinese + "</b>";
    const std::string nul = "<b>a</b>" + std::string(1, '\0') + "<b>b</b>";
    for (const std::string& body : {straddling, illFormed, outside, nul}) {
        EXPECT_EQ(PageOf(L"UTF-8", body), ThroughWide(L"utf-8", body)) << body.size();
    }
    // The ill-formed byte becomes one replacement character (U+FFFD, in
    // GB18030 84 31 A4 37), and the page goes on.
    EXPECT_EQ(PageOf(L"utf-8", illFormed).substr(70000),
              "ok\x84\x31\xa4\x37"
              "after");
    // A character outside GBK keeps its four bytes, GBK ones their two.
    EXPECT_EQ(PageOf(L"utf-8", outside), "<b>\x82\x37\xcf\x35\xb5\xda\xd2\xbb\xd5\xc2</b>");

    // A page in the ANSI code page is its own bytes up to the first NUL.
    const std::string gbk = "<b>\xb5\xda\xd2\xbb\xd5\xc2</b>";
    EXPECT_EQ(PageOf(L"gbk", gbk), gbk);
    EXPECT_EQ(PageOf(L"", gbk + '\0' + "tail"), gbk);
    EXPECT_EQ(PageOf(L"gbk", ""), "");
}

// One bad byte early in a chapter list costs that byte only: every chapter
// after it is still found.
TEST(SitePage, ABadByteOfAUtf8PageDoesNotCostTheRestOfIt) {
    const MCSiteRule rule = testing::FixtureRule("fxutf");
    ASSERT_FALSE(rule.ArticleChapterNameID.empty());
    struct Case {
        const char* what;
        std::string bad;
    };
    const Case cases[] = {
        {"byte that starts nothing", "\xff"},  {"lone continuation byte", "\x80"},
        {"sequence cut short", "\xe4\xb8"},    {"overlong form", "\xc0\xaf"},
        {"encoded surrogate", "\xed\xa0\x80"},
    };
    for (const Case& c : cases) {
        std::string body = "<html><head><meta charset=\"utf-8\"></head><body><p class=\"desc\">" +
                           c.bad + "</p><ul class=\"list\">\r\n";
        for (int i = 1; i <= 30; ++i) {
            body += "<li class=\"c\"><a href=\"/utf/c/9/" + std::to_string(i) +
                    ".html\">\xe7\xac\xac" + std::to_string(i) +
                    "\xe7\xab\xa0</a></li>\r\n";  // 第N章
        }
        body += "</ul></body></html>";
        MCWinHttp request;
        request.SetDecodedBody(body);
        const SitePage page(L"UTF-8", &request);
        std::vector<MCChapterItem> chapters;
        std::wstring last;
        ParseChapterItems(rule, page, last, chapters);
        ASSERT_EQ(chapters.size(), 30u) << c.what;
        EXPECT_EQ(chapters.front().ChapterID, L"1") << c.what;
        EXPECT_EQ(last, L"\u7b2c30\u7ae0") << c.what;
    }
}

}  // namespace
}  // namespace Korvane
