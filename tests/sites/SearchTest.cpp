#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "SiteTestWorld.h"
#include "base/ZREvent.h"
#include "database/MCBookDataBase.h"
#include "sites/MCSearchStoryManager.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

using testing::U;
using testing::W;
using testing::World;

struct Found {
    std::string site, book, siteName, name, author, last;
    bool operator<(const Found& o) const {
        return std::tie(site, book, name) < std::tie(o.site, o.book, o.name);
    }
    bool operator==(const Found& o) const {
        return std::tie(site, book, siteName, name, author, last) ==
               std::tie(o.site, o.book, o.siteName, o.name, o.author, o.last);
    }
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "{" << f.site << "," << f.book << "," << f.siteName << "," << f.name << ","
              << f.author << "," << f.last << "}";
}

class Listener : public ISearchStoryManager {
public:
    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& lastChapter) override {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(
            {U(siteId), U(bookId), U(siteName), U(bookName), U(author), U(lastChapter)});
    }
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override {
        std::lock_guard<std::mutex> lock(mutex);
        sitesDone.push_back(U(siteName));
        outcomes[U(siteName)] = outcome;
    }
    void OnSearchFinished() override {
        ++finishedCount;
        finished.Set();
    }

    // Bounded for a machine whose cores are all busy.
    bool Wait() { return finished.Wait(60000) == kZRWaitObject0; }
    std::vector<Found> Sorted() {
        std::lock_guard<std::mutex> lock(mutex);
        auto r = results;
        std::sort(r.begin(), r.end());
        return r;
    }

    std::mutex mutex;
    std::vector<Found> results;
    std::vector<std::string> sitesDone;
    std::map<std::string, MCSiteSearchOutcome> outcomes;  // by site name
    std::atomic<int> finishedCount{0};
    ZREvent finished{false, false};
};

class Search : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(Search, ExactTitleOnBothSitesIncludingTheOneHitRedirect) {
    Listener listener;
    MCSearchStoryManager manager(&listener);
    ASSERT_EQ(manager.SiteCount(), 2u);
    manager.Search(L"天涯明月", kSearchByTitle, true);
    ASSERT_TRUE(listener.Wait());
    std::vector<Found> expected = {
        {"fxgbk", "1001", "书海阁", "天涯明月", "古风", "第五章 归途"},
        // The UTF-8 site answered 302 to the book's page: the id comes from
        // the final address; that site's rule has no newest-chapter field,
        // so the newest chapter is the last of the list on the book page.
        {"fxutf", "2003", "阅文小站", "天涯明月", "古风", "第二章 天涯"},
    };
    EXPECT_EQ(listener.Sorted(), expected);
    EXPECT_EQ(listener.outcomes["书海阁"], MCSiteSearchOutcome::kAnswered);
    EXPECT_EQ(listener.outcomes["阅文小站"], MCSiteSearchOutcome::kAnswered);
    EXPECT_EQ(listener.sitesDone.size(), 2u);
    EXPECT_EQ(listener.finishedCount.load(), 1);
    EXPECT_EQ(World().sites.CountRequests("/utf/b/2003.html"), 1);
}

TEST_F(Search, ExactFilterKeepsOnlyEqualTitlesIgnoringCase) {
    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"星河", kSearchByTitle, false);
    ASSERT_TRUE(listener.Wait());
    auto all = listener.Sorted();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].book, "2001");
    EXPECT_EQ(all[0].last, "第六章 彼岸");
    EXPECT_EQ(all[1].book, "2002");

    Listener exact;
    MCSearchStoryManager manager2(&exact);
    manager2.Search(L"星河", kSearchByTitle, true);
    ASSERT_TRUE(exact.Wait());
    auto kept = exact.Sorted();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].book, "2002");
}

