// Sites that serve hostile pages and rules: many slow fallback patterns, a
// filter that fails, and what a killed download leaves in a book folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "SiteTestWorld.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "sites/BookFiles.h"
#include "sites/MCBook.h"
#include "sites/MCSiteManager.h"
#include "sites/SitePage.h"
#include "sites/ZRStoryConcern.h"
#include "sites/ZRStoryDownLoad.h"
#include "sites/ZRStoryReader.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::AnsiFileAsUtf8;
using testing::ToSiteRule;
using testing::U;
using testing::W;
using testing::World;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How long a page's parse may take from the reply: its budget, and the rest
// of the request (the book's record, the threads, the one match that runs on
// past the budget), which takes many seconds more on a machine whose cores
// are all busy. Lines with a budget each would take over 30 seconds even on
// an idle one.
double ParseLimitSeconds() {
    return std::chrono::duration<double>(kPageParseBudget).count() + 20;
}

// A line that backtracks catastrophically on a long run of 'a': alone it
// runs until the matcher's complexity limit ends it (about a second on the
// page below).
std::string SlowRule(int lines) {
    std::string rule;
    for (int i = 0; i < lines; ++i) {
        if (i) rule += "\r\n";
        rule += "((a+)+)+b" + std::to_string(i);
    }
    return rule;
}

// A site of its own on a test server: the information page is 100 KB of
// 'a', the chapter page a short text with an advertisement, and the chapter
// list `listPage` when one is given.
class HostileSite {
public:
    static constexpr const char* kSiteId = "hostile";

    explicit HostileSite(fixtures::FixtureRule fields, std::string listPage = {}) {
        if (!listPage.empty()) {
            server_.Http().Get(
                "/list/1.html",
                [page = std::move(listPage)](const httplib::Request&, httplib::Response& res) {
                    res.set_content(page, "text/html");
                });
        }
        server_.Http().Get("/book/1/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100 * 1024, 'a'), "text/html");
            served_.Set();
        });
        server_.Http().Get("/c/1/7.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><div id=\"c\">first ad1 " + std::string(40, 'a') + "! second</div></html>",
                "text/html");
        });
        server_.Start();
        fields["SiteID"] = kSiteId;
        fields["SiteName"] = "hostile";
        fields["CodePage"] = "gbk";
        fields["ArticleURL"] = server_.Url("/book/{articleid}/");
        fields["ArticleVolumnURL"] = server_.Url("/list/{articleid}.html");
        fields["ArticleChapterURL"] = server_.Url("/c/{articleid}/{chapterid}.html");
        // Both families of the engine read the rule: the manager's list and
        // the database.
        fixtures::FixtureSites::WriteSiteTable(U(World().dbPath), {fields});
        auto& rules = MCSiteManager::Instance().Rules();
        std::erase_if(rules, [](const MCSiteRule& r) { return r.SiteID == W(kSiteId); });
        rules.push_back(ToSiteRule(fields));
    }

    // Other tests search every site of the database.
    ~HostileSite() {
        MCBookDataBase::Instance().ExecSQL(L"delete from Site where SiteID = 'hostile';");
        std::erase_if(MCSiteManager::Instance().Rules(),
                      [](const MCSiteRule& r) { return r.SiteID == W(kSiteId); });
    }

    // Set once the information page has been sent.
    ZREvent& Served() { return served_; }

private:
    tomel_test::TestServer server_;
    ZREvent served_{true, false};
};

class Listener : public IBook {
public:
    void OnScore(MCBook*, bool) override {}
    void OnInfo(MCBook*, bool) override { info.Set(); }
    void OnCover(MCBook*, bool) override {}
    void OnChapterList(MCBook*, MCChapterListOutcome outcome) override {
        listOutcome = outcome;
        list.Set();
    }
    void OnChaptersDone(MCBook*, bool) override { done.Set(); }
    void OnChapterProgress(MCBook*, int32_t, int32_t) override {}
    std::atomic<MCChapterListOutcome> listOutcome{MCChapterListOutcome::kWhole};
    ZREvent info{false, false}, done{false, false}, list{false, false};
};

