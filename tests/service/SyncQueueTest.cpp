#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ServiceWorld.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "support/Programs.h"

namespace Korvane {
namespace {

// A user of these tests alone: the service's data is shared by the binary.
constexpr const char* kUserId = "queue-user";
constexpr const char* kLoginKey = "queue-key";
using tomel_test::ScopedEnv;
using tomel_test::U;
using tomel_test::W;

struct RecordingHost : ISyncQueueHost {
    void OnHistoryRecordSync(HistoryReport report, const std::wstring& id) override {
        std::lock_guard<std::mutex> guard(mutex);
        reports.emplace_back(report, id);
    }
    void RestartAccountChain() override { ++restarts; }
    std::vector<std::pair<HistoryReport, std::wstring>> Reports() {
        std::lock_guard<std::mutex> guard(mutex);
        return reports;
    }
    std::mutex mutex;
    std::vector<std::pair<HistoryReport, std::wstring>> reports;
    std::atomic<int> restarts{0};
};

MCBookRecord Book(const std::wstring& storyId, const std::wstring& id = L"",
                  const std::wstring& siteId = L"site1") {
    MCBookRecord book;
    book.ID = id.empty() ? L"guid-" + storyId : id;
    book.SiteID = siteId;
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.InHistory = true;
    book.ReadTime = 1700000000;
    return book;
}

class SyncQueueTest : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        Service().ClearRequests();
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, W(folder_.Path().string()));
        queue_ = std::make_unique<MCSyncQueue>(*user_, flags_, db_, host_);
    }
    void TearDown() override { queue_.reset(); }

    void SignIn(const std::string& id = kUserId, const std::string& key = kLoginKey) {
        user_->SetUser(L"读者", W(key), W(id), 0, 0, 0);
    }
    void MergedAll() {
        flags_.SetCategoriesSynced(true);
        flags_.SetHistorySynced(true);
    }
    void WaitUntilIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (queue_->IsSending() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(queue_->IsSending());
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
    // The paths of the API requests the service received for the user.
    std::vector<std::string> SentPaths() {
        std::vector<std::string> paths;
        for (const auto& r : Service().Requests()) {
            if (r.target.find(std::string("user_id=") + kUserId) != std::string::npos ||
                r.body.find(std::string("user_id=") + kUserId) != std::string::npos) {
                paths.push_back(r.path);
            }
        }
        return paths;
    }

    test::TempFolder folder_;
    MCBookDataBase db_;
    MCSyncFlags flags_;
    RecordingHost host_;
    std::unique_ptr<MCUser> user_;
    std::unique_ptr<MCSyncQueue> queue_;
};

TEST(SyncOperationNames, RoundTripAndUnknown) {
    for (int code = 1; code <= 9; ++code) {
        EXPECT_EQ(SyncTypeFromName(SyncTypeName(code)), code);
    }
    EXPECT_EQ(SyncTypeName(6), L"ClrHistory");
    EXPECT_EQ(SyncTypeName(0), L"");
    EXPECT_EQ(SyncTypeName(10), L"");
    EXPECT_EQ(SyncTypeFromName(L"addhistory"), 0);
    EXPECT_EQ(SyncTypeFromName(L""), 0);
}

// Signed out, adds and changes wait for whoever signs in; deletions take
// back what was queued while signed out, and never another user's rows.
TEST_F(SyncQueueTest, SignedOutChangesAreQueuedOrTakenBack) {
    db_.AddSyncCategory(L"other", L"c0", L"AddCategory", L"玄幻", 0);
    db_.AddSyncBook(L"other", L"", L"AddHistory", Book(L"1"));
    queue_->SyncCategory(L"", kSyncAddCategory, {L"c1", L"玄幻", 1});
    queue_->SyncCategory(L"", kSyncAddCategory, {L"c2", L"都市", 2});
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncAddHistory, Book(L"1")));
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncAddBookShelf, Book(L"1")));
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncModifyBookShelf, Book(L"1")));
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncAddHistory, Book(L"2")));
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncClrHistory, MCBookRecord()));  // not recorded
    EXPECT_EQ(QueuedCategories().size(), 3u);
    EXPECT_EQ(QueuedBooks().size(), 5u);

    queue_->SyncCategory(L"", kSyncDelCategory, {L"c1", L"玄幻", 1});
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncDelBookShelf, Book(L"1")));
    auto books = QueuedBooks();
    ASSERT_EQ(books.size(), 3u);  // other's add, AddHistory 1, AddHistory 2
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncDelHistory, Book(L"1")));
    books = QueuedBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].UserID, L"other");
    EXPECT_EQ(books[1].Book.StoryID, L"2");
    EXPECT_EQ(books[1].UserID, L"");
    const auto categories = QueuedCategories();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].UserID, L"other");
    EXPECT_EQ(categories[1].CategoryName, L"都市");
    EXPECT_TRUE(SentPaths().empty());
    EXPECT_EQ(host_.restarts, 0);
}

