#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "SiteTestWorld.h"
#include "base/ZREvent.h"
#include "base/ZRThread.h"
#include "database/MCBookDataBase.h"
#include "sites/ZRStoryConcern.h"

namespace Korvane {
namespace {

using testing::U;
using testing::W;
using testing::World;

class ConcernListener : public IStoryConcern {
public:
    void OnBookUpdated(ZRStoryConcern*, const std::wstring& siteId,
                       const std::wstring& bookId) override {
        std::lock_guard<std::mutex> lock(mutex);
        updated.insert(U(siteId) + "/" + U(bookId));
    }
    void OnCheckFinished(ZRStoryConcern*) override {
        ++finishedCount;
        finished.Set();
    }
    std::mutex mutex;
    std::set<std::string> updated;
    std::atomic<int> finishedCount{0};
    ZREvent finished{false, false};
};

void ShelfBook(const std::string& site, const std::string& book, const std::string& lastInfo,
               const std::string& folder = "") {
    MCBookRecord record;
    record.ID = W(site + book);
    record.SiteID = W(site);
    record.StoryID = W(book);
    record.SiteName = L"x";
    record.StoryName = L"x";
    record.StoryLastInfo = W(lastInfo);
    record.StoryVolumnURLFromHome = W(folder);
    record.InShelf = true;
    ASSERT_TRUE(MCBookDataBase::Instance().SaveBook(record));
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(UpdateCheck, FlagsExactlyTheChangedBook) {
    ShelfBook("fxgbk", "1001", "第五章 归途");
    ShelfBook("fxutf", "2002", "第二章 星");
    ShelfBook("fxgbk", "1003", "第三章 夜行");
    World().sites.AddChapter("fxgbk", "1003", "第四章 新雪");

    ConcernListener listener;
    ZRStoryConcern checker;
    checker.SetListener(&listener);
    checker.Check();
    ASSERT_EQ(listener.finished.Wait(15000), kZRWaitObject0);
    EXPECT_EQ(listener.updated, std::set<std::string>{"fxgbk/1003"});
    EXPECT_EQ(listener.finishedCount.load(), 1);

    auto& db = MCBookDataBase::Instance();
    EXPECT_TRUE(db.GetHaveUpdate(L"fxgbk", L"1003"));
    EXPECT_FALSE(db.GetHaveUpdate(L"fxgbk", L"1001"));
    EXPECT_FALSE(db.GetHaveUpdate(L"fxutf", L"2002"));
    MCBookRecord book;
    ASSERT_TRUE(db.GetBook(L"fxgbk", L"1003", book));
    EXPECT_EQ(book.StoryLastInfo, L"第四章 新雪");
    EXPECT_GT(book.UpdateTime, 0);
    ASSERT_TRUE(db.GetBook(L"fxgbk", L"1001", book));
    EXPECT_GT(book.UpdateTime, 0);  // unchanged books get a new check time too

    // One request per book: the newest chapter is on the information page,
    // or the list is on that page.
    auto log = World().sites.RequestLog();
    std::multiset<std::string> got(log.begin(), log.end());
    EXPECT_EQ(got, (std::multiset<std::string>{"/gbk/book/1001/", "/utf/b/2002.html",
                                               "/gbk/book/1003/"}));
}

TEST_F(UpdateCheck, ChapterListStepUsesTheBooksOwnFolder) {
    // A site whose information page gives no newest chapter: the list is read.
    auto rule = World().sites.Rules()[0];
    rule["SiteID"] = "fxlist";
    rule["ArticleLastInfo2"] = "";
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(U(World().dbPath), {rule}));
    ShelfBook("fxlist", "1001", "第五章 归途", "7");
    ShelfBook("fxlist", "1002", "old", "9");

    ConcernListener listener;
    ZRStoryConcern checker;
    checker.SetListener(&listener);
    checker.Check();
    ASSERT_EQ(listener.finished.Wait(15000), kZRWaitObject0);
    MCBookDataBase::Instance().ExecSQL(L"delete from Site where SiteID='fxlist';");
    EXPECT_EQ(listener.updated, std::set<std::string>{"fxlist/1002"});
    EXPECT_EQ(World().sites.RequestLog(),
              (std::vector<std::string>{"/gbk/book/1001/", "/gbk/list/7/1001.html",
                                        "/gbk/book/1002/", "/gbk/list/9/1002.html"}));
}

TEST_F(UpdateCheck, EmptyShelfFailedBookAndUnknownSite) {
    {
        ConcernListener listener;
        ZRStoryConcern checker;
        checker.SetListener(&listener);
        checker.Check();
        EXPECT_EQ(listener.finishedCount.load(), 1);  // at once, on this thread
        EXPECT_TRUE(World().sites.RequestLog().empty());
    }
    ShelfBook("nosuchsite", "1", "a");
    ShelfBook("fxgbk", "1001", "old");
    ShelfBook("fxgbk", "1003", "old");
    World().sites.FailPath("/gbk/book/1001/");
    ConcernListener listener;
    ZRStoryConcern checker;
    checker.SetListener(&listener);
    checker.Check();
    ASSERT_EQ(listener.finished.Wait(15000), kZRWaitObject0);
    EXPECT_EQ(listener.updated, std::set<std::string>{"fxgbk/1003"});
    MCBookRecord book;
    ASSERT_TRUE(MCBookDataBase::Instance().GetBook(L"fxgbk", L"1001", book));
    EXPECT_EQ(book.StoryLastInfo, L"old");  // nothing stored for a failed book
}

// A book whose site has no rule is skipped without a request, also when
// the book before it had a rule: that rule must not build its address.
TEST_F(UpdateCheck, BookOfAnUnknownSiteAfterAKnownOneIsSkipped) {
    ShelfBook("fxgbk", "1001", "第五章 归途");
    ShelfBook("nosuchsite", "1003", "old");
    ShelfBook("fxutf", "2002", "第二章 星");

    ConcernListener listener;
    ZRStoryConcern checker;
    checker.SetListener(&listener);
    checker.Check();
    ASSERT_EQ(listener.finished.Wait(15000), kZRWaitObject0);
    EXPECT_TRUE(listener.updated.empty());
    EXPECT_EQ(listener.finishedCount.load(), 1);
    EXPECT_EQ(World().sites.RequestLog(),
              (std::vector<std::string>{"/gbk/book/1001/", "/utf/b/2002.html"}));
    auto& db = MCBookDataBase::Instance();
    EXPECT_FALSE(db.GetHaveUpdate(L"nosuchsite", L"1003"));
    MCBookRecord book;
    ASSERT_TRUE(db.GetBook(L"nosuchsite", L"1003", book));
    EXPECT_EQ(book.StoryLastInfo, L"old");
}

// A check started again while a reply of the running one is being handled
// replaces it: the old chain stops first and cannot move the new one's
// place, so every book is read against its own page.
TEST_F(UpdateCheck, CheckStartedAgainDuringAReplyReplacesTheRunningOne) {
    ShelfBook("fxgbk", "1003", "第三章 夜行");
    ShelfBook("fxgbk", "1001", "第五章 归途");
    ShelfBook("fxutf", "2002", "第二章 星");
    World().sites.AddChapter("fxgbk", "1003", "第四章 新雪");

    class HoldingListener : public ConcernListener {
    public:
        void OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                           const std::wstring& bookId) override {
            ConcernListener::OnBookUpdated(checker, siteId, bookId);
            if (!held.exchange(true)) {
                inReply.Set();
                ZRSleep(500);  // the second check starts meanwhile
            }
        }
        std::atomic<bool> held{false};
        ZREvent inReply{true, false};
    };
    HoldingListener listener;
    {
        ZRStoryConcern checker;
        checker.SetListener(&listener);
        checker.Check();
        ASSERT_EQ(listener.inReply.Wait(15000), kZRWaitObject0);
        checker.Check();
        ASSERT_EQ(listener.finished.Wait(15000), kZRWaitObject0);
    }
    EXPECT_EQ(listener.updated, std::set<std::string>{"fxgbk/1003"});
    EXPECT_EQ(listener.finishedCount.load(), 1);
    auto& db = MCBookDataBase::Instance();
    EXPECT_FALSE(db.GetHaveUpdate(L"fxgbk", L"1001"));
    EXPECT_FALSE(db.GetHaveUpdate(L"fxutf", L"2002"));
    MCBookRecord book;
    ASSERT_TRUE(db.GetBook(L"fxgbk", L"1001", book));
    EXPECT_EQ(book.StoryLastInfo, L"第五章 归途");
}

}  // namespace
}  // namespace Korvane
