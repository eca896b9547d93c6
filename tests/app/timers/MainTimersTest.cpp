// The main window's timers on a shortened clock: each timer's action, seen
// through the window it runs in, the service it asks (a test server) and
// the actions the program would take (dialogs replaced by recorders). And
// the folder-size walk over real folders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/OffscreenDataFolder.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCMainSearch.h"
#include "app/search/MCSearchFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "app/timers/CacheSizeWalk.h"
#include "app/timers/MCMainTimers.h"
#include "base/Paths.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "database/Schema.h"
#include "platform/core/IniFile.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "support/TestPaths.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;

// Pumps until `done` holds or 20 s have passed.
bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
        testsupport::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    testsupport::PumpPending();
    return done();
}

// Moves the window system's virtual clock on by `ms` in steps of `step`,
// running what falls due on the way.
void RunClock(std::uint32_t ms, std::uint32_t step = 1000) {
    for (std::uint32_t passed = 0; passed < ms; passed += step) {
        p::offscreen::AdvanceTime(step);
        testsupport::PumpPending();
    }
}

void WriteBytes(const fs::path& file, std::size_t bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << std::string(bytes, 'x');
}

constexpr std::size_t kMb = 1024 * 1024;

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------
class CacheWalkTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_.Path() / "data"); }
    fs::path Folder(const std::wstring& key) { return dir_.Path() / "books" / fs::path(key); }
    std::wstring Books() { return dir_.W("books"); }
    testing::TestTempDir dir_;
};

TEST_F(CacheWalkTest, CountsOnlyTheFoldersTheCleanUpWouldDelete) {
    const std::wstring shelfKey = MakeBookKey(L"site", L"1");
    const std::wstring cacheKey = MakeBookKey(L"site", L"2");
    WriteBytes(Folder(shelfKey) / "a.html", 3 * kMb);                  // a book on the shelf
    WriteBytes(Folder(cacheKey) / "a.html", 2 * kMb);                  // cache
    WriteBytes(Folder(cacheKey) / "b.html", 1000);                     // cache
    WriteBytes(Folder(cacheKey) / "sub" / "c.html", kMb);              // inside a sub-folder: 0
    WriteBytes(dir_.Path() / "books" / "MyNotes" / "n.txt", 5 * kMb);  // not a book folder
    WriteBytes(dir_.Path() / "books" / "loose.txt", 5 * kMb);          // not a folder
    EXPECT_EQ(MeasureCacheBytes(Books(), {shelfKey}), 2 * kMb + 1000);
    // The shelf's keys are compared without case.
    std::wstring upper = shelfKey;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    EXPECT_EQ(MeasureCacheBytes(Books(), {upper}), 2 * kMb + 1000);
    EXPECT_EQ(MeasureCacheBytes(Books(), {}), 5 * kMb + 1000);
    EXPECT_EQ(MeasureCacheBytes(dir_.W("missing"), {}), 0u);
}

TEST(CacheLimitTest, TriggersOnlyPastTheLimitInWholeMegabytes) {
    struct Case {
        std::uint64_t bytes;
        int limit;
        bool over;
    } cases[] = {
        {500 * kMb, 500, false},      // exactly the limit
        {501 * kMb - 1, 500, false},  // rounds down to 500
        {501 * kMb, 500, true},       // one megabyte more
        {0, 0, false},
        {kMb, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CacheOverLimit(c.bytes, c.limit), c.over) << c.bytes << " " << c.limit;
    }
}

TEST_F(CacheWalkTest, TheWalkReadsTheShelfAndTheSettings) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(dir_.W("idata.dll"));
    db.EnsureTables();
    MCSettings::SetDownloadDir(Books());
    MCSettings::SetClearCacheSize(1);
    // Only the shelf's own folders: never due.
    MCBookRecord book;
    book.ID = L"a";
    book.SiteID = L"site";
    book.StoryID = L"1";
    book.InShelf = true;
    ASSERT_TRUE(db.SaveBook(book));
    WriteBytes(Folder(MakeBookKey(L"site", L"1")) / "a.html", 3 * kMb);
    EXPECT_FALSE(CacheReminderDue());
    WriteBytes(Folder(MakeBookKey(L"site", L"2")) / "a.html", 2 * kMb);
    EXPECT_TRUE(CacheReminderDue());
}

