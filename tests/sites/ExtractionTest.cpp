#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include "SiteTestWorld.h"
#include "base/Strings.h"
#include "sites/ChapterFinishing.h"
#include "sites/MCSiteManager.h"
#include "sites/ZRStory.h"

namespace Korvane {
namespace {

using testing::FixtureRule;
using testing::HttpGet;
using testing::U;
using testing::W;
using testing::World;

std::wstring FetchPage(const std::string& path, const std::wstring& codePage) {
    return DecodeByCharset(codePage, HttpGet(World().sites.BaseUrl() + path));
}

class Story : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(Story, GbkInformationPageListAndChapter) {
    ZRStory story;
    story.SetRule(FixtureRule("fxgbk"));
    story.SetArticleID(L"1001");
    const std::wstring base = W(World().sites.BaseUrl());
    EXPECT_EQ(story.GetArticleUrl(), base + L"/gbk/book/1001/");

    std::wstring info = FetchPage("/gbk/book/1001/", L"gbk");
    EXPECT_EQ(story.ParseTitle(info), L"天涯明月");
    EXPECT_EQ(story.ParseAuthor(info), L"古风");
    EXPECT_EQ(story.ParseClass(info), L"武侠");
    EXPECT_EQ(story.ParseState(info), L"连载中");
    EXPECT_EQ(story.ParseLastInfo(info), L"第五章 归途");
    EXPECT_EQ(story.ParsePic(info), L"/gbk/cover/1001.jpg");
    // Tags go, entities are decoded, the inner line break stays.
    EXPECT_EQ(story.ParseIntro(info), L"一把刀，一轮月。<br />\r\n　　江湖路远&人心难测。");
    EXPECT_EQ(story.GetVolumnUrl(), base + L"/gbk/list//1001.html");  // no folder id yet
    EXPECT_EQ(story.ParseVolumnUrlFromHome(info), L"7");
    EXPECT_EQ(story.GetVolumnUrl(), base + L"/gbk/list/7/1001.html");
    EXPECT_EQ(story.GetChapterUrl(L"100003"), base + L"/gbk/chapter/7/1001/100003.html");

    std::wstring listPage = FetchPage("/gbk/list/7/1001.html", L"gbk");
    std::vector<MCChapterItem> list;
    std::wstring last;
    story.ParseChapterList(listPage, last, list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].ChapterID, L"100001");
    EXPECT_EQ(list[0].ChapterName, L"第一章 初入江湖");
    EXPECT_EQ(list[4].ChapterID, L"100005");
    EXPECT_EQ(last, L"第五章 归途");
    EXPECT_EQ(story.GetLastChapterName(listPage), L"第五章 归途");
    // Appends: the caller clears when it wants one page only.
    story.ParseChapterList(listPage, last, list);
    EXPECT_EQ(list.size(), 10u);

