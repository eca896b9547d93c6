// The account's synchronisation against the stand-in service as a separate
// process that is stopped and started again between runs of the program's
// service parts, on one data folder: what the service received is read from
// the request log the stand-in writes when it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWorld.h"
#include "StandinProcess.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "service/SyncOperations.h"

namespace Korvane {
namespace {

using standin_test::Book;
using standin_test::FormValue;
using standin_test::LoggedRequest;
using standin_test::PortOf;
using standin_test::ProgramRun;
using standin_test::ReadRequestLog;
using standin_test::StandinProcess;
using tomel_test::ScopedEnv;
using tomel_test::W;

class ServiceProcess : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
    }
    // Starts the stand-in on the service folder of the test, with users A
    // and B, on the ports of the first start when there was one.
    void StartService() {
        std::vector<std::string> args{"--folder", State(), "--request-log", LogPath(),
                                      "--user",   "ua",    "key-a",         "读者甲",
                                      "--user",   "ub",    "key-b",         "读者乙"};
        if (!apiPort_.empty()) {
            args.insert(args.end(), {"--port", apiPort_, "--page-port", pagePort_});
        }
        service_ = std::make_unique<StandinProcess>(args);
        ASSERT_FALSE(service_->Settings().empty());
        apiPort_ = PortOf(service_->Settings().at("TOMEL_SERVICE_API_BASE"));
        pagePort_ = PortOf(service_->Settings().at("TOMEL_ACCOUNT_BASE"));
        env_.clear();
        for (const auto& [name, value] : service_->Settings()) {
            env_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        }
    }
    // Stops the stand-in and reads what it answered since its start.
    std::vector<LoggedRequest> StopService() {
        service_->Stop();
        service_.reset();
        return ReadRequestLog(LogPath());
    }
    std::string State() { return (folder_.Path() / "standin").string(); }
    std::string LogPath() { return (folder_.Path() / "requests.log").string(); }
    std::wstring Folder() { return W(folder_.Path().string()); }
    // The history uploads among the requests: user, then book name.
    static std::vector<std::pair<std::string, std::string>> HistoryAdds(
        const std::vector<LoggedRequest>& requests) {
        std::vector<std::pair<std::string, std::string>> adds;
        for (const LoggedRequest& r : requests) {
            if (r.target.rfind("/pc/history/add", 0) != 0) continue;
            adds.emplace_back(FormValue(r.body, "user_id"), FormValue(r.body, "book_name"));
        }
        return adds;
    }
    static std::vector<std::string> CategoryAdds(const std::vector<LoggedRequest>& requests) {
        std::vector<std::string> adds;
        for (const LoggedRequest& r : requests) {
            const auto query = r.target.find('?');
            if (r.target.rfind("/pc/PcInf/AddCategory", 0) != 0 || query == std::string::npos) {
                continue;
            }
            const std::string q = r.target.substr(query + 1);
            adds.push_back(FormValue(q, "user_id") + " " + FormValue(q, "name"));
        }
        return adds;
    }
    std::vector<MCSyncBookRecord> QueuedBooks() {
        std::vector<MCSyncBookRecord> rows;
        db_.GetSyncBooks(rows);
        return rows;
    }
    std::vector<MCSyncCategoryRecord> QueuedCategories() {
        std::vector<MCSyncCategoryRecord> rows;
        db_.GetSyncCategories(rows);
        return rows;
    }

    test::TempFolder folder_;
    MCBookDataBase db_;
    std::unique_ptr<StandinProcess> service_;
    std::string apiPort_, pagePort_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Changes made while the service is stopped go back into the queue in the
// order they were made, and reach the service once each, in that order, at
// the next start of the program with the service back.
TEST_F(ServiceProcess, ChangesWhileTheServiceIsStoppedAreSentOnceInOrder) {
    StartService();
    {
        ProgramRun run(db_, Folder());
        run.user.SetUser(L"读者甲", L"key-a", L"ua", 0, 0, 0);
        run.chain.Start();
        run.WaitIdle();
        ASSERT_EQ(run.flags.Bits(), 7u);  // the empty account is merged

        StopService();
        run.queue.SyncCategory(L"", kSyncAddCategory, {L"cat-wx", L"武侠", 1});
        for (const wchar_t* id : {L"701", L"702", L"703"}) {
            db_.SaveBook(Book(id));
            EXPECT_TRUE(run.queue.SyncBook(L"", L"", kSyncAddHistory, Book(id)));
        }
        run.WaitIdle();
        const auto queued = QueuedBooks();
        ASSERT_EQ(queued.size(), 3u);
        for (std::size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i].Book.StoryID, std::wstring(L"70") + wchar_t(L'1' + i));
            EXPECT_EQ(queued[i].UserID, L"ua");
        }
        EXPECT_EQ(QueuedCategories().size(), 1u);
    }
    StartService();
    {
        ProgramRun run(db_, Folder());
        ASSERT_TRUE(run.user.Load());
        run.chain.Start();
        run.WaitIdle();
        EXPECT_TRUE(QueuedBooks().empty());
        EXPECT_TRUE(QueuedCategories().empty());
    }
    const auto requests = StopService();
    EXPECT_EQ(HistoryAdds(requests), (std::vector<std::pair<std::string, std::string>>{
                                         {"ua", "书701"}, {"ua", "书702"}, {"ua", "书703"}}));
    EXPECT_EQ(CategoryAdds(requests), std::vector<std::string>{"ua 武侠"});
}