TEST_F(SyncQueueTest, RefusesAnotherUserAndIncompleteRecords) {
    SignIn();
    MergedAll();
    MCBookRecord noName = Book(L"1");
    noName.StoryName.clear();
    MCBookRecord noSite = Book(L"1");
    noSite.SiteID.clear();
    EXPECT_FALSE(queue_->SyncBook(L"", L"someone-else", kSyncAddHistory, Book(L"1")));
    EXPECT_FALSE(queue_->SyncBook(L"", L"", kSyncAddHistory, noName));
    EXPECT_FALSE(queue_->SyncBook(L"", L"", kSyncModifyHistory, noSite));
    queue_->SyncCategory(L"someone-else", kSyncAddCategory, {L"c", L"分类", 0});
    EXPECT_TRUE(queue_->InFlight().empty());
    EXPECT_TRUE(QueuedBooks().empty());
    EXPECT_TRUE(QueuedCategories().empty());
}

// Signed in before the lists are merged: queued for this user, and the
// download chain is asked to run.
TEST_F(SyncQueueTest, SignedInBeforeTheMergeQueuesForTheUser) {
    SignIn();
    queue_->SyncCategory(L"", kSyncAddCategory, {L"c1", L"玄幻", 1});
    EXPECT_TRUE(queue_->SyncBook(L"old-id", L"", kSyncModifyHistory, Book(L"1", L"new-id")));
    const auto books = QueuedBooks();
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].UserID, W(kUserId));
    EXPECT_EQ(books[0].RecordID, L"old-id");
    EXPECT_EQ(books[0].Book.ID, L"new-id");
    EXPECT_EQ(books[0].SyncType, L"ModifyHistory");
    ASSERT_EQ(QueuedCategories().size(), 1u);
    EXPECT_EQ(QueuedCategories()[0].UserID, W(kUserId));
    EXPECT_EQ(host_.restarts, 2);
    const auto reports = host_.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, ISyncQueueHost::kHistoryRecordQueued);
    EXPECT_TRUE(SentPaths().empty());
}

// Once merged, changes go out at once, one after another on one request, in
// the order they were made, and the service holds their result.
TEST_F(SyncQueueTest, MergedChangesReachTheServiceInOrder) {
    SignIn();
    MergedAll();
    queue_->SyncCategory(L"", kSyncAddCategory, {L"c1", L"玄幻&奇幻", 1});
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncAddHistory,
                                     Book(std::to_wstring(i), L"", L"in-order")));
    }
    EXPECT_TRUE(queue_->SyncBook(L"guid-2", L"", kSyncDelHistory, Book(L"2", L"", L"in-order")));
    WaitUntilIdle();
    const std::vector<std::string> expected = {
        "/pc/PcInf/AddCategory", "/pc/history/add", "/pc/history/add",   "/pc/history/add",
        "/pc/history/add",       "/pc/history/add", "/pc/history/delete"};
    EXPECT_EQ(SentPaths(), expected);
    EXPECT_TRUE(queue_->InFlight().empty());
    EXPECT_TRUE(QueuedBooks().empty());
    const Json::Value history = Service().History(kUserId);
    std::vector<std::string> stories;
    for (const auto& record : history) {
        if (record["siteid"].asString() == "in-order")
            stories.push_back(record["bookid"].asString());
    }
    EXPECT_EQ(stories, (std::vector<std::string>{"1", "3", "4", "5"}));
    // Each history write was reported sent, then confirmed.
    int sent = 0, confirmed = 0;
    for (const auto& [report, id] : host_.Reports()) {
        sent += report == ISyncQueueHost::kHistoryRecordSent;
        confirmed += report == ISyncQueueHost::kHistoryRecordConfirmed;
    }
    EXPECT_EQ(sent, 5);
    EXPECT_EQ(confirmed, 5);
    db_.ExecSQL(L"delete from SyncBook;");
}

