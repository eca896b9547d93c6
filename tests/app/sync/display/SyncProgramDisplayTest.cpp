// The program "tomel" with a signed-in user whose changes wait in the sync
// queue, started against the stand-in service as a separate process: with
// the service stopped nothing is lost, once it is back the queue reaches it
// once and in order, and another user signed in on the same data folder
// never sends the first user's queue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FixtureSites.h"
#include "StandinProcess.h"
#include "StandinService.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/MCSqlite.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using standin_test::Book;
using standin_test::FormValue;
using standin_test::LoggedRequest;
using standin_test::PortOf;
using standin_test::ReadRequestLog;
using standin_test::StandinProcess;

using tomel_test::WaitFor;

using tomel_test::ReadFile;

// One run of the program until its window is closed.
class Program : public tomel_test::SpawnedProgram {
public:
    explicit Program(const fs::path& errors)
        : SpawnedProgram(TOMEL_PROGRAM, {}, errors), errors_(errors) {}
    bool WindowShown() {
        return WaitFor([] { return platform::FindRemoteWindow(kMainWindowClass); }, 30);
    }
    // Closes the window as its close button does; the exit code. A program
    // still running is shown with its threads' stacks.
    int Close() {
        platform::RemoteWindow remote;
        if (!remote.Connect(kMainWindowClass) || !remote.Post(platform::WM_CLOSE, 0, 0)) {
            return -1;
        }
        const int status = Wait(30);
        if (status == -1000) {
            ADD_FAILURE() << "still running 30 s after the close: " << Report(errors_);
        }
        return status;
    }

private:
    fs::path errors_;
};

