// The main window as listener of the download manager and the shelf check,
// with the shelf and download features attached to a real window, against
// the two fixture sites: a shelf book downloads, its item shows the state,
// then the download-finished tip comes up at the work area's corner; a
// check that finds new chapters marks the books and shows the update pop-up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SiteTestWorld.h"
#include "app/MCFeatureHost.h"
#include "app/MCMessages.h"
#include "app/ZRTomelWnd.h"
#include "app/downloads/MCDownloadFeature.h"
#include "app/search/MCSearchFeature.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "app/timers/MCMainTimers.h"
#include "app/web/ZRTomelWeb.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::W;
using testing::World;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (msg.message == p::WM_QUIT) return;
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

// Pumps until the condition holds (30 s at most); the condition's last value.
bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void ShelfBook(const std::string& site, const std::string& book, const std::wstring& name,
               const std::string& lastInfo = "") {
    MCBookRecord record;
    record.ID = W(site + book);
    record.SiteID = W(site);
    record.StoryID = W(book);
    record.SiteName = L"站";
    record.StoryName = name;
    record.StoryLastInfo = W(lastInfo);
    record.InShelf = true;
    ASSERT_TRUE(MCBookDataBase::Instance().SaveBook(record));
}

class DownloadFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        MCSettings::SetFinishTip(true);
        MCSettings::SetUpdateStoryTip(true);
    }
    // `more` attaches further features after the shelf and the downloads.
    void Open(const std::function<void(MCFeatureHost&)>& more = {}) {
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        window_ = new ZRTomelWnd();
        shelf_ = &window_->Features().Add<MCShelfMainFeature>();
        downloads_ = &window_->Features().Add<MCDownloadFeature>(*shelf_);
        if (more) more(window_->Features());
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        Pump();
    }
    void TearDown() override { Close(); }
    void Close() {
        if (handle_ && p::IsWindow(handle_)) p::DestroyWindow(handle_);
        handle_ = nullptr;
        Pump();
        if (p::IsWindowSystemRunning()) p::ShutdownWindowSystem();
    }
    MCBookShelf* Shelf() { return shelf_->Shelf().Shelf(); }
    int StateOf(const std::string& site, const std::string& book) {
        MCBookShelfItem* item = Shelf() ? Shelf()->FindBook(W(site), W(book)) : nullptr;
        return item ? item->GetDownState() : -1;
    }

    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCShelfMainFeature* shelf_ = nullptr;
    MCDownloadFeature* downloads_ = nullptr;
    MCMainTimers* timers_ = nullptr;
};

TEST_F(DownloadFeatureTest, ADownloadShowsOnTheShelfThenTheFinishedTipAtTheCorner) {
    auto held = World().sites.HoldReplies();  // the book downloads until the test has seen it so
    ShelfBook("fxutf", "2001", L"天涯明月");
    Open();
    ASSERT_NE(downloads_->DownloadManager(), nullptr);  // made by the first shelf load
    ASSERT_TRUE(PumpUntil([&] { return StateOf("fxutf", "2001") == kDownRunning; }));
    EXPECT_TRUE(downloads_->Tips().empty());
    held.Release();

    ASSERT_TRUE(PumpUntil([&] { return !downloads_->Tips().empty(); }));
    EXPECT_EQ(StateOf("fxutf", "2001"), kDownDone);
    EXPECT_EQ(MCBookDataBase::Instance().GetDownState(L"fxutf", L"2001"), kDownDone);
    MCDownloadTipWnd* tip = downloads_->Tips().front();
    EXPECT_EQ(tip->SiteId(), L"fxutf");
    EXPECT_EQ(tip->StoryId(), L"2001");
    EXPECT_EQ(tip->FindControlById(kIdDownloadTipName)->GetText(), L"天涯明月");
    const ZRRect work = p::GetWorkArea(handle_);
    ZRRect at{};
    p::GetWindowRect(tip->GetHWND(), &at);
    EXPECT_EQ(at, (ZRRect{work.right - 272, work.bottom - 134, work.right - 10, work.bottom}));
    // Shown without taking the focus from the main window.
    EXPECT_TRUE(p::IsWindowVisible(tip->GetHWND()));
    EXPECT_NE(p::GetFocus(), tip->GetHWND());

    // "开始阅读"'s sink, then the tip closes and leaves the list.
    p::PostMessage(tip->GetHWND(), p::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return downloads_->Tips().empty(); }));
}