// A refused or unreachable service puts every operation back, once, with
// everything needed to send it again.
TEST_F(SyncQueueTest, FailedOperationsReturnToTheQueue) {
    struct Case {
        const char* name;
        const char* variable;
        std::string value;
    };
    const Case cases[] = {
        {"wrong salt", "TOMEL_TOKEN_SALT", "not-the-salt-123"},
        {"service away", "TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.ExecSQL(L"delete from SyncBook; delete from SyncCategory;");
        host_.reports.clear();
        ScopedEnv env(c.variable, c.value);
        SignIn();
        MergedAll();
        queue_->SyncCategory(L"", kSyncAddCategory, {L"c9", L"失败", 3});
        EXPECT_TRUE(queue_->SyncBook(L"prev-7", L"", kSyncModifyHistory, Book(L"7")));
        EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncDelBookShelf, Book(L"8")));
        WaitUntilIdle();
        const auto books = QueuedBooks();
        ASSERT_EQ(books.size(), 2u);
        EXPECT_EQ(books[0].SyncType, L"ModifyHistory");
        EXPECT_EQ(books[0].RecordID, L"prev-7");
        EXPECT_EQ(books[0].UserID, W(kUserId));
        EXPECT_EQ(books[0].Book.StoryName, L"书7");
        EXPECT_EQ(books[0].Sender, L"");  // queued again, on nobody's way
        EXPECT_EQ(books[1].SyncType, L"DelBookShelf");
        const auto categories = QueuedCategories();
        ASSERT_EQ(categories.size(), 1u);
        EXPECT_EQ(categories[0].CategoryName, L"失败");
        EXPECT_EQ(categories[0].RecordID, L"c9");
        EXPECT_EQ(categories[0].CategoryIndex, 3);
        const auto reports = host_.Reports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].first, ISyncQueueHost::kHistoryRecordQueued);
        EXPECT_EQ(reports[1].second, L"guid-7");
    }
    db_.ExecSQL(L"delete from SyncBook; delete from SyncCategory;");
}

