#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ServiceWorld.h"
#include "app/MCMessages.h"
#include "app/history/MCHistoryActions.h"
#include "app/sync/MCAccountSync.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "service/MCServiceReply.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

using tomel_test::ScopedEnv;
using tomel_test::U;
using tomel_test::W;

struct Host : ISyncQueueHost, IAccountSyncHost {
    void OnHistoryRecordSync(HistoryReport, const std::wstring&) override {}
    void RestartAccountChain() override { ++restarts; }
    void PostToMainWindow(std::uint32_t message) override {
        std::lock_guard<std::mutex> guard(mutex);
        main.push_back(message);
    }
    void PostToReader(std::uint32_t message, std::uintptr_t lParam) override {
        std::lock_guard<std::mutex> guard(mutex);
        reader.emplace_back(message, lParam);
    }
    std::vector<std::uint32_t> Main() {
        std::lock_guard<std::mutex> guard(mutex);
        return main;
    }
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> Reader() {
        std::lock_guard<std::mutex> guard(mutex);
        return reader;
    }
    std::mutex mutex;
    std::vector<std::uint32_t> main;
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> reader;
    std::atomic<int> restarts{0};
};

MCBookRecord Book(const std::wstring& storyId, bool inShelf = true) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = L"site1";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.StoryState = 0;
    book.InHistory = true;
    book.InShelf = inShelf;
    book.ReadTime = 1700000000;
    book.ReadChapterName = L"第三章";
    book.StoryCategory = L"玄幻";
    return book;
}

