// Searching from the main window against the two fixture sites: the keyword
// reaches every site through the search manager, the hits come back to the
// UI thread and are listed by title, one row per site, the keyword marked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SiteTestWorld.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchListWnd.h"
#include "app/search/MCSearchResultList.h"
#include "app/sync/MCSyncFeature.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/ControlNotify.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::U;
using testing::World;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (msg.message == p::WM_QUIT) return;
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

class SearchFromMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        // TOMEL_SEARCH_SHOT=<png> shows the window on the X server and keeps
        // a screenshot of the result page there, for a look by eye.
        shot_ = std::getenv("TOMEL_SEARCH_SHOT") ? std::getenv("TOMEL_SEARCH_SHOT") : "";
        ASSERT_TRUE(p::InitWindowSystem(shot_.empty() ? p::WindowBackend::Offscreen
                                                      : p::WindowBackend::Gtk));
        window_ = new ZRTomelWnd();
        auto& sync = window_->Features().Add<MCSyncFeature>();
        search_ = window_->Features().Add<MCSearchFeature>(sync).Search();
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        Pump();
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        Pump();
        p::ShutdownWindowSystem();
    }
    bool WaitForEnd() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            Pump();
            if (!search_->IsSearchRunning()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    MCSearchResultList* List() {
        ZRControl* list = window_->FindControlById(kIdSearchResults);
        return list ? list->As<MCSearchResultList>() : nullptr;
    }
    ZRTabCtrl* Tabs() { return window_->FindControl<ZRTabCtrl>(kIdMainTabs); }
    ZRControl* Page(int id) { return window_->FindControlById(id); }
    ZRControl* StatePage() { return Page(kIdSearchStatePage); }
    std::wstring Title() { return window_->FindControlById(kIdSearchTitle)->GetText(); }
    // site ids of the group's rows
    std::set<std::wstring> Sites(MCSearchResultGroup* group) {
        std::set<std::wstring> sites;
        for (int i = 1; i + 1 < group->GetCount(); ++i) {
            sites.insert(static_cast<MCSearchResultItem*>(group->GetItemAt(i))->GetFirstKey());
        }
        return sites;
    }

    void KeepScreenshot() {
        if (shot_.empty()) return;
        for (int i = 0; i < 100; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(std::system(("import -window root '" + shot_ + "'").c_str()), 0);
    }

    std::string shot_;
    ZRTomelWnd* window_ = nullptr;
    MCMainSearch* search_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(SearchFromMainWindowTest, ATitleSearchListsOneGroupWithARowPerSite) {
    search_->StartSearch(L" 《天涯明月》 ", true);
    EXPECT_EQ(search_->GetLastSearch(), L"天涯明月");
    EXPECT_TRUE(window_->FindControlById(kIdSearchPage)->IsVisible());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_GE(World().sites.CountRequests("/utf/b/2003.html"), 1);
    MCSearchResultList* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    ASSERT_EQ(list->GetCount(), 1);
    MCSearchResultGroup* group = list->GroupAt(0);
    EXPECT_EQ(group->GetFirstKey(), L"天涯明月");
    EXPECT_EQ(group->GetTitleMarkup(), L"{c #fe0000}天涯明月{/c}");
    EXPECT_EQ(Sites(group), (std::set<std::wstring>{L"fxgbk", L"fxutf"}));
    EXPECT_EQ(group->GetFixedHeight(), 37 + 26 * 2);
    EXPECT_EQ(Title(),
              L"搜索\u201c{b bold12}{c #fe0000}天涯明月{/c}{/b}\u201d完成，共找到小说"
              L"{b bold12}{c #fe0000} 1 {/c}{/b}本！");
    EXPECT_EQ(search_->GetSearchHitCount(), 2);
    // Hits came: the list shows, the waiting page has gone.
    EXPECT_FALSE(StatePage()->IsVisible());
    KeepScreenshot();

    // A click on a row asks for its book to be opened.
    std::vector<MCSearchHit> opened;
    window_->Features().OnNotify([&](ZRNotifyMsg& msg) {
        if (msg.type != kNotifyOpenSearchResult || !msg.sender) return;
        if (auto* row = msg.sender->As<MCSearchResultItem>()) opened.push_back(row->GetHit());
    });
    auto* row = static_cast<MCSearchResultItem*>(group->GetItemAt(1));
    ZREventMsg click{};
    EXPECT_TRUE(row->Activate(click));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].siteId, row->GetFirstKey());
    EXPECT_EQ(opened[0].storyName, L"天涯明月");
    EXPECT_EQ(opened[0].author, L"古风");
    row->SetVisible(false);
    EXPECT_FALSE(row->Activate(click));
    EXPECT_EQ(opened.size(), 1u);
}

