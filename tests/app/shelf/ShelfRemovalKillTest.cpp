// A shelf removal killed at any statement: the book leaves the shelf together
// with the queue row that tells the service, or neither happens. A child
// process runs the removal on a copy of one database and is killed with
// SIGKILL before its n-th statement, for every n up to the run's end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shelf/IShelfSync.h"
#include "app/shelf/MCShelfActions.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

struct QuietHost : ISyncQueueHost {
    void OnHistoryRecordSync(HistoryReport, const std::wstring&) override {}
    void RestartAccountChain() override {}
};

// The shelf's operations through the main window's queue.
struct QueueSync : IShelfSync {
    explicit QueueSync(MCSyncQueue& queue) : queue(queue) {}
    bool SyncBook(const std::wstring& previousId, int op, const MCBookRecord& book) override {
        return queue.SyncBook(previousId, std::wstring(), op, book);
    }
    void SyncCategory(int, const MCCategoryRecord&) override {}
    MCSyncQueue& queue;
};

int KillBeforeStatement(unsigned type, void* context, void*, void*) {
    int* left = static_cast<int*>(context);
    if (type == SQLITE_TRACE_STMT && --*left == 0) raise(SIGKILL);
    return 0;
}

// What the database says of the book after the child.
struct Seen {
    bool inShelf = false;
    std::size_t chapters = 0;
    std::wstring id;
    std::vector<MCSyncBookRecord> rows;
};

class ShelfRemovalKill : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        folder_ = dir_.Path() / "data";
        fs::create_directories(folder_);
        MCBookDataBase db;
        db.Open(tomel_test::WidePath(Template()));
        db.EnsureTables();
        MCBookRecord book;
        book.ID = L"id-1";
        book.SiteID = L"site";
        book.SiteName = L"测试站";
        book.StoryID = L"1";
        book.StoryName = L"斗罗大陆";
        book.StoryAuthor = L"唐家三少";
        book.InShelf = true;
        book.InHistory = GetParam();
        ASSERT_TRUE(db.SaveBook(book));
        MCAddChapterTransaction chapters(db);
        for (int i = 0; i < 3; ++i) {
            const std::wstring id = std::to_wstring(100 + i);
            db.SaveChapter(L"site", L"1", id, L"", L"第" + id + L"章", L"", i);
        }
        ASSERT_TRUE(chapters.End());
    }

    fs::path Template() const { return folder_ / "template.dll"; }
    fs::path Work() const { return folder_ / "idata.dll"; }

    // Runs the removal in a child killed before its n-th statement; true
    // when the child ran to its end instead.
    bool RunChild(int killAt) {
        fs::remove(fs::path(Work().string() + "-journal"));
        fs::copy_file(Template(), Work(), fs::copy_options::overwrite_existing);
        const pid_t pid = fork();
        if (pid == 0) {
            MCBookDataBase db;
            db.Open(tomel_test::WidePath(Work()));
            MCUser user(db, tomel_test::WidePath(folder_));
            user.SetUser(L"读者", L"key", L"u1", 0, 0, 0);  // signed in, not merged: queued
            MCSyncFlags flags;
            QuietHost host;
            MCSyncQueue queue(user, flags, db, host);
            QueueSync sync(queue);
            int left = killAt;
            sqlite3_trace_v2(db.Connection().DataBase(), SQLITE_TRACE_STMT, KillBeforeStatement,
                             &left);
            RemoveBookFromShelf(db, L"site", L"1", sync);
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return true;
    }

    Seen Look() {
        MCBookDataBase db;
        db.Open(tomel_test::WidePath(Work()));
        Seen seen;
        MCBookRecord row;
        EXPECT_TRUE(db.GetBook(L"site", L"1", row));
        seen.inShelf = row.InShelf;
        seen.id = row.ID;
        seen.chapters = db.CountChapters(L"site", L"1");
        db.GetSyncBooks(seen.rows);
        return seen;
    }

    testing::TestTempDir dir_;
    fs::path folder_;
};

TEST_P(ShelfRemovalKill, TheRemovalAndItsQueueRowCommitTogether) {
    const bool inHistory = GetParam();
    int kills = 0;
    bool ended = false;
    for (int n = 1; n < 400 && !ended; ++n) {
        SCOPED_TRACE("killed before statement " + std::to_string(n));
        ended = RunChild(n);
        kills += !ended;
        const Seen seen = Look();
        if (seen.inShelf) {
            EXPECT_FALSE(ended);
            EXPECT_EQ(seen.chapters, 3u);
            EXPECT_EQ(seen.id, L"id-1");
            EXPECT_TRUE(seen.rows.empty());
            continue;
        }
        EXPECT_EQ(seen.chapters, 0u);
        ASSERT_EQ(seen.rows.size(), 1u);
        const MCSyncBookRecord& row = seen.rows[0];
        EXPECT_EQ(row.SyncType, inHistory ? L"ModifyHistory" : L"DelHistory");
        EXPECT_EQ(row.RecordID, L"id-1");
        EXPECT_EQ(row.UserID, L"u1");
        EXPECT_EQ(row.Book.ID, seen.id);
        EXPECT_EQ(seen.id != L"id-1", inHistory);
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(kills, 3);
}

INSTANTIATE_TEST_SUITE_P(InHistoryOrNot, ShelfRemovalKill, ::testing::Bool());

}  // namespace
}  // namespace Korvane
