#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "SiteTestWorld.h"
#include "base/Md5.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "sites/MCBook.h"
#include "sites/MCSiteManager.h"

namespace Korvane {
namespace {

using testing::AnsiFileAsUtf8;
using testing::ReadFileBytes;
using testing::U;
using testing::W;
using testing::World;

class BookListener : public IBook {
public:
    void OnScore(MCBook*, bool) override {}
    void OnInfo(MCBook*, bool failed) override { Add(failed ? "info-failed" : "info"); }
    void OnCover(MCBook*, bool) override {
        Add("cover");
        cover.Set();
    }
    void OnChapterList(MCBook*, MCChapterListOutcome outcome) override {
        const bool failed = outcome == MCChapterListOutcome::kFailed;
        Add(failed ? "list-failed" : outcome == MCChapterListOutcome::kCut ? "list-cut" : "list");
        if (failed) listFailed.Set();
    }
    void OnChaptersDone(MCBook*, bool failed) override {
        Add(failed ? "done-failed" : "done");
        done.Set();
    }
    void OnChapterProgress(MCBook*, int32_t index, int32_t count) override {
        Add("progress " + std::to_string(index) + "/" + std::to_string(count));
    }
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
        any.Set();
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::string> events;
    ZREvent done{false, false}, cover{false, false}, listFailed{false, false}, any{false, false};
};

void Identify(MCBook& book, const char* site, const char* id, BookListener* sink) {
    book.SetSiteID(W(site));
    book.SetStoryID(W(id));
    book.SetSiteName(W(site == std::string("fxgbk") ? "书海阁" : "阅文小站"));
    book.SetStoryName(L"书");
    book.SetSink(sink);
}

class Book : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(Book, WholeChainFromNothingThroughFolderIdToChapters) {
    BookListener listener;
    MCBook book;
    Identify(book, "fxgbk", "1001", &listener);
    ASSERT_TRUE(book.DownloadChapters());
    ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
    EXPECT_TRUE(book.IsStarted());
    EXPECT_EQ(book.GetVolumnUrl(), L"7");
    EXPECT_EQ(book.GetAuthor(), L"古风");
    EXPECT_FALSE(book.IsFinished());

    auto events = listener.Events();
    std::vector<std::string> expected = {
        "info", "list", "progress 1/5", "progress 2/5", "progress 3/5", "progress 4/5", "done"};
    // The list reply starts the chapters before it reports itself.
    std::vector<std::string> sorted = events;
    EXPECT_EQ(events.back(), "done");
    EXPECT_EQ(events.front(), "info");
    EXPECT_EQ(std::count(events.begin(), events.end(), "list"), 1);
    EXPECT_EQ(events.size(), expected.size());

    auto log = World().sites.RequestLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "/gbk/book/1001/");
    EXPECT_EQ(log[1], "/gbk/list/7/1001.html");
    EXPECT_EQ(log[2], "/gbk/chapter/7/1001/100001.html");

    // The list page: five chapters, four to a row.
    const std::wstring key = MakeBookKey(L"fxgbk", L"1001");
    std::string list = AnsiFileAsUtf8(World().downloadDir + key + L"/" + key + L".list");
    EXPECT_EQ(list.rfind("<!--published:{#LastDateTime#}-->\r\n", 0), 0u);
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);
    size_t cells = 0;
    for (size_t p = 0; (p = list.find("<td>", p)) != std::string::npos; ++p) ++cells;
    EXPECT_EQ(cells, 5u);
    EXPECT_NE(
        list.find(
            "</td></tr><tr><td><p><a id=\"100005\" href=\"javascript:Browser(&#39;100005&#39;)\""),
        std::string::npos);