// Storing what is in flight (close, logout) while the request runs: every
// operation ends either confirmed or queued, never both and never lost.
TEST_F(SyncQueueTest, StoringUnsentNeverDuplicates) {
    SignIn();
    MergedAll();
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        queue_->SyncBook(L"", L"", kSyncAddHistory, Book(L"s" + std::to_wstring(i)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue_->StoreUnsent();
    EXPECT_FALSE(queue_->IsSending());
    EXPECT_TRUE(queue_->InFlight().empty());
    int confirmed = 0;
    for (const auto& [report, id] : host_.Reports()) {
        confirmed += report == ISyncQueueHost::kHistoryRecordConfirmed;
    }
    const auto queued = QueuedBooks();
    EXPECT_EQ(confirmed + static_cast<int>(queued.size()), count);
    for (std::size_t i = 1; i < queued.size(); ++i) {
        EXPECT_NE(queued[i].Book.StoryID, queued[i - 1].Book.StoryID);
    }
    // Queued in the order they were made.
    for (std::size_t i = 1; i < queued.size(); ++i) {
        EXPECT_LT(std::stoi(U(queued[i - 1].Book.StoryID.substr(1))),
                  std::stoi(U(queued[i].Book.StoryID.substr(1))));
    }
    db_.ExecSQL(L"delete from SyncBook;");
}

// Closing waits for the list to be answered: settled at once when nothing is
// on its way, when every reply came, and not while the service holds a reply,
// whose operation the close then queues.
TEST_F(SyncQueueTest, WaitSettledFollowsTheRepliesOnTheirWay) {
    EXPECT_TRUE(queue_->WaitSettled(0));
    SignIn();
    MergedAll();
    for (const wchar_t* id : {L"w1", L"w2", L"w3"}) {
        queue_->SyncBook(L"", L"", kSyncAddHistory, Book(id, L"", L"settle"));
    }
    EXPECT_TRUE(queue_->WaitSettled(20000));
    EXPECT_TRUE(queue_->InFlight().empty());
    EXPECT_TRUE(QueuedBooks().empty());
    int settled = 0;
    for (const auto& record : Service().History(kUserId)) {
        settled += record["siteid"].asString() == "settle";
    }
    EXPECT_EQ(settled, 3);

    Service().HoldReplies("/pc/history/add", true);
    queue_->SyncBook(L"", L"", kSyncAddHistory, Book(L"w4", L"", L"settle"));
    EXPECT_FALSE(queue_->WaitSettled(300));
    EXPECT_TRUE(queue_->IsSending());
    queue_->StoreUnsent();
    Service().HoldReplies("", false);
    EXPECT_TRUE(queue_->WaitSettled(0));
    const auto queued = QueuedBooks();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Book.StoryID, L"w4");
    db_.ExecSQL(L"delete from SyncBook;");
}

// A change leaves its queue table only when the service has acknowledged
// it: while the reply is on its way the row is there, marked with this
// program's sender, so a kill at that moment loses nothing.
TEST_F(SyncQueueTest, AChangeLeavesTheTableOnlyWhenAcknowledged) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(MCSyncQueue&)> change;
        std::function<bool()> serviceHasIt;
    };
    const Case cases[] = {
        {"history", "/pc/history/add",
         [](MCSyncQueue& q) { q.SyncBook(L"", L"", kSyncAddHistory, Book(L"a1", L"", L"ack")); },
         [] {
             for (const auto& r : Service().History(kUserId)) {
                 if (r["siteid"].asString() == "ack") return true;
             }
             return false;
         }},
        {"category", "/pc/PcInf/AddCategory",
         [](MCSyncQueue& q) {
             q.SyncCategory(L"", kSyncAddCategory, {L"ack-c", L"应答", 4});
         },
         [] {
             for (const auto& c : Service().Categories(kUserId)) {
                 if (c["name"].asString() == "应答") return true;
             }
             return false;
         }},
    };
    SignIn();
    MergedAll();
    const std::wstring sender = db_.SyncSender();
    ASSERT_FALSE(sender.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service().HoldReplies(c.path, true);
        c.change(*queue_);
        // The service took it; its answer is held.
        ASSERT_TRUE(tomel_test::WaitFor(c.serviceHasIt, 20));
        std::vector<std::wstring> marks;
        for (const auto& row : QueuedBooks()) marks.push_back(row.Sender);
        for (const auto& row : QueuedCategories()) marks.push_back(row.Sender);
        EXPECT_EQ(marks, std::vector<std::wstring>{sender});
        EXPECT_TRUE(queue_->IsSending());
        Service().PassReplies(c.path, 1);
        WaitUntilIdle();
        EXPECT_TRUE(QueuedBooks().empty());
        EXPECT_TRUE(QueuedCategories().empty());
        Service().HoldReplies(c.path, false);
    }
}

TEST_F(SyncQueueTest, ResyncHelpersSeeTheInFlightList) {
    SignIn();
    MergedAll();
    MCSyncRequest modify;
    modify.Type = kSyncModifyHistory;
    modify.Guid = L"id-1";
    modify.Book = Book(L"1", L"id-1");
    modify.UserID = W(kUserId);
    MCSyncRequest del = modify;
    del.Type = kSyncDelHistory;
    queue_->AddSyncRequest(modify);
    queue_->AddSyncRequest(del);
    EXPECT_TRUE(queue_->IsHistoryWritePending(L"id-1"));
    EXPECT_FALSE(queue_->IsHistoryWritePending(L"id-2"));
    EXPECT_TRUE(queue_->DropInFlightModify(L"id-1"));
    EXPECT_FALSE(queue_->DropInFlightModify(L"id-1"));
    EXPECT_FALSE(queue_->IsHistoryWritePending(L"id-1"));
    ASSERT_EQ(queue_->InFlight().size(), 1u);
    EXPECT_EQ(queue_->InFlight()[0].Type, kSyncDelHistory);
    queue_->StoreUnsent();
    ASSERT_EQ(QueuedBooks().size(), 1u);
    EXPECT_EQ(QueuedBooks()[0].SyncType, L"DelHistory");
    db_.ExecSQL(L"delete from SyncBook;");
}

}  // namespace
}  // namespace Korvane