class HostilePage : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(HostilePage, AllFallbackPatternsOfAPageShareOneBudget) {
    HostileSite site({{"ArticleAuthor", SlowRule(16)}, {"ArticleIntro", SlowRule(16)}});
    Listener listener;
    MCBook book;
    book.SetSiteID(W(HostileSite::kSiteId));
    book.SetStoryID(L"1");
    book.SetSink(&listener);
    ASSERT_TRUE(book.RequestInfo());
    ASSERT_EQ(site.Served().Wait(20000), kZRWaitObject0);
    const auto served = Clock::now();
    ASSERT_EQ(listener.info.Wait(60000), kZRWaitObject0);
    // 32 lines that each run to the complexity limit took many times this.
    EXPECT_LT(SecondsSince(served), ParseLimitSeconds());
    EXPECT_EQ(book.GetAuthor(), L"");
}

TEST_F(HostilePage, ClosingTheBookEndsTheParseWithoutWaitingForIt) {
    HostileSite site({{"ArticleAuthor", SlowRule(16)}});
    Listener listener;
    auto book = std::make_unique<MCBook>();
    book->SetSiteID(W(HostileSite::kSiteId));
    book->SetStoryID(L"1");
    book->SetSink(&listener);
    ASSERT_TRUE(book->RequestInfo());
    ASSERT_EQ(site.Served().Wait(20000), kZRWaitObject0);
    // The reply is being parsed now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto closing = Clock::now();
    book.reset();
    EXPECT_LT(SecondsSince(closing), 0.5);
}

TEST_F(HostilePage, TheReaderFailsTheBookOnceTheBudgetIsSpent) {
    HostileSite site({{"ArticleTitle", SlowRule(16)}});
    struct Owner : IStoryReader {
        void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override {
            failed.Set();
        }
        std::wstring GetNextChapterUrl(ZRStoryReader*, const std::wstring&) override { return {}; }
        ZREvent failed{false, false};
    } owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.RequestBookInfo(W(HostileSite::kSiteId), L"1");
    ASSERT_EQ(site.Served().Wait(20000), kZRWaitObject0);
    const auto served = Clock::now();
    ASSERT_EQ(owner.failed.Wait(60000), kZRWaitObject0);
    EXPECT_LT(SecondsSince(served), ParseLimitSeconds());
}

// A filter line that the library refuses and one past the matcher's limits
// on this chapter leave the text as it was; the other lines still apply and
// the chapter is stored.
const fixtures::FixtureRule kFailingFilters = {
    {"ArticleChapterContent", "<div id=\"c\">(.*?)</div>"},
    {"ArticleChapterContentFilter", "((a+)+)+b\r\n(?<\r\nad1"},
};

TEST_F(HostilePage, FailingFilterLinesLeaveTheBookObjectsChapterAsItWas) {
    HostileSite site(kFailingFilters);
    MCBookDataBase::Instance().SaveChapter(W(HostileSite::kSiteId), L"1", L"7", L"", L"seven", L"",
                                           0);
    Listener listener;
    MCBook book;
    book.SetSiteID(W(HostileSite::kSiteId));
    book.SetStoryID(L"1");
    book.SetSink(&listener);
    ASSERT_TRUE(book.DownloadChapters());
    ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
    const std::wstring path = ChapterTextPath(W(HostileSite::kSiteId), L"1", L"7");
    ASSERT_TRUE(IsCachedPageComplete(path));
    const std::string page = AnsiFileAsUtf8(path);
    EXPECT_NE(page.find("first  " + std::string(40, 'a') + "! second"), std::string::npos);
}

TEST_F(HostilePage, FailingFilterLinesLeaveTheReadersChapterAsItWas) {
    HostileSite site(kFailingFilters);
    struct Owner : IStoryReader {
        void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override {}
        std::wstring GetNextChapterUrl(ZRStoryReader*, const std::wstring& path) override {
            std::lock_guard<std::mutex> lock(mutex);
            pagePath = path;
            ended.Set();
            return {};
        }
        std::mutex mutex;
        std::wstring pagePath;
        ZREvent ended{false, false};
    } owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadChapter(W(HostileSite::kSiteId), L"1", L"7", kReaderNormal);
    ASSERT_EQ(owner.ended.Wait(20000), kZRWaitObject0);
    std::lock_guard<std::mutex> lock(owner.mutex);
    ASSERT_TRUE(IsCachedPageComplete(owner.pagePath));
    const std::string page = AnsiFileAsUtf8(owner.pagePath);
    EXPECT_NE(page.find("first  " + std::string(40, 'a') + "! second"), std::string::npos);
}