// ---------------------------------------------------------------------------
// The timers in a window
// ---------------------------------------------------------------------------
// Stands for the feature that owns the shelf checker: counts its step.
class ShelfCheckProbe : public MCMainFeature {
public:
    explicit ShelfCheckProbe(int* runs) : runs_(runs) {}
    void Attach(MCFeatureHost& host) override {
        host.OnStep(MCMainStep::ShelfCheck, [this] { ++*runs_; });
    }

private:
    int* runs_;
};

class MainTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartOffscreenWithDatabase(dir_));
        server_.Http().Get(".*", [this](const httplib::Request& request, httplib::Response& reply) {
            if (request.path.find("/pc/pop/index") != std::string::npos) {
                reply.set_content("http://127.0.0.1/notice.html", "text/html");
            } else {
                reply.status = 404;
            }
        });
        server_.Start();
        service_ =
            std::make_unique<tomel_test::ScopedEnv>("TOMEL_SERVICE_API_BASE", server_.Base());
        actions_.trimMemory = [this] { ++trims_; };
        actions_.showUpdate = [this](const MCUpdateInfo& info, HWindow) {
            shownVersion_ = info.Version;
            return acceptUpdate_;
        };
        actions_.openDownload = [this](const MCUpdateInfo& info) {
            openedAddress_ = info.downsite;
            return true;
        };
        actions_.cacheReminder = [this](HWindow) { ++reminders_; };
        actions_.convertDatabase = [] {};
        actions_.cacheWalk = [this] { return cacheDue_.load(); };
    }
    void TearDown() override {
        if (window_ && p::IsWindow(handle_)) CloseWindow();
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
        service_.reset();
    }

    // The window with the timers at their own periods.
    void Start(const std::function<void(MCFeatureHost&)>& more = {}) {
        window_ = new ZRTomelWnd();
        window_->Features().Add<ShelfCheckProbe>(&shelfSteps_);
        timers_ = &window_->Features().Add<MCMainTimers>(actions_);
        if (more) more(window_->Features());
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        testsupport::PumpPending();
    }
    // Destroys the window; its quit message is dropped, so that the next
    // window's messages are pumped.
    void CloseWindow() {
        // Through the window's close steps, as the program closes it.
        MCSettings::SetMinimizeToTray(false);
        p::SendMessage(handle_, p::WM_CLOSE, 0, 0);
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        p::Msg msg;
        while (p::PeekMessage(&msg, true)) {
            if (msg.message != p::WM_QUIT) p::DispatchMessage(msg);
        }
        window_ = nullptr;
    }
    std::size_t NoticeRequests() {
        std::size_t count = 0;
        for (const auto& request : server_.Requests()) {
            if (request.target.find("/pc/pop/index") != std::string::npos) ++count;
        }
        return count;
    }

    testing::TestTempDir dir_;
    tomel_test::TestServer server_;
    std::unique_ptr<tomel_test::ScopedEnv> service_;
    MCMainTimerActions actions_;
    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCMainTimers* timers_ = nullptr;
    int shelfSteps_ = 0;
    std::atomic<int> trims_{0};
    std::atomic<bool> cacheDue_{false};
    int reminders_ = 0;
    bool acceptUpdate_ = false;
    std::wstring shownVersion_;
    std::wstring openedAddress_;
};