class SyncProgram : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::getenv("TOMEL_DATA_DIR");
        // Beside the process's own data folder: tests of this program run
        // side by side, each with a data folder of its own.
        folder_ = data_.string() + "-sync-program";
        fs::create_directories(folder_);
        // The installation's database, as a first start copies it, with the
        // sites of its books served by the test itself: nothing that listens
        // on the rules' own port takes part.
        fs::copy_file(fs::path(TOMEL_BINARY_DIR) / "bin" / "idata.dll", data_ / "idata.dll",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(sites_.Start());
        ASSERT_TRUE(
            fixtures::FixtureSites::WriteSiteTable((data_ / "idata.dll").string(), sites_.Rules()));
        // Until the service runs: nothing answers.
        setenv("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1", 1);
    }
    void TearDown() override {
        service_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // The data folder's database (the program may be running: the
    // database lock is shared between processes).
    template <class Work>
    void WithDatabase(Work work) {
        MCBookDataBase db;
        db.Open(Utf8StringToWide((data_ / "idata.dll").string()));
        db.EnsureTables();
        work(db);
    }
    std::vector<MCSyncBookRecord> Queued() {
        std::vector<MCSyncBookRecord> rows;
        WithDatabase([&](MCBookDataBase& db) { db.GetSyncBooks(rows); });
        return rows;
    }
    // The reading-history rows the running service holds for reader A.
    int ServiceHistory() {
        MCSqlite store;
        MCSqlite3Query rows;
        std::wstring count;
        if (!store.OpenReadOnly(
                Utf8StringToWide((folder_ / "standin" / "standin.sqlite").string())) ||
            !store.ExecQuerySQL(L"SELECT count(*) FROM history WHERE user = 'ua'", rows) ||
            !rows.FieldValue(0, 0, count)) {
            return -1;
        }
        return std::stoi(count);
    }
    void StartService() {
        std::vector<std::string> args{"--folder",      (folder_ / "standin").string(),
                                      "--request-log", (folder_ / "requests.log").string(),
                                      "--user",        "ua",
                                      "key-a",         "读者甲",
                                      "--user",        "ub",
                                      "key-b",         "读者乙"};
        service_ = std::make_unique<StandinProcess>(args);
        ASSERT_FALSE(service_->Settings().empty());
        for (const auto& [name, value] : service_->Settings()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::vector<LoggedRequest> StopService() {
        service_->Stop();
        service_.reset();
        return ReadRequestLog((folder_ / "requests.log").string());
    }
    static std::vector<std::string> HistoryAdds(const std::vector<LoggedRequest>& requests) {
        std::vector<std::string> adds;
        for (const LoggedRequest& r : requests) {
            if (r.target.rfind("/pc/history/add", 0) != 0) continue;
            adds.push_back(FormValue(r.body, "user_id") + " " + FormValue(r.body, "book_name"));
        }
        return adds;
    }
    // A run of the program: its window shows, `during` runs, the window
    // closes and the program ends cleanly.
    void RunProgram(const std::string& name, const std::function<void()>& during) {
        const fs::path errors = folder_ / (name + ".txt");
        Program program(errors);
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WindowShown()) << program.Report(errors);
        during();
        EXPECT_EQ(program.Close(), 0) << ReadFile(errors);
    }

    fs::path data_, folder_;
    fixtures::FixtureSites sites_;
    std::unique_ptr<StandinProcess> service_;
};

TEST_F(SyncProgram, QueuedChangesWaitForTheServiceAndReachItOnceInOrder) {
    // Reader A is signed in; three books were read while the service could
    // not be reached.
    WithDatabase([](MCBookDataBase& db) {
        db.SaveUser(L"读者甲", L"key-a", L"ua", 0, 0, 0);
        for (const wchar_t* id : {L"701", L"702", L"703"}) {
            db.SaveBook(Book(id));
            db.AddSyncBook(L"ua", L"", L"AddHistory", Book(id));
        }
    });
    // The service is still away: the program tries, and keeps the queue.
    RunProgram("away", [] {});
    ASSERT_EQ(Queued().size(), 3u);

    StartService();
    // The replayed queue is sent from memory: the table empties before the
    // uploads are answered, and the window closes then. The close lets the
    // answers come, so nothing goes back to the queue to be sent again.
    RunProgram("back", [&] { EXPECT_TRUE(WaitFor([&] { return Queued().empty(); }, 30)); });
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(ServiceHistory(), 3);
    const auto requests = StopService();
    EXPECT_EQ(HistoryAdds(requests),
              (std::vector<std::string>{"ua 书701", "ua 书702", "ua 书703"}));
    std::vector<MCHistoryBookRecord> history;
    WithDatabase([&](MCBookDataBase& db) { db.GetHistoryBooks(history); });
    EXPECT_EQ(history.size(), 3u);
}

TEST_F(SyncProgram, AnotherUserNeverSendsTheFirstUsersQueue) {
    // A's change waits in the queue; B is the user signed in now.
    WithDatabase([](MCBookDataBase& db) {
        db.SaveBook(Book(L"801"));
        db.AddSyncBook(L"ua", L"", L"AddHistory", Book(L"801"));
        db.SaveUser(L"读者乙", L"key-b", L"ub", 0, 0, 0);
    });
    StartService();
    RunProgram("other", [&] {
        // B's account is merged: the download of B's history was answered.
        EXPECT_TRUE(WaitFor(
            [&] {
                std::vector<MCHistoryBookRecord> history;
                WithDatabase([&](MCBookDataBase& db) { db.GetHistoryBooks(history); });
                return history.empty();
            },
            30));
    });
    const auto requests = StopService();
    bool historyAsked = false;
    for (const LoggedRequest& r : requests) {
        historyAsked |= r.target.rfind("/pc/history/get", 0) == 0;
        EXPECT_EQ(r.target.find("user_id=ua"), std::string::npos) << r.target;
    }
    EXPECT_TRUE(historyAsked);
    EXPECT_TRUE(HistoryAdds(requests).empty());
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].UserID, L"ua");
}