    for (const auto& ch : World().sites.Book("fxgbk", "1001").chapters) {
        EXPECT_TRUE(IsCachedPageComplete(book.GetChapterPagePath(W(ch.id)))) << ch.id;
    }
    std::string third = AnsiFileAsUtf8(book.GetChapterPagePath(L"100003"));
    const std::string base = World().sites.BaseUrl();
    EXPECT_NE(third.find("src=\"" + U(book.GetImagePath(W(base + "/img/p1.png"))) + "\""),
              std::string::npos);
    EXPECT_NE(third.find("src=\"" + base + "/img/missing.png\""),
              std::string::npos);  // the 404 keeps its address
    EXPECT_EQ(ReadFileBytes(book.GetImagePath(W(base + "/gbk/chapter/7/1001/p2.png"))),
              fixtures::FixtureSites::ImageBytes());
}

TEST_F(Book, CachedChaptersAreSkippedAndAnAllCachedBookAsksOnce) {
    {
        BookListener listener;
        MCBook book;
        Identify(book, "fxgbk", "1001", &listener);
        ASSERT_TRUE(book.DownloadChapters());
        ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
    }
    MCBook probe;
    probe.SetSiteID(L"fxgbk");
    probe.SetStoryID(L"1001");
    const std::wstring fourth = probe.GetChapterPagePath(L"100004");
    std::string before = ReadFileBytes(fourth);
    ASSERT_TRUE(platform::RemoveFile(probe.GetChapterPagePath(L"100002")));

    World().sites.ResetStats();
    {
        BookListener listener;
        MCBook book;
        Identify(book, "fxgbk", "1001", &listener);
        book.SetVolumnUrl(L"7");  // as the scheduler does from the stored value
        ASSERT_TRUE(book.DownloadChapters());
        ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
        EXPECT_EQ(World().sites.RequestLog(),
                  std::vector<std::string>{"/gbk/chapter/7/1001/100002.html"});
        // The missing chapter gets its own text, not the first chapter's.
        std::string second = AnsiFileAsUtf8(probe.GetChapterPagePath(L"100002"));
        EXPECT_NE(second.find("第二章 夜雨，正文开始"), std::string::npos);
        EXPECT_EQ(second.find("第一章"), std::string::npos);
        EXPECT_EQ(listener.Events(), std::vector<std::string>{"done"});
    }

    World().sites.ResetStats();
    BookListener listener;
    MCBook book;
    Identify(book, "fxgbk", "1001", &listener);
    book.SetVolumnUrl(L"7");
    ASSERT_TRUE(book.DownloadChapters());
    ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
    EXPECT_EQ(World().sites.RequestLog(),
              std::vector<std::string>{"/gbk/chapter/7/1001/100001.html"});
    EXPECT_EQ(listener.Events(), std::vector<std::string>{"done"});
    EXPECT_EQ(ReadFileBytes(fourth), before);
}

TEST_F(Book, InformationKeepsKnownValuesAndReadsTheState) {
    BookListener listener;
    MCBook book;
    Identify(book, "fxgbk", "1002", &listener);
    book.SetAuthor(L"已知作者");
    book.SetLastInfo(L"旧章节");
    book.SetClass(L"已知类别");
    ASSERT_TRUE(book.RequestInfo());
    ASSERT_EQ(listener.any.Wait(20000), kZRWaitObject0);
    EXPECT_EQ(listener.Events(), std::vector<std::string>{"info"});
    EXPECT_EQ(book.GetAuthor(), L"已知作者");
    EXPECT_EQ(book.GetClass(), L"已知类别");
    EXPECT_EQ(book.GetLastInfo(), L"第2000章 长河之八");
    EXPECT_EQ(book.GetIntro(), L"大漠孤烟直，长河落日圆。");
    EXPECT_TRUE(book.IsFinished());  // "已完结"
    EXPECT_EQ(book.GetVolumnUrl(), L"9");
    // The cover address is made absolute against the page and stored.
    const std::wstring cover = W(World().sites.BaseUrl()) + L"/gbk/cover/1002.jpg";
    EXPECT_EQ(book.GetPic(), cover);
    EXPECT_EQ(MCBookDataBase::Instance().GetStoryPic(L"fxgbk", L"1002"),
              L"");  // no row of the book yet
}