// The parts of the main window's service feature, on a fresh database, for
// one user of the stand-in service.
class AccountSyncTest : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        static int serial = 0;
        userId_ = "chain-user-" + std::to_string(++serial);
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, W(folder_.Path().string()));
        queue_ = std::make_unique<MCSyncQueue>(*user_, flags_, db_, host_);
        chain_ = std::make_unique<MCAccountSync>(*user_, flags_, *queue_, db_, host_);
    }
    void TearDown() override {
        chain_.reset();
        queue_->StoreUnsent();
        queue_.reset();
    }

    // The service side of the account, through its own API.
    void PutOnService(const MCBookRecord& book) {
        ASSERT_TRUE(Fetch(AddHistoryUrl(W(userId_), book)).ok);
    }
    void PutCategoryOnService(const MCCategoryRecord& category) {
        ASSERT_TRUE(Fetch(AddCategoryUrl(W(userId_), category)).ok);
    }
    void SignIn(const std::string& id) { user_->SetUser(L"读者", L"key", W(id), 0, 0, 0); }
    void RunChain() {
        chain_->Start();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((chain_->IsRunning() || queue_->IsSending()) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(chain_->IsRunning());
        ASSERT_FALSE(queue_->IsSending());
    }
    std::vector<std::string> HistoryOnService(const std::string& user) {
        std::vector<std::string> ids;
        for (const auto& r : Service().History(user)) ids.push_back(r["bookid"].asString());
        return ids;
    }
    std::vector<std::wstring> LocalHistory() {
        std::vector<MCHistoryBookRecord> books;
        db_.GetHistoryBooks(books);
        std::vector<std::wstring> ids;
        for (const auto& b : books) ids.push_back(b.StoryID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::wstring> LocalShelf() {
        std::vector<MCShelfBookRecord> books;
        db_.GetShelfBooks(books);
        std::vector<std::wstring> ids;
        for (const auto& b : books) ids.push_back(b.StoryID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::wstring> LocalCategories() {
        std::vector<MCCategoryRecord> categories;
        db_.GetCategories(categories);
        std::vector<std::wstring> names;
        for (const auto& c : categories) names.push_back(c.CategoryName);
        std::sort(names.begin(), names.end());
        return names;
    }
    int QueuedRows() {
        std::vector<MCSyncBookRecord> books;
        std::vector<MCSyncCategoryRecord> categories;
        db_.GetSyncBooks(books);
        db_.GetSyncCategories(categories);
        return static_cast<int>(books.size() + categories.size());
    }

    std::string userId_;
    test::TempFolder folder_;
    MCBookDataBase db_;
    MCSyncFlags flags_;
    Host host_;
    std::unique_ptr<MCUser> user_;
    std::unique_ptr<MCSyncQueue> queue_;
    std::unique_ptr<MCAccountSync> chain_;
};

// A login on an empty database downloads settings, categories, shelf and
// history in one chain, and tells the windows.
TEST_F(AccountSyncTest, LoginFillsAnEmptyDatabase) {
    MCReadingSettings settings{L"护眼", L"宋体", L"22", L"7", L"3"};
    ASSERT_TRUE(Fetch(SaveSettingUrl(W(userId_), settings)).ok);
    PutCategoryOnService({L"cat-1", L"玄幻", 0});
    PutCategoryOnService({L"cat-2", L"都市", 1});
    PutOnService(Book(L"1"));
    PutOnService(Book(L"2", false));
    Service().ClearRequests();

    SignIn(userId_);
    RunChain();

    std::vector<std::string> paths;
    for (const auto& r : Service().Requests()) paths.push_back(r.path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/pc/profileSetting/getSetting", "/pc/PcInf/GetCategory",
                                        "/pc/PcInf/GetBookself", "/pc/history/get"}));
    EXPECT_EQ(db_.GetColorType(), L"护眼");
    EXPECT_EQ(db_.GetFontName(), L"宋体");
    EXPECT_EQ(db_.GetFontSize(), L"22");
    EXPECT_EQ(db_.GetScrollPageWaitTime(), L"7");
    EXPECT_EQ(db_.GetSpeed(), L"3");
    EXPECT_EQ(LocalCategories(), (std::vector<std::wstring>{L"玄幻", L"都市"}));
    EXPECT_EQ(LocalHistory(), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(LocalShelf(), (std::vector<std::wstring>{L"1"}));
    MCBookRecord stored;
    ASSERT_TRUE(db_.GetBook(L"site1", L"1", stored));
    EXPECT_EQ(stored.ID, L"guid-1");
    EXPECT_EQ(stored.ReadChapterName, L"第三章");
    EXPECT_EQ(stored.StoryState, 0);
    EXPECT_EQ(flags_.Bits(), 7u);
    EXPECT_EQ(host_.Main(), (std::vector<std::uint32_t>{kMsgRebuildCategories, kMsgReloadShelf,
                                                        kMsgHideNotice, kMsgShowHistoryPage}));
    const auto reader = host_.Reader();
    ASSERT_EQ(reader.size(), 2u);
    EXPECT_EQ(reader[0].first, kMsgReadingSettingsChanged);
    EXPECT_EQ(reader[1], std::make_pair(kMsgSyncFlags, std::uintptr_t{7}));

    // Everything merged: the next chain only reads the settings.
    Service().ClearRequests();
    RunChain();
    ASSERT_EQ(Service().Requests().size(), 1u);
    EXPECT_EQ(host_.Reader().back(), std::make_pair(kMsgSyncFlags, std::uintptr_t{7}));
}

// Changes made while the service could not be reached wait in the queue and
// reach it once, in order, at the next chain; a second user on the same data
// folder neither applies nor sends them.
TEST_F(AccountSyncTest, QueuedChangesReachTheirOwnUserOnly) {
    const std::string other = userId_ + "-b";
    SignIn(userId_);
    {
        ScopedEnv away("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1");
        RunChain();  // nothing merged: changes are queued
        EXPECT_EQ(flags_.Bits(), 0u);
        for (const wchar_t* id : {L"7", L"8", L"9"}) {
            db_.SaveBook(Book(id));
            EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncAddHistory, Book(id)));
        }
        queue_->SyncCategory(L"", kSyncAddCategory, {L"cat-q", L"仙侠", 2});
    }
    EXPECT_EQ(QueuedRows(), 4);

    // User B signs in on the same folder after a logout.
    chain_->Logout();
    EXPECT_TRUE(LocalHistory().empty());
    SignIn(other);
    Service().ClearRequests();
    RunChain();
    EXPECT_EQ(QueuedRows(), 4);
    EXPECT_TRUE(HistoryOnService(other).empty());
    EXPECT_TRUE(Service().Categories(other).empty());
    EXPECT_TRUE(LocalHistory().empty());
    EXPECT_TRUE(LocalCategories().empty());

    // The first user again, with the service back.
    chain_->Logout();
    SignIn(userId_);
    Service().ClearRequests();
    RunChain();
    EXPECT_EQ(QueuedRows(), 0);
    EXPECT_EQ(HistoryOnService(userId_), (std::vector<std::string>{"7", "8", "9"}));
    ASSERT_EQ(Service().Categories(userId_).size(), 1u);
    EXPECT_EQ(Service().Categories(userId_)[0]["data"]["Name"].asString(), "仙侠");
    EXPECT_EQ(LocalHistory(), (std::vector<std::wstring>{L"7", L"8", L"9"}));
    EXPECT_EQ(LocalCategories(), (std::vector<std::wstring>{L"仙侠"}));
    int adds = 0;
    for (const auto& r : Service().Requests()) adds += r.path == "/pc/history/add";
    EXPECT_EQ(adds, 3);  // each sent once
}

// An account whose category list on the service is empty has had its
// categories merged: its first category is sent at once. Were it queued, the
// chain's replay would queue it again and restart the chain, and the
// category would never reach the service.
TEST_F(AccountSyncTest, AnAccountWithoutCategoriesGetsItsFirstCategoryAtOnce) {
    SignIn(userId_);
    RunChain();
    EXPECT_TRUE(flags_.CategoriesSynced());
    const int restarts = host_.restarts;
    queue_->SyncCategory(L"", kSyncAddCategory, {L"cat-first", L"科幻", 0});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (queue_->IsSending() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(QueuedRows(), 0);
    EXPECT_EQ(host_.restarts, restarts);
    ASSERT_EQ(Service().Categories(userId_).size(), 1u);
    EXPECT_EQ(Service().Categories(userId_)[0]["data"]["Name"].asString(), "科幻");
}

// A wrong salt fails every signed request cleanly: nothing merged, nothing
// lost locally, and the queued change still waits.
TEST_F(AccountSyncTest, WrongSaltLosesNothing) {
    PutOnService(Book(L"1"));
    db_.SaveBook(Book(L"5"));
    db_.AddSyncBook(L"", L"", L"AddHistory", Book(L"5"));
    ScopedEnv salt("TOMEL_TOKEN_SALT", "wrong-salt-0000");
    SignIn(userId_);
    RunChain();
    EXPECT_EQ(flags_.Bits(), 0u);
    EXPECT_EQ(LocalHistory(), (std::vector<std::wstring>{L"5"}));
    EXPECT_EQ(QueuedRows(), 1);
    EXPECT_EQ(host_.Main().back(), kMsgShowHistoryPage);
}

// A name with "&" travels whole (every value in an address is encoded), so
// the service's category is kept as it is; local categories the service
// lacks go.
TEST_F(AccountSyncTest, CategoryNamesTravelWholeAndLocalOnesTheServiceLacksGo) {
    PutCategoryOnService({L"cat-r", L"旧&新", 0});
    db_.SaveCategory({L"local", L"本地", 5});
    SignIn(userId_);
    RunChain();
    EXPECT_EQ(LocalCategories(), (std::vector<std::wstring>{L"旧&新"}));
    const Json::Value categories = Service().Categories(userId_);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]["data"]["Name"].asString(), "旧&新");
    EXPECT_EQ(categories[0]["data"]["Guid"].asString(), "cat-r");
}