    std::wstring content =
        story.ParseChapterContent(FetchPage("/gbk/chapter/7/1001/100003.html", L"gbk"));
    EXPECT_NE(content.find(L"第三章 画中人，正文开始。"), std::wstring::npos);
    EXPECT_EQ(content.find(L"请记住本站域名"),
              std::wstring::npos);  // the filter removed the advert
    EXPECT_EQ(content.find(L"id=\"content\""), std::wstring::npos);
    EXPECT_NE(content.find(L"<img src=\"/img/p1.png\""), std::wstring::npos);
}

// The benchmarks give chapter pages texts of their own; both sites' pages
// carry them where the rules find the text, and the fixture's own come back.
TEST_F(Story, ChapterTextsGivenToTheFixtureSites) {
    World().sites.SetChapterText([](const fixtures::FixtureBook& book, size_t index) {
        return "\u3000\u3000" + book.bookId + "之" + std::to_string(index) + "，长河落日。<br />";
    });
    ZRStory gbk, utf;
    gbk.SetRule(FixtureRule("fxgbk"));
    utf.SetRule(FixtureRule("fxutf"));
    const std::wstring given =
        gbk.ParseChapterContent(FetchPage("/gbk/chapter/7/1001/100003.html", L"gbk"));
    EXPECT_NE(given.find(L"1001之2，长河落日。"), std::wstring::npos) << U(given);
    EXPECT_EQ(given.find(L"正文开始"), std::wstring::npos);
    EXPECT_NE(utf.ParseChapterContent(FetchPage("/utf/c/2001/1.html", L"utf-8"))
                  .find(L"2001之0，长河落日。"),
              std::wstring::npos);

    World().sites.SetChapterText(nullptr);
    EXPECT_NE(gbk.ParseChapterContent(FetchPage("/gbk/chapter/7/1001/100003.html", L"gbk"))
                  .find(L"第三章 画中人，正文开始。"),
              std::wstring::npos);
}

TEST_F(Story, Utf8PageWithListAndSecondAuthorPattern) {
    ZRStory story;
    story.SetRule(FixtureRule("fxutf"));
    story.SetArticleID(L"2001");
    EXPECT_EQ(story.GetArticleUrl(), story.GetVolumnUrl());
    std::wstring info = FetchPage("/utf/b/2001.html", L"utf-8");
    // The first pattern matches with an empty group; the second gives the value.
    EXPECT_EQ(story.ParseAuthor(info), L"林深");
    EXPECT_EQ(story.ParseTitle(info), L"星河彼岸");
    EXPECT_EQ(story.ParseLastInfo(info), L"");  // the rule has no such field
    std::vector<MCChapterItem> list;
    std::wstring last;
    story.ParseChapterList(info, last, list);
    ASSERT_EQ(list.size(), 6u);
    // Characters GBK cannot hold come through the expressions whole.
    EXPECT_EQ(list[1].ChapterName, L"第二章 한글의 밤");
    EXPECT_EQ(list[4].ChapterName, L"第五章 <i>回声</i> & \"彼岸\"-->");
    EXPECT_EQ(last, L"第六章 彼岸");
}

// In the pages' ANSI form a character outside GBK takes four bytes, the
// second and fourth of them ASCII digits; the rules still find every name
// whole, next to GBK characters and to the ids the rules take as digits.
TEST_F(Story, NamesOutsideGbkComeWholeFromBothSites) {
    const struct {
        const char* site;
        const char* book;
        std::string info;
        std::string list;  // empty: on the information page
        std::string chapter;
        std::wstring charset;
    } cases[] = {
        {"fxgbk", "1004", "/gbk/book/1004/", "/gbk/list/11/1004.html",
         "/gbk/chapter/11/1004/400002.html", L"gbk"},
        {"fxutf", "2004", "/utf/b/2004.html", "", "/utf/c/2004/2.html", L"utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        const fixtures::FixtureBook book = World().sites.Book(c.site, c.book);
        ASSERT_EQ(book.chapters.size(), 3u);
        ZRStory story;
        story.SetRule(FixtureRule(c.site));
        story.SetArticleID(W(c.book));
        const std::wstring info = FetchPage(c.info, c.charset);
        EXPECT_EQ(story.ParseTitle(info), L"江畔한밤");
        EXPECT_EQ(story.ParseAuthor(info), L"金서연");
        EXPECT_EQ(story.ParseIntro(info), L"한강 강변의 이야기，江畔的故事。");
        const std::wstring listPage = c.list.empty() ? info : FetchPage(c.list, c.charset);
        std::vector<MCChapterItem> list;
        std::wstring last;
        story.ParseChapterList(listPage, last, list);
        ASSERT_EQ(list.size(), book.chapters.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(U(list[i].ChapterID), book.chapters[i].id);
            EXPECT_EQ(U(list[i].ChapterName), book.chapters[i].name);
        }
        EXPECT_EQ(U(last), book.chapters.back().name);
        EXPECT_NE(story.ParseChapterContent(FetchPage(c.chapter, c.charset))
                      .find(W(book.chapters[1].name) + L"，正文开始。"),
                  std::wstring::npos);
    }
}

MCSiteRule ListRule(const std::wstring& section, const std::wstring& name, const std::wstring& id) {
    MCSiteRule rule;
    rule.SiteID = L"t";
    rule.ArticleChapterNameID = section;
    rule.ArticleChapterName = name;
    rule.ArticleChapterID = id;
    return rule;
}

TEST_F(Story, ChapterListEntries) {
    struct Case {
        const char* what;
        const wchar_t* page;
        const wchar_t* section;
        const wchar_t* id;
        std::vector<std::pair<std::wstring, std::wstring>> expected;  // id, name
    } cases[] = {
        {"name of tags only is skipped",
         L"<li><a href=\"/1.html\"><b></b></a></li><li><a href=\"/2.html\">二</a></li>",
         L"<li>.*?</li>",
         L"/(\\d+)\\.html",
         {{L"2", L"二"}}},
        {"ids keep their blanks",
         L"<li><a href=\"/ 7 .html\">七</a></li>",
         L"<li>.*?</li>",
         L"/([^/]*)\\.html",
         {{L" 7 ", L"七"}}},
        {"same id twice",
         L"<LI><a href=\"/3.html\">三</a></LI><li><a href=\"/3.html\">又三</a></li>",
         L"<li>.*?</li>",
         L"/(\\d+)\\.html",
         {{L"3", L"三"}, {L"3", L"又三"}}},
        {"a pattern without a group yields nothing",
         L"<li><a href=\"/4.html\">四</a></li>",
         L"<li>.*?</li>",
         L"/\\d+\\.html",
         {}},
        {"a section that matches empty text ends",
         L"<li><a href=\"/5.html\">五</a></li>",
         L"x*",
         L"/(\\d+)",
         {}},
        {"empty section, no chapters", L"<li><a href=\"/6.html\">六</a></li>", L"", L"/(\\d+)", {}},
    };
    for (const auto& c : cases) {
        ZRStory story;
        story.SetRule(ListRule(c.section, L"<a [^>]*>(.*?)</a>", c.id));
        std::vector<MCChapterItem> list;
        std::wstring last = L"unchanged";
        story.ParseChapterList(c.page, last, list);
        std::vector<std::pair<std::wstring, std::wstring>> got;
        for (const auto& item : list) got.emplace_back(item.ChapterID, item.ChapterName);
        EXPECT_EQ(got, c.expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_EQ(last, L"unchanged") << c.what;
        }
    }
}

TEST_F(Story, BrokenSectionExpressionRaisesTheRuleError) {
    ZRStory story;
    story.SetRule(ListRule(L"<li>(.*?</li>", L"(.*)", L"(.*)"));
    std::vector<MCChapterItem> list;
    std::wstring last;
    EXPECT_THROW(story.ParseChapterList(L"<li>x</li>", last, list), SiteRuleError);
}

TEST_F(Story, FiltersAndAddressTemplates) {
    MCSiteRule rule;
    rule.SiteID = L"t";
    rule.ArticleChapterContent = L"<div>(.*?)</div>";
    // An empty middle line is harmless; a line that starts with "(?i)" is
    // taken as it is.
    rule.ArticleChapterContentFilter = L"AD1\r\n\r\n(?i)ad2";
    rule.ArticleURL = L"http://h/{ArticleID}/{articleid}/{folderid}";
    rule.ArticleChapterURL = L"http://h/{articleid}/{CHAPTERID}.html";
    ZRStory story;
    story.SetRule(rule);
    story.SetArticleID(L"9");
    story.SetFolderID(L"f");
    EXPECT_EQ(story.ParseChapterContent(L"<div>a ad1 b AD2 c</div>"), L"a  b  c");
    EXPECT_EQ(story.GetArticleUrl(), L"http://h/9/9/f");
    EXPECT_EQ(story.GetChapterUrl(L""), L"http://h/9/.html");
    rule.ArticleChapterContent.clear();
    story.SetRule(rule);
    EXPECT_EQ(story.ParseChapterContent(L"<p>ad1 x</p>"), L"<p> x</p>");

    // "(?I)" gets "(?i)" in front, which the expression library refuses: that
    // line leaves the text as it was, the others still apply.
    rule.ArticleChapterContentFilter = L"(?I)ad\r\nx";
    story.SetRule(rule);
    EXPECT_EQ(story.ParseChapterContent(L"ad x ad"), L"ad  ad");
    rule.ArticleChapterContentFilter.clear();
    rule.ArticleTitle = L"<h1>(.*?</h1>";
    story.SetRule(rule);
    EXPECT_THROW(story.ParseTitle(L"<h1>x</h1>"), SiteRuleError);
}

TEST(SiteManager, FindSiteAndAddresses) {
    MCSiteManager manager;
    MCSiteRule a;
    a.SiteID = L"AbcSite";
    a.CodePage = L"utf-8";
    a.ArticleURL = L"http://a/{articleid}/{folderid}";
    a.ArticleVolumnURL = L"http://a/{ArticleId}/list/{folderid}";
    a.ArticleChapterURL = L"http://a/{folderid}/{articleid}/{chapterid}";
    MCSiteRule b = a;
    b.SiteID = L"plain";
    b.ArticleVolumnURL = L"http://b/{articleid}/list";
    manager.Rules() = {a, b};

    EXPECT_EQ(manager.FindSite(L"abcsite"), &manager.Rules()[0]);
    EXPECT_EQ(manager.FindSite(L"abc"), nullptr);       // a prefix of the rule id
    EXPECT_EQ(manager.FindSite(L"AbcSiteX"), nullptr);  // the rule id is a prefix
    EXPECT_EQ(manager.FindSite(L""), nullptr);
    EXPECT_EQ(manager.GetCodePage(L"ABCSITE"), L"utf-8");
    EXPECT_EQ(manager.GetCodePage(L"none"), L"");

    EXPECT_EQ(manager.GetBookUrl(L"abcsite", L"5"), L"http://a/5/{folderid}");
    EXPECT_EQ(manager.GetBookUrl(L"abcsite", L""), L"");
    EXPECT_EQ(manager.GetVolumnUrl(L"abcsite", L"5", L""), L"");
    EXPECT_EQ(manager.GetVolumnUrl(L"abcsite", L"5", L"f"), L"http://a/5/list/f");
    EXPECT_EQ(manager.GetVolumnUrl(L"plain", L"5", L""), L"http://b/5/list");
    EXPECT_EQ(manager.GetVolumnUrl(L"plain", L"", L""), L"");
    EXPECT_EQ(manager.GetChapterUrl(L"abcsite", L"5", L"f", L"c"), L"http://a/f/5/c");
    EXPECT_EQ(manager.GetChapterUrl(L"abcsite", L"5", L"f", L""), L"");
    EXPECT_EQ(manager.GetChapterUrl(L"abcsite", L"5", L"", L"c"), L"");
    EXPECT_EQ(manager.GetChapterUrl(L"missing", L"5", L"f", L"c"), L"");
}

TEST(SiteManager, FilterLinesSplitAtLineFeedsKeepTheirCarriageReturn) {
    MCSiteManager manager;
    MCSiteRule rule;
    rule.SiteID = L"s";
    rule.ArticleChapterContentFilter = L"ad1\r\nad2";
    rule.ArticleAuthor = L"<b>(.*?)</b>";
    manager.Rules() = {rule};
    // Empty content rule: the whole page, filtered. "ad1\r" only matches
    // where a carriage return follows.
    EXPECT_EQ(manager.ParseChapterContent(L"s", L"ad1 x ad1\r\n AD2"), L"ad1 x \n ");
    EXPECT_EQ(manager.ParseChapterContent(L"missing", L"ad1"), L"");
    // A line the library refuses leaves the text as it was.
    manager.Rules()[0].ArticleChapterContentFilter = L"(\nad1";
    EXPECT_EQ(manager.ParseChapterContent(L"s", L"ad1 x"), L" x");
    EXPECT_EQ(manager.ParseAuthor(L"s", L"<b> A\r\nB </b>"), L"AB");
}

TEST(ChapterFinishing, LineBreakRunsImagesAndCentring) {
    EXPECT_EQ(CollapseBreakRuns(L"a<br />\r\n　　<BR>b"), L"a<br />b");
    EXPECT_EQ(CollapseBreakRuns(L"a<br/><br/><br/>b"), L"a<br /><br/>b");
    EXPECT_EQ(CollapseBreakRuns(L"a<br />x<br />b"), L"a<br />x<br />b");

    std::wstring text =
        L"<div class=\"pic\"><img src=\"/img/p1.png\"></div><div><IMG alt=x src=' p2.png '>"
        L"<img alt=none><img src=http://o/p3.png></div><img src=\"/img/p1.png\">";
    auto images = CollectImages(L"http://h/book/7/3.html", text);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0],
              (std::pair<std::wstring, std::wstring>(L"/img/p1.png", L"http://h/img/p1.png")));
    EXPECT_EQ(images[1],
              (std::pair<std::wstring, std::wstring>(L"p2.png", L"http://h/book/7/p2.png")));
    EXPECT_EQ(images[2].second, L"http://o/p3.png");
    EXPECT_EQ(images[3], images[0]);

