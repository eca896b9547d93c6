// Closing the program's main window, all features attached, while requests
// run: a search on both fixture sites (answered slowly), a shelf book's
// download, the signed-in user's account requests and the notice page on a
// service that does not answer, and the shelf update check. The window goes at once; no request
// calls into what the close deleted (ASan/LSan see that in the sanitized
// build); the database keeps the shelf and the queued sync operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SiteTestWorld.h"
#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "base/ZRSingleton.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/Window.h"
#include "service/MCUser.h"
#include "shared/MCStrings.h"
#include "support/HoldingService.h"
#include "support/ScopedEnv.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::World;
using Clock = std::chrono::steady_clock;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (msg.message == p::WM_QUIT) continue;
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int seconds = 30) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (!done() && Clock::now() < until) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

MCBookRecord ShelfBook(const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = L"site1";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.InShelf = true;
    book.InHistory = true;
    return book;
}

TEST(MainWindowCloseTest, ClosingWhileRequestsRunEndsThemAndLosesNothing) {
    World().Reset();
    World().sites.SetDelayMs(3000);
    // A service that holds every request until the test lets it go: a close
    // that waited for its requests would not end.
    tomel_test::HoldingService service(false);
    tomel_test::ScopedEnv api("TOMEL_SERVICE_API_BASE", service.Base());

    MCBookDataBase& db = MCBookDataBase::Instance();
    ASSERT_TRUE(db.SaveBook(ShelfBook(L"a1")));
    ASSERT_TRUE(db.SaveBook(ShelfBook(L"a2")));
    ASSERT_TRUE(db.SaveUser(L"reader", L"key-1", L"1001", 0, 0, 0));
    ASSERT_TRUE(db.AddSyncBook(L"1001", L"guid-old", L"AddBookShelf", ShelfBook(L"a2")));
    // A shelf book of a fixture site: its download runs (slowly) at the close.
    MCBookRecord downloading = ShelfBook(L"2001");
    downloading.ID = L"guid-fx";
    downloading.SiteID = L"fxutf";
    ASSERT_TRUE(db.SaveBook(downloading));
    MCSettings::SetMinimizeToTray(false);
    MCSettings::SetExitDownloadTip(false);  // no question: the close goes on

    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    auto* window = new ZRTomelWnd();
    AttachMainFeatures(window->Features());
    window->SetEndsProgramRequests(true);
    ASSERT_NE(window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40, 30,
                             1024, 680),
              nullptr);
    const HWindow handle = window->GetHWND();
    window->ShowWindow(true, true);
    Pump();
    MCMainSearch* search = window->Features().Find<MCSearchFeature>()->Search();
    search->StartSearch(L"凡人", false);
    ASSERT_TRUE(search->IsSearchRunning());
    // Both servers are answering something when the window closes.
    ASSERT_TRUE(PumpUntil([&] { return World().sites.CountRequests("/") > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return service.arrived > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return window->Features().Ask(MCMainQuestion::DownloadRunning); }));

    p::PostMessage(handle, p::WM_CLOSE, 0, 0);
    const bool closed = PumpUntil([&] { return !p::IsWindow(handle); });
    service.released = true;
    ASSERT_TRUE(closed);
    Pump();

    std::vector<MCShelfBookRecord> shelf;
    ASSERT_TRUE(db.GetShelfBooks(shelf));
    EXPECT_EQ(shelf.size(), 3u);
    std::vector<MCSyncBookRecord> queued;
    ASSERT_TRUE(db.GetSyncBooks(queued));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"AddBookShelf");
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