// Beside the search button, the exact-search button (258) finds only books
// of exactly the typed name.
TEST_F(SearchFromMainWindowTest, TheExactSearchButtonFindsOnlyThatName) {
    struct Case {
        const wchar_t* button;
        int groups;
    };
    for (const Case& c : {Case{L"exactsearchbutton", 0}, Case{L"searchbutton", 1}}) {
        SCOPED_TRACE(p::WideToUtf8(c.button));
        ZRControl* button = window_->FindControlByName(c.button);
        ASSERT_NE(button, nullptr);
        window_->FindControlById(kIdSearchEdit)->SetText(L"天涯");
        testsupport::RaiseNotify(button, UINOTIFY_CLICK);
        EXPECT_EQ(search_->GetLastSearch(), L"天涯");
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(List()->GetCount(), c.groups);
    }
    EXPECT_EQ(window_->FindControlByName(L"exactsearchbutton")->GetId(), kIdExactSearch);
}

TEST_F(SearchFromMainWindowTest, AnAuthorSearchGroupsTheHitsByTitle) {
    auto* byAuthor = static_cast<ZROption*>(window_->FindControlByName(L"searchbyauthor"));
    ASSERT_NE(byAuthor, nullptr);
    byAuthor->Selected(true);
    search_->StartSearch(L"古风", true);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(World().sites.CountRequests("/utf/s?author=%E5%8F%A4%E9%A3%8E"), 1);
    MCSearchResultList* list = List();
    ASSERT_NE(list, nullptr);
    // Four hits: 天涯明月 on both sites, two more books on the GBK site.
    EXPECT_EQ(search_->GetSearchHitCount(), 4);
    ASSERT_EQ(list->GetCount(), 3);
    int rows = 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        MCSearchResultGroup* group = list->GroupAt(i);
        EXPECT_EQ(group->GetAuthor(), L"古风");
        rows += group->SiteCount();
        if (group->GetFirstKey() == L"天涯明月") {
            EXPECT_EQ(Sites(group), (std::set<std::wstring>{L"fxgbk", L"fxutf"}));
        }
    }
    EXPECT_EQ(rows, 4);
    KeepScreenshot();
}

TEST_F(SearchFromMainWindowTest, ASiteThatFailsLeavesTheOthersToReportAndTheSearchEnds) {
    World().sites.FailPath("/utf/s");
    search_->StartSearch(L"天涯明月", false);
    ASSERT_TRUE(WaitForEnd());
    MCSearchResultList* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(Sites(list->GroupAt(0)), (std::set<std::wstring>{L"fxgbk"}));
    EXPECT_NE(Title().find(L"完成，共找到小说"), std::wstring::npos);
}

// With every site down the search has found nothing out about the book: the
// title says that no site could be reached instead of "0 books found".
TEST_F(SearchFromMainWindowTest, EverySiteDownIsNotReportedAsANoHit) {
    const std::wstring keyword = L"\u201c{b bold12}{c #fe0000}天涯明月{/c}{/b}\u201d";
    World().sites.FailPath("/");
    search_->StartSearch(L"天涯明月", false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Title(), L"搜索" + keyword + L"失败：无法连接任何小说网站，请检查网络后再试。");
    EXPECT_TRUE(StatePage()->IsVisible());
    KeepScreenshot();

    // One site answering without a hit is a real no-hit.
    World().sites.ClearFailures();
    World().sites.FailPath("/utf/");
    search_->StartSearch(L"没有这本书", false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Title(),
              L"搜索\u201c{b bold12}{c #fe0000}没有这本书{/c}{/b}\u201d完成，共找到小说"
              L"{b bold12}{c #fe0000} 0 {/c}{/b}本！");
}

// A site whose result page could not be read whole in its time: the title
// says that the list may be incomplete.
TEST_F(SearchFromMainWindowTest, APageCutByItsBudgetIsSaidInTheTitle) {
    search_->StartSearch(L"天涯明月", false);
    // As the engine reports a cut page (its test makes one for real).
    search_->OnSiteSearchDone(L"慢站", MCSiteSearchOutcome::kCut);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(List()->GetCount(), 1);
    EXPECT_NE(Title().find(L"完成，共找到小说{b bold12}{c #fe0000} 1 {/c}{/b}本！有 1 "
                           L"个网站的结果页过大，未能读完，找到的书可能不全。"),
              std::wstring::npos)
        << U(Title());
    KeepScreenshot();
}