    EXPECT_EQ(CenterDivs(L"<div class=\"pic\">x</div><div>y</div>"),
              L"<div align=\"center\">x</div><div align=\"center\">y</div>");
}

TEST(ChapterFinishing, AnsiStepsGiveTheBytesOfTheWideSteps) {
    const std::wstring text =
        L"　　第一段<br />\r\n　<BR/>\r\n第二段<div class=\"pic\"><img src=\" /img/图.png\"></div>"
        L"<br><br>";
    const std::string ansi = WideToAnsi(text);
    EXPECT_EQ(CollapseBreakRuns(ansi), WideToAnsi(CollapseBreakRuns(text)));
    EXPECT_EQ(CollapseBreakPairs(ansi), WideToAnsi(CollapseBreakPairs(text)));
    EXPECT_EQ(CenterDivs(ansi), WideToAnsi(CenterDivs(text)));
    EXPECT_EQ(CollectImages(L"http://h/b/1.html", std::string_view(ansi)),
              CollectImages(L"http://h/b/1.html", text));
}

TEST(ChapterFinishing, AnsiReplaceMatchesWholeCharactersOnly) {
    struct Case {
        std::string text, what, with, expected;
    } cases[] = {
        {"<IMG SRC=\"/A.png\"> /a.PNG", "/a.png", "p", "<IMG SRC=\"p\"> p"},
        // 乗 is 81 5C and 丂 81 41: a trail byte is no letter to fold, and
        // no match starts inside a character.
        {"\x81\x41"
         "B",
         "AB", "x",
         "\x81\x41"
         "B"},
        {"\x81\x41"
         "b \x81\x61"
         "b",
         "\x81\x61"
         "B",
         "x",
         "\x81\x41"
         "b x"},
        {"\x81\x5c"
         "a\\a",
         "\\A", "/",
         "\x81\x5c"
         "a/"},
        // The replacement is never searched again.
        {"aa", "a", "aa", "aaaa"},
        {"abc", "", "x", "abc"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAllNoCase(text, c.what, c.with);
        EXPECT_EQ(text, c.expected) << ::testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

TEST(StoryRule, LoadSiteKeepsThePreviousRuleForAnUnknownSite) {
    testing::World();
    ZRStory story;
    story.LoadSite(L"nosuchsite");  // nothing loaded yet: stays empty
    EXPECT_EQ(story.GetSiteID(), L"");
    EXPECT_EQ(story.GetArticleUrl(), L"");
    story.LoadSite(L"fxgbk");
    story.SetArticleID(L"1001");
    story.SetFolderID(L"7");
    EXPECT_EQ(story.GetSiteName(), L"书海阁");
    EXPECT_EQ(story.GetCodePage(), L"gbk");
    story.LoadSite(L"FXGBK");  // the database compares ids exactly
    story.LoadSite(L"nosuchsite");
    EXPECT_EQ(story.GetSiteID(), L"fxgbk");
    EXPECT_EQ(story.GetVolumnUrl(), W(World().sites.BaseUrl()) + L"/gbk/list/7/1001.html");
    EXPECT_EQ(GetBookKey(L"fxgbk", L"1001").size(), 32u);
}

}  // namespace
}  // namespace Korvane