TEST_F(Search, ByAuthorIsNeverFilteredAndEncodesPerSite) {
    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"古风", kSearchByAuthor, true);
    ASSERT_TRUE(listener.Wait());
    auto found = listener.Sorted();
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].book, "1001");
    EXPECT_EQ(found[1].book, "1002");
    EXPECT_EQ(found[1].last, "第2000章 长河之八");  // tags and comments of the cell are gone
    EXPECT_EQ(found[2].book, "1003");
    EXPECT_EQ(found[3].book, "2003");
    // GBK bytes on the GBK site, UTF-8 on the other.
    EXPECT_EQ(World().sites.CountRequests("/gbk/search.php?type=author&q=%B9%C5%B7%E7"), 1);
    EXPECT_EQ(World().sites.CountRequests("/utf/s?author=%E5%8F%A4%E9%A3%8E"), 1);
}

// Keywords, names and authors outside GBK: the GBK site gets and gives them
// in GB18030's four bytes, the other in UTF-8.
TEST_F(Search, NamesOutsideGbkAreFoundWholeOnBothSites) {
    const struct {
        const wchar_t* keyword;
        int type;
        const char* gbkQuery;
        const char* utfQuery;
    } cases[] = {
        {L"江畔한밤", kSearchByTitle, "type=articlename&q=%BD%AD%C5%CF%836%843%830%F27",
         "title=%E6%B1%9F%E7%95%94%ED%95%9C%EB%B0%A4"},
        {L"金서연", kSearchByAuthor, "type=author&q=%BD%F0%831%F39%832%F15",
         "author=%E9%87%91%EC%84%9C%EC%97%B0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.keyword));
        World().sites.ResetStats();
        Listener listener;
        MCSearchStoryManager manager(&listener);
        manager.Search(c.keyword, c.type, true);
        ASSERT_TRUE(listener.Wait());
        const std::vector<Found> expected = {
            {"fxgbk", "1004", "书海阁", "江畔한밤", "金서연", "第三章 𠮷日"},
            {"fxutf", "2004", "阅文小站", "江畔한밤", "金서연", "第三章 𠮷祥"},
        };
        EXPECT_EQ(listener.Sorted(), expected);
        EXPECT_EQ(World().sites.CountRequests(std::string("/gbk/search.php?") + c.gbkQuery), 1);
        EXPECT_EQ(World().sites.CountRequests(std::string("/utf/s?") + c.utfQuery), 1);
    }
}

TEST_F(Search, KeywordWithBlankIsSentWithPlus) {
    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"星 河", kSearchByTitle, false);
    ASSERT_TRUE(listener.Wait());
    EXPECT_TRUE(listener.Sorted().empty());
    EXPECT_EQ(World().sites.CountRequests("/utf/s?title=%E6%98%9F+%E6%B2%B3"), 1);
    EXPECT_EQ(World().sites.CountRequests("/gbk/search.php?type=articlename&q=%D0%C7+%BA%D3"), 1);
}

TEST_F(Search, FailedBrokenAndAddresslessSitesStillFinishTheSearch) {
    // A third site with a broken section pattern, a fourth without a search address.
    auto rules = World().sites.Rules();
    auto broken = rules[0];
    broken["SiteID"] = "fxbroken";
    broken["SiteName"] = "坏站";
    broken["ArticleItemSection"] = "<tr class=\"item\">(.*?</tr>";
    auto silent = rules[1];
    silent["SiteID"] = "fxsilent";
    silent["SiteName"] = "静站";
    silent["SiteSearchURL"] = "";
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(U(World().dbPath), {broken, silent}));
    World().sites.FailPath("/utf/s");

    Listener listener;
    MCSearchStoryManager manager(&listener);
    ASSERT_EQ(manager.SiteCount(), 4u);
    manager.Search(L"天涯明月", kSearchByTitle, false);
    ASSERT_TRUE(listener.Wait());
    auto found = listener.Sorted();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].site, "fxgbk");
    std::set<std::string> done(listener.sitesDone.begin(), listener.sitesDone.end());
    EXPECT_EQ(done, (std::set<std::string>{"书海阁", "阅文小站", "坏站", "静站"}));
    // The listener is told which site could not be reached and which was
    // not asked.
    EXPECT_EQ(listener.outcomes["书海阁"], MCSiteSearchOutcome::kAnswered);
    EXPECT_EQ(listener.outcomes["阅文小站"], MCSiteSearchOutcome::kFailed);
    EXPECT_EQ(listener.outcomes["静站"], MCSiteSearchOutcome::kNotAsked);

    MCBookDataBase::Instance().ExecSQL(
        L"delete from Site where SiteID in ('fxbroken','fxsilent');");
}

