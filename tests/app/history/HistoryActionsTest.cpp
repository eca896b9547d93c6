#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/history/MCHistoryActions.h"
#include "app/history/MCHistoryList.h"
#include "app/shelf/MCBookSlug.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "support/TestPaths.h"
#include "ui/controls/ZROption.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

struct QuietHost : ISyncQueueHost {
    void OnHistoryRecordSync(HistoryReport, const std::wstring&) override {}
    void RestartAccountChain() override {}
};

MCBookRecord Book(const std::wstring& storyId, bool inShelf, std::int64_t readTime) {
    MCBookRecord b;
    b.ID = L"id-" + storyId;
    b.SiteID = L"fxgbk";
    b.SiteName = L"书海阁";
    b.StoryID = storyId;
    b.StoryName = L"书" + storyId;
    b.StoryAuthor = L"古风";
    b.InHistory = true;
    b.InShelf = inShelf;
    b.ReadTime = readTime;
    b.ReadChapterName = L"第一章";
    return b;
}

// A signed-out user on a fresh data folder: the page's actions on real rows,
// real folders and the real queue tables.
class HistoryActionsTest : public uitest::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        ::setenv("TOMEL_DATA_DIR", folder_.Path().c_str(), 1);
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, tomel_test::WidePath(folder_.Path()));
        queue_ = std::make_unique<MCSyncQueue>(*user_, flags_, db_, host_);
        actions_ = std::make_unique<MCHistoryActions>(*user_, *queue_, flags_, db_);
        list_ = new MCHistoryList;
        window_ = std::make_unique<uitest::TestWindow>(list_);
        Open(*window_, 900, 400);
        actions_->SetList(list_);
        db_.SaveBook(Book(L"1", true, 1700000003));   // on the shelf
        db_.SaveBook(Book(L"2", false, 1700000002));  // read only
        db_.SaveBook(Book(L"3", false, 1700000001));
        for (const wchar_t* id : {L"1", L"2", L"3"}) {
            const fs::path dir = tomel_test::NativePath(BookFolderPath(L"fxgbk", id));
            fs::create_directories(dir);
            std::ofstream(dir / "chapter.txt") << "text";
        }
        // A link inside a book's folder to a file outside it.
        std::ofstream(folder_.Path() / "outside.txt") << "keep";
        fs::create_symlink(folder_.Path() / "outside.txt",
                           tomel_test::NativePath(BookFolderPath(L"fxgbk", L"2")) / "link");
        actions_->ReloadHistory();
    }
    void TearDown() override {
        actions_.reset();
        window_.reset();
        queue_.reset();
        OffscreenTest::TearDown();
    }
    bool FolderExists(const wchar_t* id) {
        return fs::exists(tomel_test::NativePath(BookFolderPath(L"fxgbk", id)));
    }
    MCHistoryListItem* RowOf(const std::wstring& id) { return list_->Find(L"fxgbk", id); }

    test::TempFolder folder_;
    MCBookDataBase db_;
    MCSyncFlags flags_;
    QuietHost host_;
    std::unique_ptr<MCUser> user_;
    std::unique_ptr<MCSyncQueue> queue_;
    std::unique_ptr<MCHistoryActions> actions_;
    MCHistoryList* list_ = nullptr;
    std::unique_ptr<uitest::TestWindow> window_;
};

// Removing by ticks: the books leave the history; the one still on the shelf
// keeps its folder and is changed under a new record identifier; the others'
// folders are deleted by a worker, which never follows a link out.
TEST_F(HistoryActionsTest, DeleteTickedRowsAndTheirFolders) {
    ASSERT_EQ(list_->GetCount(), 3);
    actions_->DeleteCheckedHistory();  // nothing ticked: nothing happens
    EXPECT_EQ(list_->GetCount(), 3);

    RowOf(L"1")->CheckBox()->Selected(true);
    RowOf(L"2")->CheckBox()->Selected(true);
    actions_->DeleteCheckedHistory();
    actions_->WaitForFolderDeletes();
    EXPECT_EQ(list_->GetCount(), 1);
    std::vector<MCHistoryBookRecord> history;
    db_.GetHistoryBooks(history);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].StoryID, L"3");

    EXPECT_TRUE(FolderExists(L"1"));
    EXPECT_FALSE(FolderExists(L"2"));
    EXPECT_TRUE(FolderExists(L"3"));
    EXPECT_TRUE(fs::exists(folder_.Path() / "outside.txt"));

    MCBookRecord shelved;
    ASSERT_TRUE(db_.GetBook(L"fxgbk", L"1", shelved));
    EXPECT_NE(shelved.ID, L"id-1");
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    ASSERT_EQ(queued.size(), 1u);  // signed out: the change waits for a login
    EXPECT_EQ(queued[0].SyncType, L"ModifyHistory");
    EXPECT_EQ(queued[0].RecordID, L"id-1");
    EXPECT_EQ(queued[0].Book.ID, shelved.ID);
}