// "查看书架" on a finished download's tip brings the main window up on its
// shelf page, from wherever the user left it while another program (the
// reader) was in front.
TEST_F(DownloadFeatureTest, TheTipsShelfButtonBringsUpTheShelfPage) {
    // No book on the shelf: no download's own tip comes up over these.
    MCMainSearch* search = nullptr;
    Open([&](MCFeatureHost& host) {
        search = host.Add<MCSearchFeature>(host.Add<MCSyncFeature>()).Search();
    });
    ZRControl* storePage = window_->FindControlById(300);
    ZRControl* shelfPage = window_->FindControlById(301);
    ZRControl* results = window_->FindControlById(303);
    auto* tabs = window_->FindControl<ZRTabCtrl>(247);
    ASSERT_TRUE(storePage && shelfPage && results && tabs);
    struct Case {
        const char* left;
        std::function<void()> leave;
    } cases[] = {
        {"on the search results", [&] { search->StartSearch(L"雪中行", true); }},
        {"on a search that found nothing",
         [&] {
             search->StartSearch(L"没有这本书", true);
             PumpUntil([&] { return search->IsSearchRunning() == false; });
         }},
        {"minimised on the search results",
         [&] {
             search->StartSearch(L"雪中行", true);
             p::ShowWindow(handle_, p::SW_MINIMIZE);
         }},
        {"hidden in the tray on the search results",
         [&] {
             search->StartSearch(L"雪中行", true);
             p::ShowWindow(handle_, p::SW_HIDE);
         }},
        {"on the store page", [&] { static_cast<ZRTabItem*>(tabs->GetItemAt(0))->Selected(true); }},
    };
    for (const Case& c : cases) {
        p::ShowWindow(handle_, p::SW_RESTORE);
        c.leave();
        p::offscreen::FocusOtherProgram(handle_);  // the reader comes to the front
        Pump();
        ASSERT_FALSE(shelfPage->IsVisible()) << c.left;

        auto* tip = new MCDownloadTipWnd(L"fxutf", L"2001");
        ASSERT_NE(tip->CreateAtCorner(handle_), nullptr);
        const HWindow tipWindow = tip->GetHWND();
        tip->SetSink(downloads_);
        tip->FadeIn();
        ZRControl* showShelf = tip->FindControlById(kIdDownloadTipShelf);
        ASSERT_TRUE(PumpUntil([&] { return !showShelf->GetPos().IsEmpty(); })) << c.left;
        const ZRRect button = showShelf->GetPos();
        p::Point at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        p::ClientToScreen(tipWindow, &at);
        p::offscreen::MovePointer(at);
        p::offscreen::PressButton(p::offscreen::Button::Left);
        p::offscreen::ReleaseButton(p::offscreen::Button::Left);
        ASSERT_TRUE(PumpUntil([&] { return !p::IsWindow(tipWindow); })) << c.left;

        EXPECT_TRUE(p::IsWindowVisible(handle_)) << c.left;
        EXPECT_FALSE(p::IsIconic(handle_)) << c.left;
        EXPECT_EQ(p::GetActiveWindow(), handle_) << c.left;
        EXPECT_EQ(tabs->GetCurItem(), tabs->GetItemAt(1)) << c.left;
        EXPECT_TRUE(shelfPage->IsVisible()) << c.left;
        EXPECT_FALSE(results->IsVisible()) << c.left;
        EXPECT_FALSE(storePage->IsVisible()) << c.left;
    }
}

TEST_F(DownloadFeatureTest, BooksFinishingTogetherOpenATipEachAtTheSameCorner) {
    ShelfBook("fxgbk", "1001", L"归途");
    ShelfBook("fxutf", "2002", L"星");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return downloads_->Tips().size() == 2; }));
    const std::vector<MCDownloadTipWnd*> tips = downloads_->Tips();
    ZRRect first{}, second{};
    p::GetWindowRect(tips[0]->GetHWND(), &first);
    p::GetWindowRect(tips[1]->GetHWND(), &second);
    EXPECT_EQ(first, second);
    EXPECT_NE(tips[0]->StoryId(), tips[1]->StoryId());
}