TEST_F(Book, CoverThroughTheServiceEndpointAndNotAgain) {
    setenv("TOMEL_SERVICE_API_BASE", World().sites.BaseUrl().c_str(), 1);
    BookListener listener;
    MCBook book;
    Identify(book, "fxutf", "2001", &listener);
    book.RequestCover();  // no address yet: the information page gives it
    ASSERT_EQ(listener.cover.Wait(20000), kZRWaitObject0);
    const std::wstring coverPath = GetBookCoverPath(L"fxutf", L"2001");
    EXPECT_EQ(ReadFileBytes(coverPath), fixtures::FixtureSites::ImageBytes());
    EXPECT_EQ(World().sites.CountRequests("/pc/book/cover?book_name="), 1);
    EXPECT_EQ(World().sites.CountRequests("/utf/cover/2001.png"), 1);

    World().sites.ResetStats();
    book.RequestCover();
    ZRSleep(200);
    EXPECT_TRUE(World().sites.RequestLog().empty());
    unsetenv("TOMEL_SERVICE_API_BASE");
}

TEST_F(Book, TwoImagesTheSecondFailing) {
    BookListener listener;
    MCBook book;
    Identify(book, "fxutf", "2001", &listener);
    ASSERT_TRUE(book.DownloadChapters());
    ASSERT_EQ(listener.done.Wait(20000), kZRWaitObject0);
    // No folder id needed on this site: the list page is asked for directly.
    EXPECT_EQ(World().sites.RequestLog().front(), "/utf/b/2001.html");
    std::string third = AnsiFileAsUtf8(book.GetChapterPagePath(L"3"));
    const std::string base = World().sites.BaseUrl();
    EXPECT_NE(third.find("src=\"" + U(book.GetImagePath(W(base + "/img/p1.png"))) + "\""),
              std::string::npos);
    EXPECT_NE(third.find("src=\"" + base + "/img/gone.png\""), std::string::npos);
    std::string fourth = AnsiFileAsUtf8(book.GetChapterPagePath(L"4"));
    EXPECT_EQ(fourth.find("<script"), std::string::npos);
    EXPECT_EQ(fourth.find("onclick"), std::string::npos);
}

TEST_F(Book, MissingSiteEmptyListRuleAndFailedInformation) {
    {
        BookListener listener;
        MCBook book;
        Identify(book, "nosuchsite", "1", &listener);
        EXPECT_FALSE(book.DownloadChapters());
        EXPECT_FALSE(book.RequestInfo());
        EXPECT_TRUE(listener.Events().empty());
    }
    {
        auto& rules = MCSiteManager::Instance().Rules();
        MCSiteRule rule = testing::FixtureRule("fxutf");
        rule.SiteID = L"fxnolist";
        rule.ArticleChapterNameID.clear();
        rules.push_back(rule);
        BookListener listener;
        MCBook book;
        Identify(book, "fxnolist", "2001", &listener);
        ASSERT_TRUE(book.RequestChapterList());
        ASSERT_EQ(listener.listFailed.Wait(20000), kZRWaitObject0);
        rules.pop_back();
        const std::wstring key = MakeBookKey(L"fxnolist", L"2001");
        EXPECT_TRUE(ReadFileBytes(World().downloadDir + key + L"/" + key + L".list").empty());
    }
    World().sites.FailPath("/gbk/book/");
    BookListener listener;
    MCBook book;
    Identify(book, "fxgbk", "1003", &listener);
    ASSERT_TRUE(book.DownloadChapters());  // no chapters, no folder: information first
    ASSERT_EQ(listener.any.Wait(20000), kZRWaitObject0);
    ZRSleep(100);
    EXPECT_EQ(listener.Events(), std::vector<std::string>{"info-failed"});
    EXPECT_FALSE(book.IsChaptersPending());
}

}  // namespace
}  // namespace Korvane