// A second user signing in on the same data folder neither receives nor
// sends the first user's queued changes; they reach the first user's
// account at that user's next sign-in.
TEST_F(ServiceProcess, ASecondUserNeverGetsTheFirstUsersQueue) {
    StartService();
    {
        // User A's changes before the account's lists were merged: queued.
        ProgramRun run(db_, Folder());
        run.user.SetUser(L"读者甲", L"key-a", L"ua", 0, 0, 0);
        db_.SaveBook(Book(L"801"));
        EXPECT_TRUE(run.queue.SyncBook(L"", L"", kSyncAddHistory, Book(L"801")));
        run.queue.SyncCategory(L"", kSyncAddCategory, {L"cat-xx", L"仙侠", 1});
        run.chain.Logout();
    }
    ASSERT_EQ(QueuedBooks().size(), 1u);
    ASSERT_EQ(QueuedCategories().size(), 1u);
    {
        ProgramRun run(db_, Folder());
        run.user.SetUser(L"读者乙", L"key-b", L"ub", 0, 0, 0);
        run.chain.Start();
        run.WaitIdle();
        EXPECT_EQ(run.flags.Bits(), 7u);
        std::vector<MCHistoryBookRecord> history;
        db_.GetHistoryBooks(history);
        EXPECT_TRUE(history.empty());  // A's book is not applied for B
        std::vector<MCCategoryRecord> categories;
        db_.GetCategories(categories);
        EXPECT_TRUE(categories.empty());
        EXPECT_EQ(QueuedBooks().size(), 1u);
        EXPECT_EQ(QueuedCategories().size(), 1u);
        run.chain.Logout();
    }
    auto requests = StopService();
    EXPECT_TRUE(HistoryAdds(requests).empty());
    EXPECT_TRUE(CategoryAdds(requests).empty());
    for (const LoggedRequest& r : requests) {
        EXPECT_EQ(r.target.find("user_id=ua"), std::string::npos) << r.target;
    }

    StartService();
    {
        ProgramRun run(db_, Folder());
        run.user.SetUser(L"读者甲", L"key-a", L"ua", 0, 0, 0);
        run.chain.Start();
        run.WaitIdle();
        EXPECT_TRUE(QueuedBooks().empty());
        EXPECT_TRUE(QueuedCategories().empty());
    }
    requests = StopService();
    EXPECT_EQ(HistoryAdds(requests),
              (std::vector<std::pair<std::string, std::string>>{{"ua", "书801"}}));
    EXPECT_EQ(CategoryAdds(requests), std::vector<std::string>{"ua 仙侠"});
}

// A wrong salt: the service refuses every signed request, the program
// merges nothing, and the local data and the queue stay as they were.
TEST_F(ServiceProcess, AWrongSaltFailsEverySignedRequestAndLosesNothing) {
    StartService();
    db_.SaveBook(Book(L"901"));
    db_.SaveCategoryName(L"cat-bd", L"本地");
    db_.AddSyncBook(L"ua", L"", L"AddHistory", Book(L"902"));
    {
        ScopedEnv salt("TOMEL_TOKEN_SALT", "not-the-service-salt");
        ProgramRun run(db_, Folder());
        run.user.SetUser(L"读者甲", L"key-a", L"ua", 0, 0, 0);
        run.chain.Start();
        run.WaitIdle();
        EXPECT_EQ(run.flags.Bits(), 0u);
        // A change now waits in the queue as well.
        db_.SaveBook(Book(L"903"));
        EXPECT_TRUE(run.queue.SyncBook(L"", L"", kSyncAddHistory, Book(L"903")));
        run.WaitIdle();
    }
    std::vector<MCHistoryBookRecord> history;
    db_.GetHistoryBooks(history);
    std::vector<std::wstring> ids;
    for (const auto& b : history) ids.push_back(b.StoryID);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"901", L"903"}));
    std::vector<MCCategoryRecord> categories;
    db_.GetCategories(categories);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].CategoryName, L"本地");
    const auto queued = QueuedBooks();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].Book.StoryID, L"902");
    EXPECT_EQ(queued[1].Book.StoryID, L"903");

    const auto requests = StopService();
    int signedRequests = 0;
    for (const LoggedRequest& r : requests) {
        if (r.target.find("token=") == std::string::npos &&
            r.body.find("token=") == std::string::npos) {
            continue;
        }
        ++signedRequests;
        EXPECT_EQ(r.status, 403) << r.target;
    }
    EXPECT_GE(signedRequests, 3);  // categories, shelf and history at least
    EXPECT_TRUE(HistoryAdds(requests).empty());
}

}  // namespace
}  // namespace Korvane