// A chapter list that one page's parse budget cannot read whole on any
// machine: each entry's name rule runs many fallback lines before the one
// that matches.
constexpr int kLongListEntries = 20000;

std::string LongListPage() {
    std::string page = "<html><ul>\n";
    for (int i = 0; i < kLongListEntries; ++i) {
        const std::string id = std::to_string(100000 + i);
        page += "<li><a href=\"/c/1/" + id + ".html\">Chapter " + id + "</a></li>\n";
    }
    return page + "</ul></html>";
}

fixtures::FixtureRule SlowListRule() {
    std::string name;
    for (int i = 0; i < 1000; ++i) name += "q" + std::to_string(i) + "z([^<]+)\r\n";
    return {{"ArticleChapterNameID", "<li>.*?</li>"},
            {"ArticleChapterName", name + ">([^<]+)</a>"},
            {"ArticleChapterID", "/c/1/(\\d+)\\.html"}};
}

TEST_F(HostilePage, AChapterListCutByItsBudgetIsSaidToBeCutAndNeverShortensTheStoredOne) {
    HostileSite site(SlowListRule(), LongListPage());
    MCBookDataBase& db = MCBookDataBase::Instance();
    const std::wstring siteId = W(HostileSite::kSiteId);
    const std::wstring listPage =
        BookFolderPath(siteId, L"1") + MakeBookKey(siteId, L"1") + L".list";
    const auto readList = [&](MCChapterListOutcome& outcome) {
        Listener listener;
        MCBook book;
        book.SetSiteID(siteId);
        book.SetStoryID(L"1");
        book.SetSink(&listener);
        ASSERT_TRUE(book.RequestChapterList());
        ASSERT_EQ(listener.list.Wait(120000), kZRWaitObject0);
        outcome = listener.listOutcome;
    };

    // The whole list is stored: the cut one neither shortens nor rewrites it.
    {
        MCAddChapterTransaction transaction(db);
        for (int i = 0; i < kLongListEntries; ++i) {
            const std::wstring id = std::to_wstring(100000 + i);
            db.SaveChapter(siteId, L"1", id, L"", L"stored " + id, L"", i);
        }
    }
    MCChapterListOutcome outcome = MCChapterListOutcome::kWhole;
    readList(outcome);
    EXPECT_EQ(outcome, MCChapterListOutcome::kCut);
    EXPECT_EQ(db.CountChapters(siteId, L"1"), static_cast<std::size_t>(kLongListEntries));
    std::vector<MCChapterRecord> chapters;
    db.GetChapters(siteId, L"1", chapters);
    ASSERT_FALSE(chapters.empty());
    EXPECT_EQ(chapters.front().ChapterName, L"stored 100000");
    EXPECT_EQ(chapters.back().ChapterName, L"stored 119999");
    EXPECT_FALSE(fs::exists(U(listPage)));

    // Nothing stored: the part read is kept, and still said to be cut.
    db.ExecSQL(L"delete from Chapter;");
    readList(outcome);
    EXPECT_EQ(outcome, MCChapterListOutcome::kCut);
    const std::size_t kept = db.CountChapters(siteId, L"1");
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, static_cast<std::size_t>(kLongListEntries));
    EXPECT_TRUE(fs::exists(U(listPage)));

    // The update check does not take the last entry read for the book's end.
    MCBookRecord shelved;
    shelved.ID = L"id-1";
    shelved.SiteID = siteId;
    shelved.StoryID = L"1";
    shelved.SiteName = L"hostile";
    shelved.StoryName = L"x";
    shelved.StoryLastInfo = L"Chapter 119999";
    shelved.InShelf = true;
    ASSERT_TRUE(db.SaveBook(shelved));
    struct Concern : IStoryConcern {
        void OnBookUpdated(ZRStoryConcern*, const std::wstring&, const std::wstring&) override {
            ++updated;
        }
        void OnCheckFinished(ZRStoryConcern*) override { finished.Set(); }
        std::atomic<int> updated{0};
        ZREvent finished{false, false};
    } concern;
    ZRStoryConcern check;
    check.SetListener(&concern);
    check.Check();
    ASSERT_EQ(concern.finished.Wait(120000), kZRWaitObject0);
    EXPECT_EQ(concern.updated, 0);
    MCBookRecord row;
    ASSERT_TRUE(db.GetBook(siteId, L"1", row));
    EXPECT_EQ(row.StoryLastInfo, L"Chapter 119999");
    EXPECT_FALSE(row.HaveUpdate);
}