// The program killed while the service answers its queue one change at a
// time: at every moment the changes not yet acknowledged are still in the
// queue table, and the next run sends them, so the service ends with each
// of the six once and the local shelf keeps all six.
class SyncProgramKill : public SyncProgram {
protected:
    void SetUp() override {
        SyncProgram::SetUp();
        standin::StandinOptions options;
        options.folder = (folder_ / "standin-in-process").string();
        service_ = std::make_unique<standin::StandinService>(options);
        ASSERT_TRUE(service_->Start());
        for (const auto& [name, value] : service_->ClientEnvironment()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    void TearDown() override {
        service_->HoldReplies("", false);
        service_.reset();
        SyncProgram::TearDown();
    }
    int StoredOnService(const std::string& userId) {
        return static_cast<int>(service_->History(userId).size());
    }
    std::unique_ptr<standin::StandinService> service_;
};

TEST_F(SyncProgramKill, ShelfChangesOnTheirWaySurviveAKill) {
    constexpr int kChanges = 6;
    const char* const kPath = "/pc/history/add";
    // Killed when this many changes were answered and the next one was
    // stored by the service, its answer not yet sent.
    for (const int answered : {0, 1, 3, 5}) {
        const std::string userId = "kill" + std::to_string(answered);
        SCOPED_TRACE(userId);
        service_->AddUser({userId, "key-" + userId, "读者丙", 0, 0, 0, "", ""});
        WithDatabase([&](MCBookDataBase& db) {
            db.ExecSQL(L"delete from SyncBook; delete from Book; delete from User;");
            db.SaveUser(L"读者丙", Utf8StringToWide("key-" + userId), Utf8StringToWide(userId), 0,
                        0, 0);
            for (int i = 1; i <= kChanges; ++i) {
                MCBookRecord book = Book(std::to_wstring(900 + i));
                book.InShelf = true;
                book.AddShelfTime = 1765600000 + i;
                db.SaveBook(book);
                db.AddSyncBook(Utf8StringToWide(userId), L"", L"AddBookShelf", book);
            }
        });
        service_->HoldReplies(kPath, true);
        service_->PassReplies(kPath, answered);
        {
            const fs::path errors = folder_ / (userId + "-killed.txt");
            Program program(errors);
            ASSERT_TRUE(program.Started());
            ASSERT_TRUE(WaitFor([&] { return StoredOnService(userId) == answered + 1; }, 60))
                << ReadFile(errors);
            kill(program.Id(), SIGKILL);
            EXPECT_EQ(program.Wait(30), 128 + SIGKILL);
        }
        // Only what the service acknowledged left the table.
        EXPECT_EQ(static_cast<int>(Queued().size()), kChanges - answered);
        service_->HoldReplies("", false);

        RunProgram(userId + "-again",
                   [&] { EXPECT_TRUE(WaitFor([&] { return Queued().empty(); }, 60)); });
        EXPECT_TRUE(Queued().empty());
        // Each book once at the service, on the shelf; the one stored twice
        // is the same record.
        const Json::Value history = service_->History(userId);
        std::vector<std::string> books;
        for (const Json::Value& record : history) {
            EXPECT_TRUE(record["InShelf"].isBool() && record["InShelf"].asBool())
                << record.toStyledString();
            books.push_back(record["bookid"].asString());
        }
        std::sort(books.begin(), books.end());
        EXPECT_EQ(books, (std::vector<std::string>{"901", "902", "903", "904", "905", "906"}));
        std::vector<MCShelfBookRecord> shelf;
        WithDatabase([&](MCBookDataBase& db) { db.GetShelfBooks(shelf); });
        EXPECT_EQ(shelf.size(), static_cast<std::size_t>(kChanges));
    }
}

// A reading place moved in the reader, which was killed before the service
// answered: its change is left in the queue table under a sender that is
// gone. The program's next merge keeps the moved place locally and sends it,
// though the service still holds the old one.
TEST_F(SyncProgramKill, APlaceLeftByAKilledReaderWinsTheNextMerge) {
    const std::string userId = "moved";
    service_->AddUser({userId, "key-moved", "读者丁", 0, 0, 0, "", ""});
    MCBookRecord book = Book(L"950");
    book.ReadChapterName = L"第一章";
    WithDatabase([&](MCBookDataBase& db) {
        db.ExecSQL(L"delete from SyncBook; delete from Book; delete from User;");
        db.SaveUser(L"读者丁", L"key-moved", L"moved", 0, 0, 0);
        db.SaveBook(book);
        db.AddSyncBook(L"moved", L"", L"AddHistory", book);
    });
    RunProgram("old-place", [&] { EXPECT_TRUE(WaitFor([&] { return Queued().empty(); }, 60)); });
    const auto servicePlace = [&] {
        const Json::Value history = service_->History(userId);
        return history.size() == 1 ? history[0]["lastchaptertitle"].asString() : std::string();
    };
    ASSERT_EQ(servicePlace(), "第一章");

    book.ReadChapterName = L"第九章";
    WithDatabase([&](MCBookDataBase& db) {
        db.SaveBook(book);
        MCBookDataBase reader;
        reader.Open(Utf8StringToWide((data_ / "idata.dll").string()));
        reader.AddSyncBook(L"moved", book.ID, L"ModifyHistory", book, reader.SyncSender());
    });
    RunProgram("merge", [&] { EXPECT_TRUE(WaitFor([&] { return Queued().empty(); }, 60)); });
    EXPECT_EQ(servicePlace(), "第九章");
    MCBookRecord local;
    WithDatabase([&](MCBookDataBase& db) { db.GetBook(book.SiteID, book.StoryID, local); });
    EXPECT_EQ(local.ReadChapterName, L"第九章");
}

}  // namespace
}  // namespace Korvane
