// The reader's changes against the stand-in service: a signed-in reader
// sends them itself, one after another on one request; otherwise, or when
// the service fails or refuses them, they land in the sync queue tables
// once each, carrying the user they were made for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "ServiceWorld.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "platform/core/Process.h"
#include "reader/sync/MCReaderSync.h"
#include "support/ChildTest.h"
#include "support/Programs.h"

namespace Korvane {
namespace {

constexpr const char* kUserId = "reader-user";
constexpr const char* kLoginKey = "reader-key";
using tomel_test::ScopedEnv;
using tomel_test::U;
using tomel_test::W;

struct RecordingHost : IReaderSyncHost {
    void OnChangeQueued() override {
        std::lock_guard<std::mutex> guard(mutex);
        events.emplace_back(L"queued", L"");
    }
    void OnHistoryState(HistorySyncKind kind, const std::wstring& id) override {
        std::lock_guard<std::mutex> guard(mutex);
        events.emplace_back(std::to_wstring(kind), id);
    }
    std::vector<std::pair<std::wstring, std::wstring>> Events() {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::pair<std::wstring, std::wstring>> events;
};

MCBookRecord Book(const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = L"site1";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.InHistory = true;
    book.InShelf = true;
    book.ReadTime = 1700000000;
    return book;
}

MCUserRecord SignedIn() {
    MCUserRecord user;
    user.UserName = L"读者乙";
    user.UserID = W(kUserId);
    user.LoginKey = W(kLoginKey);
    return user;
}

class ReaderSyncTest : public tomel_test::ServiceWorld {
protected:
    static void SetUpTestSuite() {
        ServiceWorld::SetUpTestSuite();
        standin::StandinUser user;
        user.id = kUserId;
        user.loginKey = kLoginKey;
        user.name = "读者乙";
        Service().AddUser(user);
    }
    void SetUp() override {
        Service().ClearRequests();
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
        for (const wchar_t* story : {L"1", L"2", L"3"}) ASSERT_TRUE(db_.SaveBook(Book(story)));
        ASSERT_TRUE(db_.SaveCategoryName(L"", L"武侠"));
        db_.SetColorType(L"夜间");
        db_.SetFontSize(L"20");
        sync_ = std::make_unique<MCReaderSync>(db_, host_);
    }
    void TearDown() override {
        sync_.reset();
        Service().SetFixedReply("/pc/history/add", 0, "");
        Service().SetFixedReply("/pc/PcInf/AddCategory", 0, "");
    }
    void WaitUntilIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sync_->IsSending() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(sync_->IsSending());
        EXPECT_TRUE(sync_->Queued().empty());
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
    std::vector<std::string> SentPaths() {
        std::vector<std::string> paths;
        for (const auto& r : Service().Requests()) paths.push_back(r.path);
        return paths;
    }
    // Every kind of change, one each.
    void MakeAllChanges(const MCUserRecord& user, bool allowed) {
        sync_->SyncHistory(user, allowed, L"AddHistory", L"prev-1", L"site1", L"1");
        sync_->SyncShelf(user, L"AddBookShelf", L"prev-2", L"site1", L"2");
        sync_->SyncCategory(user, allowed, L"AddCategory", L"武侠");
        sync_->SyncCategory(user, allowed, L"DelCategory", L"武侠");
        sync_->UploadSettings(user);
    }

