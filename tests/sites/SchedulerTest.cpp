#include <gtest/gtest.h>

#include <mutex>

#include "SiteTestWorld.h"
#include "base/ZREvent.h"
#include "base/ZRThread.h"
#include "database/MCBookDataBase.h"
#include "sites/MCBookDLMgr.h"

namespace Korvane {
namespace {

using testing::U;
using testing::W;
using testing::World;

class SchedulerListener : public IBookDLMgr {
public:
    void OnDownloadStarted(const std::wstring& s, const std::wstring& b) override {
        Add("started " + Key(s, b));
    }
    void OnDownloadQueued(const std::wstring& s, const std::wstring& b) override {
        Add("queued " + Key(s, b));
    }
    void OnDownloadFinished(MCBook*, const std::wstring& s, const std::wstring& b) override {
        Add("finished " + Key(s, b));
        ++ended;
        changed.Set();
    }
    void OnDownloadFailed(const std::wstring& s, const std::wstring& b) override {
        Add("failed " + Key(s, b));
        ++ended;
        changed.Set();
    }
    void OnDownloadProgress(const std::wstring&, const std::wstring&, float percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        lastPercent = percent;
    }
    static std::string Key(const std::wstring& s, const std::wstring& b) {
        return U(s) + "/" + U(b);
    }
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    bool WaitEnded(int count) {
        for (int i = 0; i < 400 && ended.load() < count; ++i) changed.Wait(50);
        return ended.load() >= count;
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> ended{0};
    float lastPercent = -1;
    ZREvent changed{false, false};
};

MCShelfBookRecord Shelf(const char* site, const char* book, bool store = true) {
    MCShelfBookRecord r;
    r.SiteID = W(site);
    r.StoryID = W(book);
    r.SiteName = L"站";
    r.StoryName = L"书";
    if (store) {
        MCBookRecord record;
        record.ID = r.SiteID + r.StoryID;
        record.SiteID = r.SiteID;
        record.StoryID = r.StoryID;
        record.SiteName = r.SiteName;
        record.StoryName = r.StoryName;
        record.InShelf = true;
        MCBookDataBase::Instance().SaveBook(record);
    }
    return r;
}

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
};

TEST_F(Scheduler, FourBooksRunThreeAtATime) {
    SchedulerListener listener;
    std::vector<MCShelfBookRecord> shelf = {Shelf("fxgbk", "1001"), Shelf("fxgbk", "1003"),
                                            Shelf("fxutf", "2001"), Shelf("fxutf", "2002")};
    {
        MCBookDLMgr scheduler(&listener);
        auto held = World().sites.HoldReplies();  // nothing ends before the first look
        scheduler.UpdateBooks(shelf);
        EXPECT_EQ(listener.Events(),
                  (std::vector<std::string>{"started fxgbk/1001", "started fxgbk/1003",
                                            "started fxutf/2001", "queued fxutf/2002"}));
        EXPECT_TRUE(scheduler.IsDownloading());
        EXPECT_EQ(scheduler.RunningCount(), 3);
        held.Release();
        ASSERT_TRUE(listener.WaitEnded(4));
        EXPECT_FALSE(scheduler.IsDownloading());
        // The slot is freed just after the report.
        for (int i = 0; i < 100 && scheduler.RunningCount() != 0; ++i) ZRSleep(10);
        EXPECT_EQ(scheduler.RunningCount(), 0);
    }
    // Never more than three at a time; the fourth starts after one ended.
    auto events = listener.Events();
    int running = 0, most = 0;
    size_t fourthStart = 0, firstEnd = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("started", 0) == 0) {
            most = std::max(most, ++running);
        } else if (events[i].rfind("finished", 0) == 0 || events[i].rfind("failed", 0) == 0) {
            --running;
        }
        if (events[i] == "started fxutf/2002") fourthStart = i;
        if (!firstEnd && events[i].rfind("finished", 0) == 0) firstEnd = i;
    }
    EXPECT_EQ(most, 3);
    EXPECT_GT(fourthStart, firstEnd);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](auto& e) { return e.rfind("finished", 0) == 0; }),
              4);
    for (const auto& r : shelf) {
        EXPECT_EQ(MCBookDataBase::Instance().GetDownState(r.SiteID, r.StoryID), kDownDone);
    }

    // Done books are never downloaded again.
    World().sites.ResetStats();
    SchedulerListener again;
    MCBookDLMgr scheduler(&again);
    scheduler.UpdateBooks(shelf);
    EXPECT_EQ(scheduler.BookCount(), 0u);
    EXPECT_TRUE(again.Events().empty());
    EXPECT_TRUE(World().sites.RequestLog().empty());
}