// Records of the old form are sent back in the current form, and shelf
// books missing from such a history join it.
TEST_F(AccountSyncTest, OldFormHistoryIsUpgraded) {
    Json::Value old;
    old["siteid"] = "site1";
    old["bookid"] = "40";
    old["book_name"] = "旧书";
    old["author"] = "某";
    old["from_site"] = "书海阁";
    old["guid"] = "g-40";
    old["book_status"] = "2";
    Service().PutHistoryRecord(userId_, old);
    MCBookRecord shelfOnly = Book(L"41");
    ASSERT_TRUE(Fetch(AddBookselfUrl(W(userId_), shelfOnly)).ok);
    SignIn(userId_);
    RunChain();
    EXPECT_EQ(LocalHistory(), (std::vector<std::wstring>{L"40"}));
    EXPECT_EQ(LocalShelf(), (std::vector<std::wstring>{L"41"}));
    MCBookRecord book;
    ASSERT_TRUE(db_.GetBook(L"site1", L"40", book));
    EXPECT_EQ(book.StoryState, 0);
    int current = 0;
    for (const auto& r : Service().History(userId_)) current += r.isMember("InShelf");
    EXPECT_EQ(current, 2);
}

// The merge and changes that did not reach the service: a change left by a
// killed program (its sender gone) is applied and sent, and leaves the table
// once answered; a change on its way in a live program (the reader) is
// applied locally but left to that program to send. The service's copy
// overwrites neither.
TEST_F(AccountSyncTest, TheMergeKeepsChangesLeftByAKillOrStillOnTheirWay) {
    SignIn(userId_);
    const std::wstring user = W(userId_);
    MCBookRecord killed = Book(L"1"), onItsWay = Book(L"2");
    for (MCBookRecord* book : {&killed, &onItsWay}) {
        book->ReadChapterName = L"第一章";
        PutOnService(*book);
    }
    killed.ReadChapterName = L"第九章";
    onItsWay.ReadChapterName = L"第八章";
    db_.SaveBook(killed);
    db_.SaveBook(onItsWay);
    {
        MCBookDataBase gone;
        gone.Open(folder_.File("idata.dll"));
        ASSERT_TRUE(gone.AddSyncBook(user, killed.ID, L"ModifyHistory", killed, gone.SyncSender()));
    }
    MCBookDataBase reader;
    reader.Open(folder_.File("idata.dll"));
    const std::wstring readerSender = reader.SyncSender();
    ASSERT_TRUE(reader.AddSyncBook(user, onItsWay.ID, L"ModifyHistory", onItsWay, readerSender));
    ASSERT_TRUE(reader.AddSyncCategory(user, L"cat-w", L"AddCategory", L"武侠", 1, readerSender));
    db_.SaveCategoryName(L"cat-w", L"武侠");

    RunChain();

    const auto place = [&](const MCBookRecord& book) {
        MCBookRecord local;
        db_.GetBook(book.SiteID, book.StoryID, local);
        std::string onService;
        for (const auto& r : Service().History(userId_)) {
            if (r["bookid"].asString() == U(book.StoryID)) {
                onService = r["lastchaptertitle"].asString();
            }
        }
        return U(local.ReadChapterName) + "/" + onService;
    };
    EXPECT_EQ(place(killed), "第九章/第九章");
    EXPECT_EQ(place(onItsWay), "第八章/第一章");
    EXPECT_EQ(LocalCategories(), std::vector<std::wstring>{L"武侠"});
    std::vector<MCSyncBookRecord> books;
    std::vector<MCSyncCategoryRecord> categories;
    db_.GetSyncBooks(books);
    db_.GetSyncCategories(categories);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].Book.StoryID, L"2");
    EXPECT_EQ(books[0].Sender, readerSender);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].Sender, readerSender);
}