TEST_F(SearchFromMainWindowTest, NothingIsSearchedForABlankOrPlaceholderKeyword) {
    for (const std::wstring& text : {std::wstring(L"  "), LoadStringResource(kStrSearchByName)}) {
        search_->StartSearch(text, false);
        EXPECT_FALSE(search_->IsSearchRunning());
        EXPECT_EQ(search_->GetLastSearch(), L"");
    }
    // A very long keyword is searched and ends like any other.
    search_->StartSearch(std::wstring(1000, L'书'), false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_NE(Title().find(L"完成，共找到小说{b bold12}{c #fe0000} 0 {/c}{/b}本！"),
              std::wstring::npos);
    // The no-result page in place of the list.
    EXPECT_FALSE(List()->IsVisible());
    EXPECT_TRUE(StatePage()->IsVisible());
}

TEST_F(SearchFromMainWindowTest, TheResultPageBelongsToTheStoreTabAndLeadsBackToIt) {
    // Searching from the shelf: the store's tab is the one underlined.
    Tabs()->GetItemAt(1)->As<ZRTabItem>()->Selected(true);
    Pump();
    ASSERT_TRUE(Page(301)->IsVisible());
    World().sites.SetDelayMs(300);
    search_->StartSearch(L"天涯明月", true);
    EXPECT_EQ(Tabs()->GetCurItem(), Tabs()->GetItemAt(0));
    EXPECT_TRUE(Page(kIdSearchPage)->IsVisible());
    EXPECT_FALSE(Page(300)->IsVisible());
    EXPECT_FALSE(Page(301)->IsVisible());
    // Waiting: the waiting page and the keyword in the title.
    EXPECT_TRUE(StatePage()->IsVisible());
    EXPECT_EQ(Title(), L"正在搜索 \u201c{b bold12}{c #fe0000}天涯明月{/c}{/b}\u201d...");
    // Each site's step is reported while the search runs.
    std::vector<std::wstring> titles;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (search_->IsSearchRunning() && std::chrono::steady_clock::now() < until) {
        Pump();
        if (titles.empty() || titles.back() != Title()) titles.push_back(Title());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(search_->IsSearchRunning());
    bool progress = false;
    for (const std::wstring& t : titles) {
        progress = progress || (t.find(L"，已搜索完") != std::wstring::npos &&
                                t.find(L"本，搜索中...") != std::wstring::npos);
    }
    EXPECT_TRUE(progress);

    // The way back, also while a search runs: it stops, the store shows.
    search_->StartSearch(L"星河", false);
    ZRControl* back = window_->FindControlByName(L"searchback");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), 283);
    window_->BackToSearchIndex();
    EXPECT_FALSE(search_->IsSearchRunning());
    EXPECT_FALSE(Page(kIdSearchPage)->IsVisible());
    EXPECT_FALSE(StatePage()->IsVisible());
    EXPECT_TRUE(Page(300)->IsVisible());
    EXPECT_EQ(Tabs()->GetCurItem(), Tabs()->GetItemAt(0));
    // Nothing of the stopped search arrives afterwards.
    const int hits = search_->GetSearchHitCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Pump();
    EXPECT_EQ(search_->GetSearchHitCount(), hits);
    EXPECT_FALSE(Page(kIdSearchPage)->IsVisible());
}

// The drop-down hangs under the search box: it hides when the window moves,
// changes its size or is maximised, instead of staying at the old place.
TEST_F(SearchFromMainWindowTest, TheSuggestionsHideWhenTheWindowMovesOrChangesItsSize) {
    auto* feature = window_->Features().Find<MCSearchFeature>();
    ASSERT_NE(feature, nullptr);
    MCSearchListWnd* list = feature->SuggestionList();
    ASSERT_NE(list, nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"move",
         [&] {
             p::SetWindowPos(handle_, nullptr, 120, 90, 0, 0, p::SWP_NOSIZE | p::SWP_NOZORDER);
         }},
        {"size",
         [&] {
             p::SetWindowPos(handle_, nullptr, 0, 0, 1100, 700, p::SWP_NOMOVE | p::SWP_NOZORDER);
         }},
        {"maximise", [&] { p::ShowWindow(handle_, p::SW_MAXIMIZE); }},
        {"restore", [&] { p::ShowWindow(handle_, p::SW_RESTORE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feature->ShowKeywordSuggestions({{L"1", L"天涯明月刀", L"武侠", L""}});
        Pump();
        ASSERT_TRUE(list->IsShown());
        c.act();
        Pump();
        EXPECT_FALSE(list->IsShown());
    }
}

TEST_F(SearchFromMainWindowTest, ANewSearchDropsTheHitsOfTheOldOne) {
    search_->StartSearch(L"天涯明月", true);
    // The sites answer the first search before the second one starts; its
    // hits are still queued for the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    search_->StartSearch(L"星河", false);
    ASSERT_TRUE(WaitForEnd());
    MCSearchResultList* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 1);
    for (int i = 0; i < list->GetCount(); ++i) {
        EXPECT_NE(list->GroupAt(i)->GetFirstKey().find(L"星河"), std::wstring::npos);
    }
}

}  // namespace
}  // namespace Korvane