TEST_F(MainTimersTest, EachTimerActsOnItsPeriodOfTheVirtualClock) {
    Start();
    // At start: the notice page with "start=true"; no timer has run yet.
    ASSERT_TRUE(PumpUntil([&] { return NoticeRequests() == 1; }));
    EXPECT_EQ(trims_, 0);
    EXPECT_EQ(timers_->ShelfChecks(), 0);
    // 1005 after a second, 1003, 1010 and 1011 after five.
    RunClock(1000);
    EXPECT_EQ(timers_->ShelfChecks(), 1);
    EXPECT_EQ(timers_->UpdateChecks(), 0);
    RunClock(4000);
    EXPECT_EQ(timers_->UpdateChecks(), 1);
    EXPECT_EQ(trims_, 1);
    EXPECT_TRUE(timers_->CacheWalkStarted());
    // A minute in: 1010 twelve times and 1002 once; the once-timers stay done.
    RunClock(55000);
    EXPECT_EQ(trims_, 13);
    EXPECT_EQ(timers_->UpdateChecks(), 1);
    EXPECT_EQ(timers_->ShelfChecks(), 1);
    // Five minutes: the notice page again, without "start=true".
    RunClock(240000, 5000);
    ASSERT_TRUE(PumpUntil([&] { return NoticeRequests() == 2; }));
    const auto requests = server_.Requests();
    std::vector<std::string> notices;
    for (const auto& request : requests) {
        if (request.target.find("/pc/pop/index") != std::string::npos) {
            notices.push_back(request.target);
        }
    }
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("start=true"), std::string::npos) << notices[0];
    EXPECT_EQ(notices[1].find("start=true"), std::string::npos) << notices[1];
    // The reply's text is the advert's.
    EXPECT_TRUE(
        PumpUntil([&] { return timers_->AdvertText() == L"http://127.0.0.1/notice.html"; }));
    // Half an hour after the first: the shelf check again.
    RunClock(1800000 - 300000, 5000);
    EXPECT_EQ(timers_->ShelfChecks(), 1);
    RunClock(1000);
    EXPECT_EQ(timers_->ShelfChecks(), 2);
    EXPECT_EQ(shelfSteps_, 2);
    EXPECT_EQ(timers_->UpdateChecks(), 1);
    EXPECT_EQ(reminders_, 0);  // the walk found nothing due
}

TEST_F(MainTimersTest, TheUpdateCheckIsFullWhenAskedForOrAWeekHasPassed) {
    struct Case {
        bool runUpdate;
        std::int64_t daysAgo;
        bool full;
    } cases[] = {{true, 0, true}, {false, 8, true}, {false, 1, false}};
    for (const Case& c : cases) {
        MCSettings::SetRunUpdate(c.runUpdate);
        MCSettings::SetLastCheckUpdateDate(
            static_cast<int>(std::time(nullptr) - c.daysAgo * 86400));
        Start();
        RunClock(5000);
        ASSERT_EQ(timers_->UpdateChecks(), 1);
        EXPECT_EQ(timers_->LastCheckWasFull(), c.full) << c.runUpdate << " " << c.daysAgo;
        CloseWindow();
    }
}

TEST_F(MainTimersTest, AFoundUpdateIsOfferedAndADownloadClosesTheWindowOnlyWhenTaken) {
    MCUpdateInfo info;
    info.Version = L"9.1";
    info.fromSite = 1;
    info.downsite = L"https://example.org/tomel-9.1.tar.gz";
    MCSettings::SetMinimizeToTray(false);

    // Declined: nothing opens, the window stays.
    Start();
    acceptUpdate_ = false;
    timers_->OnUpdate(kUpdateDownload, L"", info);
    testsupport::PumpPending();
    EXPECT_TRUE(shownVersion_.empty());  // 1001 waits its 10 ms
    RunClock(10, 10);
    EXPECT_EQ(shownVersion_, L"9.1");
    EXPECT_TRUE(openedAddress_.empty());
    testsupport::PumpPending();
    EXPECT_TRUE(p::IsWindow(handle_));

    // Taken: the browser gets the address and the program closes.
    acceptUpdate_ = true;
    shownVersion_.clear();
    timers_->OnUpdate(kUpdateDownload, L"", info);
    testsupport::PumpPending();
    RunClock(10, 10);
    ASSERT_TRUE(PumpUntil([&] { return !p::IsWindow(handle_); }));
    EXPECT_EQ(shownVersion_, L"9.1");
    EXPECT_EQ(openedAddress_, info.downsite);
    window_ = nullptr;
}