TEST_F(HistoryActionsTest, RemoveOneRow) {
    actions_->RemoveHistoryItem(RowOf(L"3"));
    actions_->WaitForFolderDeletes();
    EXPECT_EQ(list_->Find(L"fxgbk", L"3"), nullptr);
    EXPECT_FALSE(FolderExists(L"3"));
    EXPECT_TRUE(FolderExists(L"2"));
}

// The recent-reading strip shows the same books: a book removed from the
// history, one row or ticked rows, leaves the strip too, so that no click
// there opens it again.
TEST_F(HistoryActionsTest, RemovedBooksLeaveTheRecentStrip) {
    auto* strip = new MCBookSlug;
    uitest::TestWindow stripWindow(strip);
    Open(stripWindow, 300, 200);
    std::vector<MCHistoryBookRecord> books;
    db_.GetHistoryBooks(books);
    strip->SetBooks(books);
    actions_->SetStrip(strip);
    auto stripIds = [&] {
        std::vector<std::wstring> ids;
        for (int i = 0; strip->GetRow(i); ++i) ids.push_back(strip->GetRow(i)->GetStoryID());
        return ids;
    };
    ASSERT_EQ(stripIds(), (std::vector<std::wstring>{L"1", L"2", L"3"}));

    actions_->RemoveHistoryItem(RowOf(L"2"));
    EXPECT_EQ(stripIds(), (std::vector<std::wstring>{L"1", L"3"}));

    RowOf(L"1")->CheckBox()->Selected(true);
    RowOf(L"3")->CheckBox()->Selected(true);
    actions_->DeleteCheckedHistory();
    EXPECT_TRUE(stripIds().empty());
    actions_->WaitForFolderDeletes();
    actions_->SetStrip(nullptr);
    platform::DestroyWindow(stripWindow.GetHWND());
    Pump();
}

TEST_F(HistoryActionsTest, SyncStatesFromTheQueue) {
    actions_->RefreshHistorySyncStates();  // not merged yet: every row failed
    for (int i = 0; i < list_->GetCount(); ++i) {
        EXPECT_EQ(list_->Row(i)->GetSyncState(), kHistorySyncFailed);
    }
    flags_.SetHistorySynced(true);
    MCSyncRequest pending;
    pending.Type = kSyncModifyHistory;
    pending.Book = Book(L"2", false, 0);
    queue_->AddSyncRequest(pending);
    actions_->RefreshHistorySyncStates();
    EXPECT_EQ(RowOf(L"1")->GetSyncState(), kHistorySyncOk);
    EXPECT_EQ(RowOf(L"2")->GetSyncState(), kHistorySyncRunning);

    struct Case {
        std::uintptr_t kind;
        std::int32_t state;
    };
    for (const Case c :
         {Case{0, kHistorySyncRunning}, Case{1, kHistorySyncFailed}, Case{2, kHistorySyncOk}}) {
        actions_->OnHistorySyncReport(c.kind, L"ID-3");
        EXPECT_EQ(RowOf(L"3")->GetSyncState(), c.state);
    }
    queue_->StoreUnsent();
    db_.ExecSQL(L"delete from SyncBook;");
}

// Re-synchronising a row whose change is still queued sends that change
// (signed out it goes back into the queue), not a new one.
TEST_F(HistoryActionsTest, ResyncUsesTheQueuedChange) {
    db_.AddSyncBook(L"", L"before", L"AddHistory", Book(L"2", false, 1700000002));
    RowOf(L"2")->CheckBox()->Selected(true);
    actions_->ResyncCheckedHistory();
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"AddHistory");
    EXPECT_EQ(queued[0].RecordID, L"before");
}