// "清除" before the service's history was merged, with nothing on the local
// shelf: the queued clear becomes a change for each merged book. The book
// only in the history leaves it on the service too; the book on the
// service's shelf stays there and on the local shelf, out of the history.
// Nothing comes back at the next start.
TEST_F(AccountSyncTest, AHistoryClearQueuedBeforeTheMergeKeepsTheServicesShelf) {
    PutOnService(Book(L"1", false));
    PutOnService(Book(L"2", true));
    SignIn(userId_);
    MCHistoryActions actions(*user_, *queue_, flags_, db_);
    ASSERT_TRUE(actions.ClearHistory([] { return true; }));
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_EQ(queued[0].SyncType, L"ClrHistory");
    Service().ClearRequests();

    RunChain();
    for (const auto& r : Service().Requests()) EXPECT_NE(r.path, "/pc/history/truncate");
    EXPECT_EQ(QueuedRows(), 0);
    EXPECT_TRUE(LocalHistory().empty());
    EXPECT_EQ(LocalShelf(), std::vector<std::wstring>{L"2"});
    const Json::Value onService = Service().History(userId_);
    ASSERT_EQ(onService.size(), 1u);
    EXPECT_EQ(onService[0]["bookid"].asString(), "2");
    EXPECT_FALSE(onService[0]["InHistory"].asBool());
    EXPECT_TRUE(onService[0]["InShelf"].asBool());

    // The next start downloads the account again.
    flags_.Clear();
    RunChain();
    EXPECT_TRUE(LocalHistory().empty());
    EXPECT_EQ(LocalShelf(), std::vector<std::wstring>{L"2"});
}