TEST_F(Scheduler, MissingSiteFailsAtOnceAndRepeatedListsReportAgain) {
    SchedulerListener listener;
    MCBookDLMgr scheduler(&listener);
    auto held = World().sites.HoldReplies();  // nothing ends before both lists are seen
    std::vector<MCShelfBookRecord> shelf = {Shelf("nosuchsite", "1"), Shelf("fxgbk", "1001"),
                                            Shelf("fxgbk", "1003"), Shelf("fxutf", "2001"),
                                            Shelf("fxutf", "2002")};
    scheduler.UpdateBooks(shelf);
    EXPECT_EQ(
        listener.Events(),
        (std::vector<std::string>{"failed nosuchsite/1", "started fxgbk/1001", "started fxgbk/1003",
                                  "started fxutf/2001", "queued fxutf/2002"}));
    scheduler.UpdateBooks(shelf);  // same list: states again, in reverse list order, nothing added
    auto events = listener.Events();
    ASSERT_GE(events.size(), 10u);
    EXPECT_EQ(
        std::vector<std::string>(events.begin() + 5, events.begin() + 10),
        (std::vector<std::string>{"queued fxutf/2002", "started fxutf/2001", "started fxgbk/1003",
                                  "started fxgbk/1001", "failed nosuchsite/1"}));
    EXPECT_EQ(scheduler.BookCount(), 5u);
    held.Release();
    ASSERT_TRUE(listener.WaitEnded(5));
}

TEST_F(Scheduler, RemovedRunningBookFreesItsSlot) {
    SchedulerListener listener;
    MCBookDLMgr scheduler(&listener);
    auto held = World().sites.HoldReplies();  // nothing ends before the removal is seen
    std::vector<MCShelfBookRecord> shelf = {Shelf("fxgbk", "1001"), Shelf("fxgbk", "1003"),
                                            Shelf("fxutf", "2001"), Shelf("fxutf", "2002")};
    scheduler.UpdateBooks(shelf);
    ASSERT_EQ(scheduler.RunningCount(), 3);
    shelf.erase(shelf.begin());  // 1001 leaves the shelf while it downloads
    scheduler.UpdateBooks(shelf);
    EXPECT_EQ(scheduler.BookCount(), 3u);
    auto events = listener.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "started fxutf/2002"), events.end());
    EXPECT_EQ(scheduler.RunningCount(), 3);
    held.Release();
    ASSERT_TRUE(listener.WaitEnded(3));
    ZRSleep(300);
    events = listener.Events();
    EXPECT_EQ(std::find(events.begin(), events.end(), "finished fxgbk/1001"), events.end());
    EXPECT_EQ(scheduler.RunningCount(), 0);
}

// The book leaves the shelf while its end is being reported: the end and
// the removal together free its slot exactly once.
TEST_F(Scheduler, BookRemovedWhileItsEndIsReportedFreesItsSlotOnce) {
    class BlockingListener : public SchedulerListener {
    public:
        void OnDownloadFinished(MCBook* book, const std::wstring& s,
                                const std::wstring& b) override {
            reporting.Set();
            removed.Wait(30000);
            SchedulerListener::OnDownloadFinished(book, s, b);
        }
        ZREvent reporting{true, false};
        ZREvent removed{true, false};
    };
    BlockingListener listener;
    MCBookDLMgr scheduler(&listener);
    scheduler.UpdateBooks({Shelf("fxutf", "2002")});
    ASSERT_EQ(scheduler.RunningCount(), 1);
    ASSERT_EQ(listener.reporting.Wait(30000), kZRWaitObject0);
    // Removing deletes the book, which waits for the reply that is reporting:
    // it runs on its own thread while this one lets the report go on.
    ZRThread remover([](void* data) { static_cast<MCBookDLMgr*>(data)->UpdateBooks({}); },
                     &scheduler);
    ASSERT_TRUE(remover.Start());
    for (int i = 0; i < 3000 && scheduler.BookCount() != 0; ++i) ZRSleep(10);
    EXPECT_EQ(scheduler.BookCount(), 0u);
    listener.removed.Set();
    remover.Wait(kZRInfinite);
    EXPECT_EQ(scheduler.RunningCount(), 0);
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

TEST(SchedulerProgress, PercentOfTheChapterAboutToBeFetched) {
    SchedulerListener listener;
    MCBookDLMgr scheduler(&listener);
    MCBook book;
    book.SetSiteID(L"s");
    book.SetStoryID(L"b");
    book.SetSink(&scheduler);
    scheduler.OnChapterProgress(&book, 5, 20);
    EXPECT_FLOAT_EQ(listener.lastPercent, 25.0f);
    scheduler.OnChapterProgress(&book, 1, 3);
    EXPECT_FLOAT_EQ(listener.lastPercent, static_cast<float>(100.0 / 3));
}

}  // namespace
}  // namespace Korvane