TEST_F(DownloadFeatureTest, WithoutFinishTipOnlyTheItemChangesAndAFailureShowsOnTheItem) {
    MCSettings::SetFinishTip(false);
    ShelfBook("fxgbk", "1003", L"夜行");
    ShelfBook("nosuchsite", "1", L"无源之书");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return StateOf("fxgbk", "1003") == kDownDone; }));
    ASSERT_TRUE(PumpUntil([&] { return StateOf("nosuchsite", "1") == kDownFailed; }));
    EXPECT_FALSE(window_->Features().Ask(MCMainQuestion::DownloadRunning));
    Pump();
    EXPECT_TRUE(downloads_->Tips().empty());
}

TEST_F(DownloadFeatureTest, AReloadedShelfKeepsTheStateOfARunningDownload) {
    auto held = World().sites.HoldReplies();  // the book downloads until the reload is seen
    ShelfBook("fxutf", "2002", L"星");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return StateOf("fxutf", "2002") == kDownRunning; }));
    EXPECT_TRUE(window_->Features().Ask(MCMainQuestion::DownloadRunning));
    // The reload rebuilds every item from the database; the manager tells
    // the new item that its book still downloads.
    p::PostMessage(handle_, kMsgReloadShelf, 0, 0);
    Pump();
    ASSERT_TRUE(PumpUntil([&] { return StateOf("fxutf", "2002") == kDownRunning; }));
    held.Release();
    ASSERT_TRUE(PumpUntil([&] { return StateOf("fxutf", "2002") == kDownDone; }));
}

TEST_F(DownloadFeatureTest, ACheckMarksUpdatedBooksAndTheUpdatePopUpShowsTheFirst) {
    // Downloaded already: the check is the only traffic.
    ShelfBook("fxgbk", "1001", L"归途", "第五章 归途");
    ShelfBook("fxgbk", "1003", L"夜行", "第三章 夜行");
    ShelfBook("fxutf", "2002", L"", "第二章 星");  // no name: marked, not in the pop-up
    for (const char* book : {"1001", "1003"}) {
        MCBookDataBase::Instance().SetDownState(L"fxgbk", W(book), kDownDone);
    }
    MCBookDataBase::Instance().SetDownState(L"fxutf", L"2002", kDownDone);
    World().sites.AddChapter("fxgbk", "1003", "第四章 新雪");
    World().sites.AddChapter("fxutf", "2002", "第三章 月");
    Open();
    MCUpdateTipWnd* tip = shelf_->Shelf().UpdateTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(p::IsWindowVisible(tip->GetHWND()));

    window_->Features().Run(MCMainStep::ShelfCheck);
    ASSERT_TRUE(PumpUntil([&] { return p::IsWindowVisible(tip->GetHWND()); }));
    ASSERT_EQ(tip->Entries().size(), 1u);
    EXPECT_EQ(tip->ShownStoryId(), L"1003");
    EXPECT_EQ(tip->FindControlById(kIdUpdateTipName)->GetText(), L"夜行");
    EXPECT_EQ(tip->FindControlById(kIdUpdateTipChapter)->GetText(), L"最新章节:第四章 新雪");
    // 2036 reloads the shelf: the marks come from the database then.
    EXPECT_TRUE(Shelf()->FindBook(L"fxgbk", L"1003")->Record().HaveUpdate);
    EXPECT_TRUE(Shelf()->FindBook(L"fxutf", L"2002")->Record().HaveUpdate);
    EXPECT_FALSE(Shelf()->FindBook(L"fxgbk", L"1001")->Record().HaveUpdate);

    // The next check starts from an empty pop-up and lists only what is new
    // since the last one.
    World().sites.AddChapter("fxgbk", "1001", "第六章 远行");
    window_->Features().Run(MCMainStep::ShelfCheck);
    EXPECT_TRUE(tip->Entries().empty());
    ASSERT_TRUE(PumpUntil([&] { return tip->Entries().size() == 1; }));
    for (int i = 0; i < 20; ++i) Pump();
    ASSERT_EQ(tip->Entries().size(), 1u);
    EXPECT_EQ(tip->Entries()[0].storyId, L"1001");
}