    test::TempFolder folder_;
    MCBookDataBase db_;
    RecordingHost host_;
    std::unique_ptr<MCReaderSync> sync_;
};

// Signed in and allowed: every change reaches the service, in order, on one
// request, and nothing waits in the tables.
TEST_F(ReaderSyncTest, SignedInReaderSendsEachChangeItself) {
    MakeAllChanges(SignedIn(), true);
    WaitUntilIdle();
    EXPECT_EQ(SentPaths(), (std::vector<std::string>{
                               "/pc/history/add", "/pc/PcInf/AddBookself", "/pc/PcInf/AddCategory",
                               "/pc/pcInf/DelCategory", "/pc/profileSetting/saveSetting"}));
    const Json::Value history = Service().History(kUserId);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["bookid"].asString(), "1");
    bool shelved = false;
    for (const auto& entry : Service().Shelf(kUserId)) shelved |= entry["book_id"] == "2";
    EXPECT_TRUE(shelved);
    EXPECT_EQ(Service().Categories(kUserId).size(), 0u);  // added, then deleted
    const Json::Value settings = Service().Settings(kUserId);
    EXPECT_EQ(settings["colortype"].asString(), "夜间");
    EXPECT_EQ(settings["fontsize"].asString(), "20");
    EXPECT_TRUE(QueuedBooks().empty());
    EXPECT_TRUE(QueuedCategories().empty());
    // The history record was reported sent, then confirmed.
    EXPECT_EQ(host_.Events(), (std::vector<std::pair<std::wstring, std::wstring>>{
                                  {L"0", L"guid-1"}, {L"2", L"guid-1"}}));
}

// Three history changes in quick succession go one after another.
TEST_F(ReaderSyncTest, QuickChangesFollowEachOther) {
    for (const wchar_t* story : {L"1", L"2", L"3"}) {
        sync_->SyncHistory(SignedIn(), true, L"ModifyHistory", L"prev", L"site1", story);
    }
    WaitUntilIdle();
    EXPECT_EQ(SentPaths().size(), 3u);
    EXPECT_EQ(Service().History(kUserId).size(), 3u);
    EXPECT_EQ(host_.Events().size(), 6u);
    EXPECT_TRUE(QueuedBooks().empty());
}

// What may not be sent, or what the service did not take, waits in the
// tables for the main program: once each, with the user it belongs to.
TEST_F(ReaderSyncTest, UnsentChangesLandInTheQueueTablesOnce) {
    struct Case {
        const char* name;
        bool signedIn;
        bool allowed;
        const char* variable;  // changed for the case, or null
        const char* value;
        std::vector<std::wstring> books;       // queued book kinds
        std::vector<std::wstring> categories;  // queued category kinds
        std::vector<std::wstring> events;
    };
    const Case cases[] = {
        {"signed out",
         false,
         true,
         nullptr,
         nullptr,
         {L"AddHistory", L"AddBookShelf"},
         {L"AddCategory"},
         {}},
        // The shelf has no gate of its own: it is sent.
        {"lists not merged",
         true,
         false,
         nullptr,
         nullptr,
         {L"AddHistory"},
         {L"AddCategory", L"DelCategory"},
         {L"queued", L"queued", L"queued"}},
        {"service down",
         true,
         true,
         "TOMEL_SERVICE_API_BASE",
         "https://127.0.0.1:1",
         {L"AddHistory", L"AddBookShelf"},
         {L"AddCategory", L"DelCategory"},
         {L"0", L"1"}},
        {"token refused",
         true,
         true,
         "TOMEL_TOKEN_SALT",
         "not-the-salt-123",
         {L"AddHistory", L"AddBookShelf"},
         {L"AddCategory", L"DelCategory"},
         {L"0", L"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.ExecSQL(L"delete from SyncBook; delete from SyncCategory;");
        host_.events.clear();
        std::unique_ptr<ScopedEnv> env;
        if (c.variable) env = std::make_unique<ScopedEnv>(c.variable, c.value);
        const MCUserRecord user = c.signedIn ? SignedIn() : MCUserRecord{};
        MakeAllChanges(user, c.allowed);
        WaitUntilIdle();
        const auto books = QueuedBooks();
        ASSERT_EQ(books.size(), c.books.size());
        for (std::size_t i = 0; i < books.size(); ++i) {
            EXPECT_EQ(books[i].SyncType, c.books[i]);
            EXPECT_EQ(books[i].UserID, user.UserID);
            EXPECT_EQ(books[i].Book.StoryName, i == 0 ? L"书1" : L"书2");
        }
        if (!books.empty()) {
            EXPECT_EQ(books[0].RecordID, L"prev-1");
        }
        const auto categories = QueuedCategories();
        ASSERT_EQ(categories.size(), c.categories.size());
        for (std::size_t i = 0; i < categories.size(); ++i) {
            EXPECT_EQ(categories[i].SyncType, c.categories[i]);
            EXPECT_EQ(categories[i].CategoryName, L"武侠");
            EXPECT_EQ(categories[i].UserID, user.UserID);
        }
        std::vector<std::wstring> events;
        for (const auto& e : host_.Events()) events.push_back(e.first);
        EXPECT_EQ(events, c.events);
    }
    db_.ExecSQL(L"delete from SyncBook; delete from SyncCategory;");
}

// The reply's "result" decides, without regard to case; anything but "ok"
// or a body that is not JSON keeps the change for later.
TEST_F(ReaderSyncTest, ReplyResultDecides) {
    struct Case {
        const char* body;
        bool kept;
    };
    const Case cases[] = {
        {R"({"result":"OK"})", false},
        {R"({"result":"Ok","data":[]})", false},
        {R"({"result":"fail"})", true},
        {"<html>busy</html>", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        db_.ExecSQL(L"delete from SyncBook;");
        host_.events.clear();
        Service().SetFixedReply("/pc/history/add", 200, c.body);
        sync_->SyncHistory(SignedIn(), true, L"AddHistory", L"prev-3", L"site1", L"3");
        WaitUntilIdle();
        EXPECT_EQ(QueuedBooks().size(), c.kept ? 1u : 0u);
        const auto events = host_.Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].first, c.kept ? L"1" : L"2");
        EXPECT_EQ(events[1].second, L"guid-3");
    }
    db_.ExecSQL(L"delete from SyncBook;");
}

// A book the reader knows nothing of is not sent; a failed settings upload
// leaves nothing behind.
TEST_F(ReaderSyncTest, NothingToSendOrKeep) {
    sync_->SyncShelf(SignedIn(), L"AddBookShelf", L"", L"site1", L"404");
    sync_->SyncHistory(SignedIn(), true, L"AddHistory", L"", L"", L"1");
    EXPECT_FALSE(sync_->IsSending());
    sync_->UploadSettings(MCUserRecord{});
    EXPECT_FALSE(sync_->IsSending());
    {
        ScopedEnv env("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1");
        sync_->UploadSettings(SignedIn());
        WaitUntilIdle();
    }
    EXPECT_TRUE(SentPaths().empty());
    EXPECT_TRUE(QueuedBooks().empty());
    EXPECT_TRUE(QueuedCategories().empty());
}

// Going away while a change is on its way: the request stops, no reply
// reaches a freed queue.
TEST_F(ReaderSyncTest, GoesAwayWhileSending) {
    for (int i = 0; i < 5; ++i) {
        sync_ = std::make_unique<MCReaderSync>(db_, host_, std::chrono::milliseconds(0));
        sync_->SyncHistory(SignedIn(), true, L"ModifyHistory", L"prev", L"site1", L"1");
        sync_.reset();
    }
}

// Closing while history changes wait for their answers: the service has
// stored the first, but the answers come late.
class ReaderSyncCloseTest : public ReaderSyncTest {
protected:
    void SetUp() override {
        ReaderSyncTest::SetUp();
        standin::StandinUser closing;
        // A user of its own per test: the service's history starts empty.
        closing.id = std::string("closing-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        closing.loginKey = "closing-key";
        closing.name = "读者丙";
        Service().AddUser(closing);
        user_.UserID = W(closing.id);
        user_.LoginKey = W(closing.loginKey);
        Service().HoldReplies("/pc/history/add", true);
    }
    void TearDown() override {
        Service().HoldReplies("/pc/history/add", false);
        if (release_.joinable()) release_.join();
        ReaderSyncTest::TearDown();
    }
    // Two history changes and a settings upload; returns once the service has
    // stored the first (its answer held back).
    void SendWhileHeld(std::chrono::milliseconds closeWait) {
        sync_ = std::make_unique<MCReaderSync>(db_, host_, closeWait);
        sync_->SyncHistory(user_, true, L"ModifyHistory", L"prev-1", L"site1", L"1");
        sync_->SyncHistory(user_, true, L"ModifyHistory", L"prev-2", L"site1", L"2");
        sync_->UploadSettings(user_);
        const std::string id = U(user_.UserID);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Service().History(id).empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(Service().History(id).size(), 1u);
    }
    MCUserRecord user_;
    std::thread release_;
};

// The answers never come in time: neither change is lost. Both wait in the
// queue tables for the main program, their rows are reported queued instead
// of staying "synchronising", and the main program is told once; the
// settings upload is dropped.
TEST_F(ReaderSyncCloseTest, UnansweredChangesAreKept) {
    SendWhileHeld(std::chrono::milliseconds(50));
    sync_.reset();
    const auto books = QueuedBooks();
    ASSERT_EQ(books.size(), 2u);
    const wchar_t* const previous[] = {L"prev-1", L"prev-2"};
    const wchar_t* const ids[] = {L"guid-1", L"guid-2"};
    for (std::size_t i = 0; i < books.size(); ++i) {
        EXPECT_EQ(books[i].SyncType, L"ModifyHistory");
        EXPECT_EQ(books[i].RecordID, previous[i]);
        EXPECT_EQ(books[i].Book.ID, ids[i]);
        EXPECT_EQ(books[i].UserID, user_.UserID);
    }
    EXPECT_TRUE(QueuedCategories().empty());
    EXPECT_EQ(host_.Events(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"0", L"guid-1"},
                                                                  {L"0", L"guid-2"},
                                                                  {L"1", L"guid-1"},
                                                                  {L"1", L"guid-2"},
                                                                  {L"queued", L""}}));
}

// The answers come while the reader goes away: every change is confirmed,
// nothing is left for the main program.
TEST_F(ReaderSyncCloseTest, AnswersDuringCloseConfirm) {
    SendWhileHeld(std::chrono::minutes(2));
    release_ = std::thread([] { Service().HoldReplies("/pc/history/add", false); });
    sync_.reset();
    EXPECT_TRUE(QueuedBooks().empty());
    EXPECT_EQ(Service().History(U(user_.UserID)).size(), 2u);
    EXPECT_EQ(host_.Events(),
              (std::vector<std::pair<std::wstring, std::wstring>>{
                  {L"0", L"guid-1"}, {L"0", L"guid-2"}, {L"2", L"guid-1"}, {L"2", L"guid-2"}}));
}

struct NullHost : IReaderSyncHost {
    void OnChangeQueued() override {}
    void OnHistoryState(HistorySyncKind, const std::wstring&) override {}
};

// Runs in a child process started by the test below: the reader moves the
// place of book 1 while signed in and allowed, then waits to be killed.
TEST(ReaderSyncKillChild, SendsThePlaceAndWaits) {
    const char* path = std::getenv("TOMEL_TEST_READER_KILL_DB");
    if (!path) GTEST_SKIP() << "runs only as the child of AKilledReaderLeavesItsPlaceQueued";
    MCBookDataBase db;
    db.Open(W(path));
    NullHost host;
    MCReaderSync sync(db, host);
    sync.SyncHistory(SignedIn(), true, L"ModifyHistory", L"guid-1", L"site1", L"1");
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

// The reader killed a moment after the moved place reached the database,
// while the service is slow: the change is still in the queue table for the
// main program, whether the service took it before the kill or not, and
// the service holds the place it had unless it took the new one.
TEST_F(ReaderSyncTest, AKilledReaderLeavesItsPlaceQueued) {
    const char* const kPath = "/pc/history/add";
    const auto servicePlace = [] {
        for (const auto& r : Service().History(kUserId)) {
            if (r["siteid"].asString() == "site1" && r["bookid"].asString() == "1") {
                return r["lastchaptertitle"].asString();
            }
        }
        return std::string();
    };
    for (const bool serviceTakesIt : {true, false}) {
        SCOPED_TRACE(serviceTakesIt ? "the service took it" : "the service never took it");
        MCBookRecord book = Book(L"1");
        book.ReadChapterName = L"第一章";
        ASSERT_TRUE(db_.SaveBook(book));
        sync_->SyncHistory(SignedIn(), true, L"ModifyHistory", L"guid-1", L"site1", L"1");
        WaitUntilIdle();
        ASSERT_EQ(servicePlace(), "第一章");
        ASSERT_TRUE(QueuedBooks().empty());

        book.ReadChapterName = L"第九章";
        ASSERT_TRUE(db_.SaveBook(book));
        // A slow service: the answer waits; one that never takes it answers
        // without storing.
        if (!serviceTakesIt) Service().SetFixedReply(kPath, 200, "{\"result\":\"ok\"}");
        Service().HoldReplies(kPath, true);
        ScopedEnv env("TOMEL_TEST_READER_KILL_DB", U(folder_.File("idata.dll")));
        platform::ChildProcess child;
        ASSERT_TRUE(
            tomel_test::StartChildTest("ReaderSyncKillChild.SendsThePlaceAndWaits", &child));
        const bool sent = tomel_test::WaitFor(
            [&] {
                return QueuedBooks().size() == 1 && (!serviceTakesIt || servicePlace() == "第九章");
            },
            30);
        EXPECT_EQ(tomel_test::KillChild(child), 128 + 9);
        Service().HoldReplies("", false);
        Service().SetFixedReply(kPath, 0, "");
        ASSERT_TRUE(sent);

        const auto rows = QueuedBooks();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].SyncType, L"ModifyHistory");
        EXPECT_EQ(rows[0].RecordID, L"guid-1");
        EXPECT_EQ(rows[0].UserID, W(kUserId));
        EXPECT_EQ(rows[0].Book.ReadChapterName, L"第九章");
        // Marked by a sender that is gone: the next merge sends it.
        EXPECT_FALSE(rows[0].Sender.empty());
        EXPECT_FALSE(db_.IsSyncSenderLive(rows[0].Sender));
        db_.RequeueRowsOfGoneSenders();
        EXPECT_EQ(QueuedBooks()[0].Sender, L"");
        EXPECT_EQ(servicePlace(), serviceTakesIt ? "第九章" : "第一章");
        db_.ExecSQL(L"delete from SyncBook;");
    }
}

}  // namespace
}  // namespace Korvane