TEST_F(AccountSyncTest, LogoutClearsTheAccountLocally) {
    PutCategoryOnService({L"cat-1", L"玄幻", 0});
    PutOnService(Book(L"1"));
    SignIn(userId_);
    RunChain();
    ASSERT_EQ(LocalShelf().size(), 1u);
    chain_->Logout();
    EXPECT_FALSE(user_->IsLogin());
    EXPECT_EQ(flags_.Bits(), 0u);
    EXPECT_TRUE(LocalCategories().empty());
    EXPECT_TRUE(LocalHistory().empty());
    EXPECT_TRUE(LocalShelf().empty());
    MCBookRecord book;
    EXPECT_TRUE(db_.GetBook(L"site1", L"1", book));  // the row and its chapters stay
    // The next change is queued and asks for the chain again.
    SignIn(userId_);
    const int before = host_.restarts;
    EXPECT_TRUE(queue_->SyncBook(L"", L"", kSyncModifyHistory, Book(L"1")));
    EXPECT_EQ(host_.restarts, before + 1);
    EXPECT_EQ(QueuedRows(), 1);
}

// One history record that cannot be read as it stands, between two that
// can: the two are merged, half a surrogate pair reads as U+FFFD, and a record
// that holds more than the reply's depth is left out. (Records that are no
// objects were always left out.)
struct HistoryCase {
    const char* what;
    std::string records;
    std::vector<std::wstring> kept;
    const wchar_t* name;  // of book 3, when it is kept
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << c.what;
}

std::string HistoryRecord(const std::string& id, const std::string& name,
                          const std::string& more = "") {
    return R"({"siteid":"site1","bookid":")" + id + R"(","book_name":")" + name +
           R"(","guid":"g-)" + id + R"(","InShelf":false,"InHistory":true)" + more + "}";
}

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The records are two levels below the reply.
const HistoryCase kHistoryCases[] = {
    {"HalfAPair", HistoryRecord("3", "\\ud800断"), {L"1", L"2", L"3"}, L"\uFFFD断"},
    {"HighHalfBeforeAnotherEscape",
     HistoryRecord("3", "\\ud800\\u0041"),
     {L"1", L"2", L"3"},
     L"\uFFFDA"},
    {"PastTheReplysDepth",
     HistoryRecord("3", "深", ",\"x\":" + Nested(kMaxReplyDepth - 2)),
     {L"1", L"2"},
     nullptr},
    {"Nested1001Deep", HistoryRecord("3", "深", ",\"x\":" + Nested(1001)), {L"1", L"2"}, nullptr},
};

class HistoryReplyTest : public AccountSyncTest, public ::testing::WithParamInterface<HistoryCase> {
protected:
    void TearDown() override {
        Service().SetFixedReply("/pc/history/get", 0, "");
        AccountSyncTest::TearDown();
    }
};

TEST_P(HistoryReplyTest, TheHistoryKeepsEveryRecordItCanRead) {
    const HistoryCase& c = GetParam();
    Service().SetFixedReply("/pc/history/get", 200,
                            R"({"result":"ok","data":[)" + HistoryRecord("1", "剑来") + "," +
                                c.records + "," + HistoryRecord("2", "雪中悍刀行") + "]}");
    SignIn(userId_);
    RunChain();
    EXPECT_EQ(LocalHistory(), c.kept);
    MCBookRecord book;
    ASSERT_TRUE(db_.GetBook(L"site1", L"2", book));
    EXPECT_EQ(book.StoryName, L"雪中悍刀行");
    if (c.name) {
        ASSERT_TRUE(db_.GetBook(L"site1", L"3", book));
        EXPECT_EQ(book.StoryName, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, HistoryReplyTest, ::testing::ValuesIn(kHistoryCases),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
}  // namespace Korvane