TEST_F(MainTimersTest, WithAutomaticDownloadTheUpdatePageOpensWithoutADialog) {
    MCUpdateInfo info;
    info.Version = L"9.2";
    info.fromSite = 0;
    info.downsite = L"https://example.org/";
    platform::IniWriteString(GetSettingsIniPath(), L"General", L"CheckUpdateAutoDown", L"1");
    Start();
    timers_->OnUpdate(kUpdateOffered, L"", info);
    testsupport::PumpPending();
    RunClock(10, 10);
    EXPECT_EQ(openedAddress_, L"https://example.org/");
    EXPECT_TRUE(shownVersion_.empty());
    // Not a download that must be taken: the program goes on.
    testsupport::PumpPending();
    EXPECT_TRUE(p::IsWindow(handle_));
}

// Replaced site rules, reported on the checker's request thread, reach the
// searchers on the UI thread; once the timers have closed, no longer.
TEST_F(MainTimersTest, ReplacedSiteRulesReloadTheSearchersOnTheUiThreadWhileTheTimersRun) {
    MCMainSearch* search = nullptr;
    Start([&](MCFeatureHost& host) {
        search = host.Add<MCSearchFeature>(host.Add<MCSyncFeature>()).Search();
    });
    ASSERT_NE(search, nullptr);
    MCBookDataBase& database = MCBookDataBase::Instance();
    database.ExecSQL(schema::CreateSiteTableText(L"Site"));
    database.ExecSQL(L"DELETE FROM Site");
    database.ExecSQL(L"INSERT INTO Site (SiteID, SiteName) VALUES ('a', '甲站'), ('b', '乙站')");
    ASSERT_NE(search->GetSearchManager(), nullptr);
    const std::size_t before = search->GetSearchManager()->SiteCount();
    std::thread request([this] { timers_->OnUpdate(kUpdateSiteDatabase, L"", MCUpdateInfo()); });
    request.join();
    EXPECT_EQ(search->GetSearchManager()->SiteCount(), before);  // never inside the call
    testsupport::PumpPending();
    EXPECT_EQ(search->GetSearchManager()->SiteCount(), 2u);

    database.ExecSQL(L"INSERT INTO Site (SiteID, SiteName) VALUES ('c', '丙站')");
    std::thread late([this] { timers_->OnUpdate(kUpdateSiteDatabase, L"", MCUpdateInfo()); });
    late.join();
    window_->Features().Run(MCMainStep::Closing);
    testsupport::PumpPending();
    EXPECT_EQ(search->GetSearchManager()->SiteCount(), 2u);
}

TEST_F(MainTimersTest, TheWalkRunsOnlyWithTheReminderOnAndAsksOnceWhenDue) {
    cacheDue_ = true;
    MCSettings::SetClearCacheTip(false);
    Start();
    RunClock(10000);
    EXPECT_FALSE(timers_->CacheWalkStarted());
    EXPECT_EQ(reminders_, 0);
    CloseWindow();

    MCSettings::SetClearCacheTip(true);
    Start();
    RunClock(5000);
    ASSERT_TRUE(PumpUntil([&] { return reminders_ == 1; }));
    RunClock(120000, 5000);
    testsupport::PumpPending();
    EXPECT_EQ(reminders_, 1);
}

TEST_F(MainTimersTest, TheShelfCheckTimerRunsTheCheckStepOfTheCheckersOwner) {
    Start();
    // Once at a second, then every half hour.
    RunClock(999, 999);
    EXPECT_EQ(shelfSteps_, 0);
    RunClock(1, 1);
    EXPECT_EQ(shelfSteps_, 1);
    RunClock(1800000 - 1000);
    EXPECT_EQ(shelfSteps_, 1);
    RunClock(1000);
    EXPECT_EQ(shelfSteps_, 2);
    EXPECT_EQ(timers_->ShelfChecks(), 2);
    // Closed: no check runs any more.
    CloseWindow();
    EXPECT_EQ(shelfSteps_, 2);
}

}  // namespace
}  // namespace Korvane