// A change on its way in a live reader is that reader's to settle: the
// re-sync leaves its row and makes a change of its own; one left by a reader
// that is gone (killed) is the queued change and is sent again, once.
TEST_F(HistoryActionsTest, ResyncLeavesAChangeOnItsWayElsewhere) {
    for (const bool readerLives : {true, false}) {
        SCOPED_TRACE(readerLives ? "reader lives" : "reader gone");
        db_.ExecSQL(L"delete from SyncBook;");
        auto reader = std::make_unique<MCBookDataBase>();
        reader->Open(folder_.File("idata.dll"));
        ASSERT_TRUE(reader->AddSyncBook(L"", L"before", L"AddHistory",
                                        Book(L"2", false, 1700000002), reader->SyncSender()));
        const std::wstring sender = reader->SyncSender();
        if (!readerLives) reader.reset();
        actions_->ResyncHistoryItem(RowOf(L"2"));
        std::vector<MCSyncBookRecord> queued;
        db_.GetSyncBooks(queued);
        std::vector<std::wstring> rows;
        for (const auto& row : queued) {
            rows.push_back(row.SyncType + L" " + row.RecordID + L" " + row.Sender);
        }
        if (readerLives) {
            EXPECT_EQ(rows, (std::vector<std::wstring>{L"AddHistory before " + sender,
                                                       L"ModifyHistory id-2 "}));
        } else {
            EXPECT_EQ(rows, std::vector<std::wstring>{L"AddHistory before "});
        }
    }
}

// The re-sync look-up runs under the queue's request lock: an operation
// that a reply puts back into the queue while the lock is held (as a failed
// reply does) is found and sent again, not doubled by a new change.
TEST_F(HistoryActionsTest, ResyncWaitsForARequeueInProgress) {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, resynced = false;
    std::thread reply([&] {
        queue_->WithLock([&] {
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            // A re-sync that does not wait for the lock is done by now.
            changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return resynced; });
            db_.AddSyncBook(L"", L"before", L"AddHistory", Book(L"2", false, 1700000002));
        });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    actions_->ResyncHistoryItem(RowOf(L"2"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        resynced = true;
        changed.notify_all();
    }
    reply.join();
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"AddHistory");
    EXPECT_EQ(queued[0].RecordID, L"before");
}

// Clearing the history: only a signed-in user who confirms; each book is
// taken back from the service, or with an empty shelf the service's history
// is cleared in one operation. (Before the service's history is merged the
// operations wait in the queue, where they can be read.)
TEST_F(HistoryActionsTest, ClearHistoryForASignedInUserWhoConfirms) {
    int asked = 0;
    const auto yes = [&] { return ++asked, true; };
    EXPECT_FALSE(actions_->ClearHistory(yes));  // signed out: not even asked
    EXPECT_EQ(asked, 0);
    user_->SetUser(L"读者", L"key", L"u1", 0, 0, 0);
    EXPECT_FALSE(actions_->ClearHistory([] { return false; }));
    EXPECT_EQ(list_->GetCount(), 3);

    EXPECT_TRUE(actions_->ClearHistory(yes));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list_->GetCount(), 0);
    std::vector<MCHistoryBookRecord> history;
    db_.GetHistoryBooks(history);
    EXPECT_TRUE(history.empty());
    MCBookRecord shelved;
    ASSERT_TRUE(db_.GetBook(L"fxgbk", L"1", shelved));
    EXPECT_TRUE(shelved.InShelf);
    EXPECT_NE(shelved.ID, L"id-1");
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    std::map<std::wstring, MCSyncBookRecord> byBook;
    for (const MCSyncBookRecord& q : queued) byBook[q.Book.StoryID] = q;
    ASSERT_EQ(byBook.size(), 3u);
    EXPECT_EQ(byBook[L"1"].SyncType, L"ModifyHistory");
    EXPECT_EQ(byBook[L"1"].RecordID, L"id-1");
    EXPECT_EQ(byBook[L"1"].Book.ID, shelved.ID);
    EXPECT_FALSE(byBook[L"1"].Book.InHistory);
    EXPECT_EQ(byBook[L"2"].SyncType, L"DelHistory");
    EXPECT_EQ(byBook[L"3"].SyncType, L"DelHistory");
    EXPECT_EQ(byBook[L"3"].UserID, L"u1");

    // With nothing on the shelf, one operation clears the service's history.
    db_.ExecSQL(L"delete from SyncBook;");
    db_.RemoveFromShelf(L"fxgbk", L"1");
    db_.SaveBook(Book(L"4", false, 1700000004));
    actions_->ReloadHistory();
    ASSERT_EQ(list_->GetCount(), 1);
    EXPECT_TRUE(actions_->ClearHistory(yes));
    db_.GetSyncBooks(queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"ClrHistory");
    EXPECT_EQ(queued[0].UserID, L"u1");
    db_.ExecSQL(L"delete from SyncBook;");
}

}  // namespace
}  // namespace Korvane