TEST_F(Search, EverySiteDownIsToldAsSuchNotAsANoHit) {
    World().sites.FailPath("/");
    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"天涯明月", kSearchByTitle, false);
    ASSERT_TRUE(listener.Wait());
    EXPECT_TRUE(listener.Sorted().empty());
    ASSERT_EQ(listener.outcomes.size(), 2u);
    for (const auto& [site, outcome] : listener.outcomes) {
        EXPECT_EQ(outcome, MCSiteSearchOutcome::kFailed) << site;
    }
}

// A single hit whose book page names no newest chapter: the row takes the
// last chapter of the list when the list is on that page, and nothing when
// the list lives elsewhere (its page is not fetched for a search row).
TEST_F(Search, ASingleHitTakesItsNewestChapterFromTheListOnTheBookPage) {
    auto rules = World().sites.Rules();
    auto utf = rules[1];
    ASSERT_EQ(utf["SiteID"], "fxutf");
    auto elsewhere = utf;
    elsewhere["SiteID"] = "fxelse";
    elsewhere["SiteName"] = "别处";
    elsewhere["ArticleVolumnURL"] = World().sites.BaseUrl() + "/utf/list/{articleid}.html";
    auto brokenList = utf;
    brokenList["SiteID"] = "fxbrokenlist";
    brokenList["SiteName"] = "坏目录";
    brokenList["ArticleChapterNameID"] = "<li class=\"c\">(.*?</li>";
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(U(World().dbPath), {elsewhere, brokenList}));

    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"天涯明月", kSearchByTitle, true);
    ASSERT_TRUE(listener.Wait());
    std::map<std::string, std::string> last;
    for (const Found& f : listener.Sorted()) {
        EXPECT_EQ(f.book, f.site == "fxgbk" ? "1001" : "2003") << f.site;
        last[f.site] = f.last;
    }
    EXPECT_EQ(last, (std::map<std::string, std::string>{{"fxgbk", "第五章 归途"},
                                                        {"fxutf", "第二章 天涯"},
                                                        {"fxelse", ""},
                                                        {"fxbrokenlist", ""}}));
    MCBookDataBase::Instance().ExecSQL(
        L"delete from Site where SiteID in ('fxelse','fxbrokenlist');");
}

// A result page that takes longer to read than its budget: the hits found
// before the cut still come, and the listener hears that the page was cut
// rather than that it had no more hits.
TEST_F(Search, APageCutByItsBudgetIsToldAsCut) {
    tomel_test::TestServer server;
    server.Http().Get("/s", [](const httplib::Request&, httplib::Response& res) {
        // The second item sends the name's fallback lines into their slowest
        // case: together they need far longer than the page's budget.
        res.set_content("<ul><li><b>first</b><i>1</i></li>\n<li>" + std::string(100 * 1024, 'a') +
                            "<i>2</i></li>\n<li><b>third</b><i>3</i></li></ul>",
                        "text/html");
    });
    server.Start();
    auto slow = World().sites.Rules()[0];
    slow["SiteID"] = "fxslow";
    slow["SiteName"] = "慢站";
    slow["SiteSearchURL"] = server.Url("/s?q=%s");
    slow["ArticleItemSection"] = "<li>.*?</li>";
    slow["ArticleID"] = "<i>(\\d+)</i>";
    slow["AuthorName"] = "";
    slow["LastArticleInfo"] = "";
    std::string name = "<b>(.*?)</b>";
    for (int i = 0; i < 16; ++i) name += "\r\n((a+)+)+b" + std::to_string(i);
    slow["ArticleName"] = name;
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(U(World().dbPath), {slow}));

    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"x", kSearchByTitle, false);
    const bool ended = listener.Wait();
    MCBookDataBase::Instance().ExecSQL(L"delete from Site where SiteID = 'fxslow';");
    ASSERT_TRUE(ended);
    std::vector<std::string> slowHits;
    for (const Found& f : listener.Sorted()) {
        if (f.site == "fxslow") slowHits.push_back(f.name);
    }
    EXPECT_EQ(slowHits, std::vector<std::string>{"first"});
    EXPECT_EQ(listener.outcomes["慢站"], MCSiteSearchOutcome::kCut);
    EXPECT_EQ(listener.outcomes["书海阁"], MCSiteSearchOutcome::kAnswered);
}