// What a download killed between a chapter's temporary file and its rename
// leaves behind, beside files that must stay.
struct FolderScene {
    explicit FolderScene(const std::wstring& folder) : root(U(folder)) {
        fs::create_directories(root);
        Write(".0123456789ABCDEF0123456789ABCDEF.txt.Ab3xZ9", true);   // a killed write
        Write(".cover.jpg.q1W2e3", true);                              // a killed write
        Write(".0123456789ABCDEF0123456789ABCDEF.txt.Zz9Yy8", false);  // a write going on
        Write(".notes", true);                                         // not a write of ours
        Write(".a.txt.ab-cde", true);
        fs::create_directories(root + "/.d.abcdef");
    }
    void Write(const std::string& name, bool old) {
        std::ofstream(root + "/" + name) << "x";
        // The mode a write gives its file, whatever the umask.
        fs::permissions(root + "/" + name, fs::perms(0644), fs::perm_options::replace);
        if (old) {
            fs::last_write_time(root + "/" + name,
                                fs::file_time_type::clock::now() - std::chrono::minutes(10));
        }
    }
    bool Has(const std::string& name) const { return fs::exists(root + "/" + name); }
    void ExpectLeftoversGone() const {
        EXPECT_FALSE(Has(".0123456789ABCDEF0123456789ABCDEF.txt.Ab3xZ9"));
        EXPECT_FALSE(Has(".cover.jpg.q1W2e3"));
        EXPECT_TRUE(Has(".0123456789ABCDEF0123456789ABCDEF.txt.Zz9Yy8"));
        EXPECT_TRUE(Has(".notes"));
        EXPECT_TRUE(Has(".a.txt.ab-cde"));
        EXPECT_TRUE(Has(".d.abcdef"));
    }
    std::string root;
};

TEST_F(HostilePage, KilledWritesAreRemovedWhenTheBookIsDownloadedAgain) {
    // The whole-book download.
    {
        FolderScene scene(BookFolderPath(L"fxutf", L"2001"));
        struct Quiet : IStoryDownLoad {
            void OnSaveProgress(int32_t, int32_t) override {}
            void OnDownloadProgress(ZRStoryDownLoad*, const std::wstring&, const std::wstring&,
                                    int32_t, int32_t, const std::wstring&) override {}
            void OnDownloadFinished(ZRStoryDownLoad*, const std::wstring&) override {
                finished.Set();
            }
            ZREvent finished{false, false};
        } quiet;
        MCBookDataBase::Instance().SaveChapter(L"fxutf", L"2001", L"3", L"", L"c3", L"", 0);
        ZRStoryDownLoad download;
        download.SetListener(&quiet);
        download.Start(L"2001", L"fxutf");
        ASSERT_EQ(quiet.finished.Wait(20000), kZRWaitObject0);
        scene.ExpectLeftoversGone();
    }
    // The book object.
    {
        FolderScene scene(BookFolderPath(L"fxgbk", L"1001"));
        MCBookDataBase::Instance().SaveChapter(L"fxgbk", L"1001", L"100001", L"", L"c1", L"", 0);
        Listener listener;
        MCBook book;
        book.SetSiteID(L"fxgbk");
        book.SetStoryID(L"1001");
        book.SetSink(&listener);
        ASSERT_TRUE(book.DownloadChapters());
        ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
        scene.ExpectLeftoversGone();
    }
}

}  // namespace
}  // namespace Korvane