TEST_F(DownloadFeatureTest, WithoutUpdateStoryTipACheckOnlyMarksTheShelf) {
    MCSettings::SetUpdateStoryTip(false);
    ShelfBook("fxgbk", "1003", L"夜行", "第三章 夜行");
    MCBookDataBase::Instance().SetDownState(L"fxgbk", L"1003", kDownDone);
    World().sites.AddChapter("fxgbk", "1003", "第四章 新雪");
    Open();
    MCUpdateTipWnd* tip = shelf_->Shelf().UpdateTip();
    window_->Features().Run(MCMainStep::ShelfCheck);
    ASSERT_TRUE(PumpUntil([&] { return tip->Entries().size() == 1; }));
    ASSERT_TRUE(
        PumpUntil([&] { return Shelf()->FindBook(L"fxgbk", L"1003")->Record().HaveUpdate; }));
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_FALSE(p::IsWindowVisible(tip->GetHWND()));
}

TEST_F(DownloadFeatureTest, TheAdvertShowsOnlyWhenTheServiceOfferedAPage) {
    Open();
    MCAdvertWnd* advert = downloads_->Advert();
    ASSERT_NE(advert, nullptr);  // made hidden at the start
    EXPECT_FALSE(p::IsWindowVisible(advert->GetHWND()));
    for (const wchar_t* blank : {L"", L" \r\n\t"}) {
        downloads_->ShowAdvert(blank);
        Pump();
        EXPECT_FALSE(p::IsWindowVisible(advert->GetHWND()));
    }

    downloads_->ShowAdvert(L"https://127.0.0.1:9/notice.html");
    ASSERT_TRUE(PumpUntil([&] { return p::IsWindowVisible(advert->GetHWND()); }));
    EXPECT_EQ(advert->Address(), L"https://127.0.0.1:9/notice.html");
    EXPECT_NE(p::GetFocus(), advert->GetHWND());

    // The page's close call reaches the pop-up through its page view.
    ZRTomelWeb* view = advert->View();
    ASSERT_NE(view, nullptr);
    ZRScriptValue result;
    view->Invoke(kTomelWebDlgCancel, 0, {}, &result);
    EXPECT_FALSE(p::IsWindowVisible(advert->GetHWND()));
}

// The notice reply the timers fetch reaches the pop-up as they are joined
// in the program: only a web address is shown.
TEST_F(DownloadFeatureTest, TheNoticeReplyIsTheAddressTheAdvertShows) {
    struct Case {
        const char* reply;
        const wchar_t* shown;  // null: the pop-up stays hidden
    } cases[] = {
        {"http://127.0.0.1:9/notice.html\r\n", L"http://127.0.0.1:9/notice.html"},
        {"<html><body>news</body></html>", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case& c : cases) {
        tomel_test::TestServer service;
        service.Http().Get("/pc/pop/index", [&](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(c.reply, "text/html");
        });
        service.Start();
        tomel_test::ScopedEnv api("TOMEL_SERVICE_API_BASE", service.Base());
        MCMainTimerActions quiet;
        Open([&](MCFeatureHost& host) {
            auto& timers = host.Add<MCMainTimers>(quiet);
            timers.SetNoticeHandler([downloads = downloads_](const std::wstring& page) {
                downloads->ShowAdvert(page);
            });
            timers_ = &timers;
        });
        MCAdvertWnd* advert = downloads_->Advert();
        ASSERT_NE(advert, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !timers_->AdvertText().empty(); })) << c.reply;
        if (c.shown) {
            ASSERT_TRUE(PumpUntil([&] { return p::IsWindowVisible(advert->GetHWND()); }));
            EXPECT_EQ(advert->Address(), c.shown);
        } else {
            for (int i = 0; i < 20; ++i) Pump();
            EXPECT_FALSE(p::IsWindowVisible(advert->GetHWND())) << c.reply;
            EXPECT_TRUE(advert->Address().empty()) << c.reply;
        }
        Close();
    }
}

// A window destroyed without its close steps: its owned pop-ups go with it,
// and the features, destroyed after them, must not reach them.
TEST_F(DownloadFeatureTest, AWindowDestroyedDirectlyLeavesItsGonePopUpsAlone) {
    ShelfBook("fxutf", "2001", L"天涯明月");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return !downloads_->Tips().empty(); }));
    ASSERT_NE(shelf_->Shelf().BookTip(), nullptr);
    ASSERT_NE(shelf_->Shelf().UpdateTip(), nullptr);
    p::DestroyWindow(handle_);  // deletes the window object and its features
    handle_ = nullptr;
    Pump();
    // The tips of their own, without owner, still stand; the window system's
    // end takes them.
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