TEST_F(Search, NewSearchDetachesTheOldOne) {
    World().sites.SetDelayMs(300);
    Listener listener;
    MCSearchStoryManager manager(&listener);
    manager.Search(L"古风", kSearchByAuthor, false);
    manager.Search(L"雪中行", kSearchByTitle, false);
    ASSERT_TRUE(listener.Wait());
    ZRSleep(700);  // an old reply would have arrived by now
    auto found = listener.Sorted();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].book, "1003");
    EXPECT_EQ(listener.finishedCount.load(), 1);
}

TEST_F(Search, NoSitesNoCalls) {
    MCBookDataBase::Instance().ExecSQL(
        L"create table SiteSaved as select * from Site; delete from Site;");
    Listener listener;
    {
        MCSearchStoryManager manager(&listener);
        manager.Search(L"x", kSearchByTitle, false);
    }
    MCBookDataBase::Instance().ExecSQL(
        L"insert into Site select * from SiteSaved; drop table SiteSaved;");
    EXPECT_TRUE(listener.results.empty());
    EXPECT_TRUE(listener.sitesDone.empty());
    EXPECT_EQ(listener.finishedCount.load(), 0);
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

TEST(SearchAddress, TemplatesTypesAndTheDefaultSiteTimeStamp) {
    MCSiteRule rule;
    rule.SiteID = L"S";
    rule.CodePage = L"GBK";
    rule.SiteSearchURL = L"http://s.example/find?{SearchType}={searchtype}&k=%S&again=%s";
    rule.SearchTypeStoryValue = L"name";
    rule.SearchTypeAuthorValue = L"who";
    ZRSearchStory searcher(nullptr, rule);
    unsetenv("TOMEL_DEFAULT_SITE_DOMAIN");
    EXPECT_EQ(searcher.BuildSearchUrl(L"星 河", kSearchByTitle),
              L"http://s.example/find?name=name&k=%D0%C7+%BA%D3&again=%D0%C7+%BA%D3");
    EXPECT_EQ(searcher.BuildSearchUrl(L"a", kSearchByAuthor),
              L"http://s.example/find?who=who&k=a&again=a");
    EXPECT_EQ(searcher.BuildSearchUrl(L"a", 7),
              L"http://s.example/find?{SearchType}={searchtype}&k=a&again=a");

    rule.SiteSearchURL = L"http://s.example/top";  // no keyword: the same address for every keyword
    ZRSearchStory fixed(nullptr, rule);
    EXPECT_EQ(fixed.BuildSearchUrl(L"x", kSearchByTitle), L"http://s.example/top");

    setenv("TOMEL_DEFAULT_SITE_DOMAIN", "S.Example", 1);
    std::wstring stamped = fixed.BuildSearchUrl(L"x", kSearchByTitle);
    unsetenv("TOMEL_DEFAULT_SITE_DOMAIN");
    ASSERT_GT(stamped.size(), std::wstring(L"http://s.example/top&").size());
    EXPECT_EQ(stamped.rfind(L"http://s.example/top&", 0), 0u);
    EXPECT_EQ(stamped.find_first_not_of(L"0123456789-", 21), std::wstring::npos);
}

}  // namespace
}  // namespace Korvane
