// The main window on the offscreen window system, built from the program's
// own layout resource: its controls, its first-paint initialisation, the
// messages of the program and of the reader, sizing, the category tabs, the
// search manager, the features attached to it, and closing. Also the
// start-up options.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/MCMessages.h"
#include "app/ZRTomelApp.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/shelf/MCCategoryStore.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/sync/MCShelfSyncJoin.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCBookWeb.h"
#include "app/web/ZRTomelWeb.h"
#include "base/ProgramVersion.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "database/Schema.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "shared/MCWindowPlacement.h"
#include "shared/link/MCLink.h"
#include "support/TestPaths.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

namespace p = platform;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (msg.message == p::WM_QUIT) {
            p::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        MCBookDataBase::Instance().Open(tomel_test::WidePath(dir_.Path() / "idata.dll"));
        MCBookDataBase::Instance().EnsureTables();
        window_ = MakeWindow();
        window_->SetStartSearch(startSearch_);
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        Pump();  // first paint: the layout's initialisation
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        Pump();
        p::ShutdownWindowSystem();
    }

    // The window as the test wants it, features attached.
    virtual ZRTomelWnd* MakeWindow() { return new ZRTomelWnd(); }
    ZRControl* Id(int id) { return window_->FindControlById(id); }
    ZRControl* Named(const wchar_t* name) { return window_->FindControlByName(name); }
    LResult CopyText(WParam wParam, const std::wstring& text) {
        std::u16string units = p::WideToUtf16(text);
        p::CopyDataStruct copy;
        copy.size = static_cast<std::uint32_t>(units.size() * 2);
        copy.bytes = units.data();
        return p::SendMessage(handle_, p::WM_COPYDATA, wParam, reinterpret_cast<LParam>(&copy));
    }
    std::vector<std::wstring> CategoryTabTexts() {
        std::vector<std::wstring> texts;
        auto* strip = static_cast<ZRContainer*>(Id(kIdCategoryTabs));
        for (int i = 0; strip && i < strip->GetCount(); ++i) {
            texts.push_back(strip->GetItemAt(i)->GetText());
        }
        return texts;
    }
    int SelectedCategoryTab() {
        auto* strip = static_cast<ZRContainer*>(Id(kIdCategoryTabs));
        for (int i = 0; strip && i < strip->GetCount(); ++i) {
            if (static_cast<ZROption*>(strip->GetItemAt(i))->IsSelected()) return i;
        }
        return -1;
    }
    // A plain container in the place of a list or view of that id.
    void AddStandIn(const wchar_t* areaName, int id) {
        auto* area = static_cast<ZRContainer*>(Named(areaName));
        ASSERT_NE(area, nullptr);
        auto* standIn = new ZRContainer();
        standIn->SetId(id);
        ASSERT_TRUE(area->Add(standIn));
        ASSERT_EQ(Id(id), standIn);
    }

    testing::TestTempDir dir_;
    std::wstring startSearch_;
    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(MainWindowTest, BuildsItsLayoutWithTheControlsItNeedsAndPublishesItself) {
    ASSERT_TRUE(window_->IsLayoutBuilt());
    EXPECT_EQ(p::GetClassName(handle_), L"TBookForm");
    EXPECT_EQ(p::GetWindowText(handle_), L"Vellora");
    EXPECT_EQ(p::GetWindowStyle(handle_) & 0x00C00000u, 0u);  // no system caption
    for (int id : {103, 104, 108, 111, 113, 114, 124, 138, 157, 158, 216, 217, 247, 249, 300, 301,
                   302, 303}) {
        EXPECT_NE(Id(id), nullptr) << id;
    }
    // The page view of the history page.
    ASSERT_NE(Id(155), nullptr);
    EXPECT_NE(Id(155)->GetInterface(UICLASS_TOMELWEB), nullptr);
    // The store's start pages.
    for (int id : {132, 133, 281}) {
        ASSERT_NE(Id(id), nullptr) << id;
        EXPECT_NE(Id(id)->GetInterface(UICLASS_BOOKWEB), nullptr) << id;
    }
    EXPECT_NE(Named(L"shelfarea"), nullptr);
    EXPECT_TRUE(p::FindRemoteWindow(kMainWindowClass));
    EXPECT_EQ(window_->GetMinInfo().cx, 950);
    EXPECT_EQ(window_->GetMinInfo().cy, 400);
}

TEST_F(MainWindowTest, StringsOfTheProgram) {
    EXPECT_EQ(LoadStringResource(1001), L"Vellora");
    EXPECT_EQ(LoadStringResource(1002), L"%d.%d.%d.%d");
    EXPECT_EQ(LoadStringResource(1003), L"搜素小说名...");
    EXPECT_EQ(LoadStringResource(1004), L"搜索作者名...");
    EXPECT_EQ(LoadStringResource(0), L"");
}

TEST_F(MainWindowTest, FirstPaintInitialisesTheLayout) {
    EXPECT_EQ(Id(kIdVersionLabel)->GetText(), L"V" + GetVersionText());
    EXPECT_TRUE(static_cast<ZROption*>(Id(kIdTodayOption))->IsSelected());
    EXPECT_TRUE(static_cast<ZROption*>(Id(kIdSortByRead))->IsSelected());
    auto* tabs = static_cast<ZRTabCtrl*>(Id(kIdMainTabs));
    EXPECT_EQ(tabs->GetCurItem(), tabs->GetItemAt(0));
    EXPECT_TRUE(Id(300)->IsVisible());
    EXPECT_FALSE(Id(301)->IsVisible());
    EXPECT_FALSE(Id(kIdRestoreButton)->IsVisible());
}

// The window with its search, as the program attaches it.
class MainWindowSearchTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        auto& sync = window->Features().Add<MCSyncFeature>();
        feature_ = &window->Features().Add<MCSearchFeature>(sync);
        search_ = feature_->Search();
        return window;
    }
    MCSearchFeature* feature_ = nullptr;
    MCMainSearch* search_ = nullptr;
};

TEST_F(MainWindowSearchTest, TheSearchBoxPlaceholderFollowsTheSearchKindAndTheText) {
    ZRControl* hint = Named(L"searchhint");
    EXPECT_EQ(hint->GetText(), L"搜素小说名...");
    EXPECT_TRUE(hint->IsVisible());
    static_cast<ZROption*>(Named(L"searchbyauthor"))->Selected(true);
    EXPECT_EQ(hint->GetText(), L"搜索作者名...");
    CopyText(kCopySearchKeyword, L"x");
    EXPECT_FALSE(hint->IsVisible());
}

TEST_F(MainWindowSearchTest, SearchHandOverTakesExactlyTheUnitsAndOnlyForItsWParam) {
    const std::wstring keyword = L"关键词 \U0001F4D6\"\\";
    CopyText(kCopySearchKeyword, keyword);
    EXPECT_EQ(Id(kIdSearchEdit)->GetText(), keyword);
    EXPECT_EQ(search_->GetLastSearch(), keyword);
    EXPECT_TRUE(Id(kIdSearchPage)->IsVisible());

    CopyText(2031, L"other");  // not a search: ignored
    EXPECT_EQ(Id(kIdSearchEdit)->GetText(), keyword);

    CopyText(kCopySearchKeyword, L"");  // empties the box
    EXPECT_EQ(Id(kIdSearchEdit)->GetText(), L"");
}

// A book's name, however it comes, is searched for as a title, even when the
// user left the box on the author kind; the user's own search keeps the kind.
TEST_F(MainWindowSearchTest, ABooksNameIsSearchedAsATitleWhateverKindTheBoxWasLeftOn) {
    struct Case {
        const char* from;
        std::function<void()> search;
    };
    const Case cases[] = {
        {"the reader's hand-over", [&] { CopyText(kCopySearchKeyword, L"雪中行"); }},
        {"a suggestion", [&] { feature_->SearchSuggestion(L"雪中行"); }},
        {"a page", [&] { feature_->Search(L"雪中行", 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        search_->SetSearchKind(1);
        c.search();
        EXPECT_EQ(search_->GetSearchKind(), 0);
        EXPECT_EQ(search_->GetLastSearch(), L"雪中行");
        EXPECT_EQ(Named(L"searchhint")->GetText(), L"搜素小说名...");
    }
    search_->SetSearchKind(1);
    search_->StartSearch(L"古风", false);
    EXPECT_EQ(search_->GetSearchKind(), 1);
}

TEST_F(MainWindowTest, HistorySyncStatesFromItselfAndFromTheReader) {
    // The program's own, from a request thread: the text travels with it.
    std::vector<std::pair<std::wstring, int>> heard;
    window_->Features().OnHistorySyncState(
        [&](const std::wstring& id, int state) { heard.emplace_back(id, state); });
    std::thread request([this] {
        window_->Features().PostHistorySyncState(kHistorySyncQueued, L"own-record");
        window_->Features().PostHistorySyncState(kHistorySyncStarted, L"second-record");
    });
    request.join();
    EXPECT_TRUE(heard.empty());  // never inside the post
    Pump();
    EXPECT_EQ(heard, (std::vector<std::pair<std::wstring, int>>{{L"own-record", 3},
                                                                {L"second-record", 2}}));
    EXPECT_EQ(window_->GetLastHistorySyncId(), L"second-record");
    EXPECT_EQ(window_->GetLastHistorySyncState(), 2);

    // The reader's side, from another thread: a ring text, then offsets
    // that name no slot.
    std::thread reader([] {
        MCSharedRing ring;
        EXPECT_TRUE(PostHistorySyncState(ring, kHistorySyncDone, L"reader-record"));
        p::RemoteWindow remote;
        ASSERT_TRUE(remote.Connect(kMainWindowClass));
        remote.Post(kMsgHistorySyncState, kHistorySyncStarted, 3);
        remote.Post(kMsgHistorySyncState, kHistorySyncStarted, 4096);
    });
    reader.join();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (window_->GetLastHistorySyncId() != L"reader-record" &&
           std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 50; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(window_->GetLastHistorySyncId(), L"reader-record");
    EXPECT_EQ(window_->GetLastHistorySyncState(), 1);
}

TEST_F(MainWindowTest, RestoreFromTheReaderLeavesAHiddenWindowHidden) {
    p::ShowWindow(handle_, p::SW_MINIMIZE);
    EXPECT_EQ(p::SendMessage(handle_, kMsgRestoreMainWindow, 0, 0), 0);
    EXPECT_FALSE(p::IsIconic(handle_));
    EXPECT_TRUE(p::IsWindowVisible(handle_));

    p::ShowWindow(handle_, p::SW_HIDE);
    p::SendMessage(handle_, kMsgRestoreMainWindow, 0, 0);
    EXPECT_FALSE(p::IsWindowVisible(handle_));
}

TEST_F(MainWindowTest, MaximisingSwapsTheButtonsAndKeepsTheNormalRectangle) {
    p::SetWindowPos(handle_, nullptr, 60, 50, 1000, 660, p::SWP_NOZORDER);
    const p::Rect normal = window_->GetNormalRect();
    EXPECT_EQ(normal.left, 60);
    EXPECT_EQ(normal.Width(), 1000);
    p::ShowWindow(handle_, p::SW_MAXIMIZE);
    EXPECT_TRUE(window_->IsMaximizedState());
    EXPECT_FALSE(Id(kIdMaximizeButton)->IsVisible());
    EXPECT_TRUE(Id(kIdRestoreButton)->IsVisible());
    EXPECT_EQ(window_->GetNormalRect().left, normal.left);
    EXPECT_EQ(window_->GetNormalRect().Width(), normal.Width());
    p::ShowWindow(handle_, p::SW_RESTORE);
    EXPECT_FALSE(window_->IsMaximizedState());
    EXPECT_TRUE(Id(kIdMaximizeButton)->IsVisible());
    EXPECT_FALSE(Id(kIdRestoreButton)->IsVisible());
}

// The window with its bookshelf, which keeps the category tabs.
class MainWindowShelfTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        shelf_ = &window->Features().Add<MCShelfMainFeature>();
        return window;
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::SendMessage(handle_, p::WM_CLOSE, 0, 0);
        MainWindowTest::TearDown();
    }
    MCShelfMainFeature* shelf_ = nullptr;
};

TEST_F(MainWindowShelfTest, CategoryTabsListEveryCategoryAfterTheLeadingAll) {
    MCCategoryTabs& tabs = *shelf_->Tabs();
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.SaveCategory({L"id-x", L"玄幻", 1});
    db.SaveCategory({L"id-all", L"全部", 5});  // a user's category of that name
    db.SaveCategory({L"id-d", L"都市", 3});
    p::SendMessage(handle_, kMsgRebuildCategories, 0, 0);
    EXPECT_EQ(CategoryTabTexts(), (std::vector<std::wstring>{L"全部", L"全部", L"都市", L"玄幻"}));
    EXPECT_EQ(SelectedCategoryTab(), 0);
    EXPECT_EQ(tabs.FindCategory(L"全部").ID, L"id-all");
    EXPECT_EQ(tabs.FindCategory(L"都市").CategoryIndex, 3);
    EXPECT_EQ(tabs.FindCategory(L"都").ID, L"");

    // The shelf's category stays selected; the leading tab is the default
    // one even when a category is named like it.
    tabs.Rebuild(L"玄幻");
    EXPECT_EQ(SelectedCategoryTab(), 3);
    tabs.Rebuild(L"全部");
    EXPECT_EQ(SelectedCategoryTab(), 1);

    // The selected category deleted: "全部" is selected.
    tabs.Rebuild(L"都市");
    EXPECT_EQ(SelectedCategoryTab(), 2);
    db.DeleteCategory(L"都市");
    window_->RebuildCategoryTabs();
    EXPECT_EQ(CategoryTabTexts(), (std::vector<std::wstring>{L"全部", L"全部", L"玄幻"}));
    EXPECT_EQ(SelectedCategoryTab(), 0);
    // A name too long for its tab ends in an ellipsis.
    auto* strip = static_cast<ZRContainer*>(Id(kIdCategoryTabs));
    for (int i = 0; i < strip->GetCount(); ++i) {
        EXPECT_NE(strip->GetItemAt(i)->GetTextStyle() & p::DT_END_ELLIPSIS, 0u);
    }
}

TEST_F(MainWindowTest, ClosingDestroysTheWindowEndsTheLoopAndWithdrawsTheLink) {
    p::SetWindowPos(handle_, nullptr, 70, 60, 990, 650, p::SWP_NOZORDER);
    p::ShowWindow(handle_, p::SW_MAXIMIZE);
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    // The placement is kept for the next start: the normal rectangle and
    // the maximised state.
    const MCStoredPlacement stored = ReadWindowPlacement(kMainWindowPlacementSection);
    EXPECT_EQ(stored.normalRect.left, 70);
    EXPECT_EQ(stored.normalRect.top, 60);
    EXPECT_EQ(stored.normalRect.Width(), 990);
    EXPECT_TRUE(stored.maximized);
    EXPECT_FALSE(p::IsWindow(handle_));
    EXPECT_FALSE(p::FindRemoteWindow(kMainWindowClass));
    p::Msg msg;
    bool quit = false;
    while (p::PeekMessage(&msg, true)) quit = quit || msg.message == p::WM_QUIT;
    EXPECT_TRUE(quit);
}

// A feature attached to the real window: what the window hands it is
// observed, its answers scripted.
struct ProbeFeature : MCMainFeature {
    int shelfReloads = 0;
    int historyReloads = 0;
    int questions = 0;
    bool tray = false;
    bool downloading = false;
    bool quit = false;
    bool remember = false;
    std::vector<std::string> heard;

    void Attach(MCFeatureHost& host) override {
        host.OnStep(MCMainStep::ShelfReload, [this] { ++shelfReloads; });
        host.OnStep(MCMainStep::HistoryReload, [this] { ++historyReloads; });
        host.Answers(MCMainQuestion::TrayIconShown, [this] { return tray; });
        host.Answers(MCMainQuestion::DownloadRunning, [this] { return downloading; });
        host.AsksQuitWhileDownloading([this](bool* rememberChoice) {
            ++questions;
            *rememberChoice = remember;
            return quit;
        });
        for (MCMainStep step : {MCMainStep::Created, MCMainStep::LayoutReady, MCMainStep::Started,
                                MCMainStep::NewChaptersTip, MCMainStep::Closing, MCMainStep::Hidden,
                                MCMainStep::RequestsEnded}) {
            host.OnStep(step, [this, step] { heard.push_back(StepName(step)); });
        }
    }
    static std::string StepName(MCMainStep step) {
        switch (step) {
            case MCMainStep::Created:
                return "created";
            case MCMainStep::LayoutReady:
                return "layout";
            case MCMainStep::Started:
                return "started";
            case MCMainStep::NewChaptersTip:
                return "tip";
            case MCMainStep::Closing:
                return "closing";
            case MCMainStep::Hidden:
                return "hidden";
            case MCMainStep::RequestsEnded:
                return "requests ended";
            default:
                return "?";
        }
    }
};

class MainWindowHooksTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        probe_ = &window->Features().Add<ProbeFeature>();
        return window;
    }
    ProbeFeature* probe_ = nullptr;
};

TEST_F(MainWindowHooksTest, FirstPaintAndMessagesReloadTheLists) {
    EXPECT_EQ(probe_->shelfReloads, 1);
    EXPECT_EQ(probe_->historyReloads, 1);
    struct Case {
        std::uint32_t message;
        int shelf, history;
    };
    for (const Case c : {Case{kMsgReloadShelf, 1, 0}, Case{kMsgReloadHistory, 0, 1},
                         Case{kMsgNewChaptersTip, 1, 0}, Case{kMsgShowHistoryPage, 0, 1}}) {
        const int shelf = probe_->shelfReloads;
        const int history = probe_->historyReloads;
        EXPECT_EQ(p::SendMessage(handle_, c.message, 0, 0), 0) << c.message;
        EXPECT_EQ(probe_->shelfReloads - shelf, c.shelf) << c.message;
        EXPECT_EQ(probe_->historyReloads - history, c.history) << c.message;
    }
}

// The end of an account download shows the history list in place of a
// book's page, and never moves the user off the tab they are on.
TEST_F(MainWindowHooksTest, TheHistoryViewShowsTheListInPlaceOfTheBookPage) {
    ASSERT_NE(Id(kIdHistoryList), nullptr);  // the layout's history list
    ASSERT_NE(Id(kIdBookPageWeb), nullptr);  // and its page view
    auto* tabs = static_cast<ZRTabCtrl*>(Id(kIdMainTabs));
    const std::wstring tab = tabs->GetCurItem()->GetName();
    ASSERT_NE(tab, L"historytab");
    Id(kIdHistoryList)->SetVisible(false);
    Id(kIdBookPage)->SetVisible(true);
    p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    EXPECT_FALSE(Id(kIdBookPageWeb)->IsVisible());
    EXPECT_FALSE(Id(kIdBookPage)->IsVisible());
    EXPECT_FALSE(Id(kIdHistoryPage)->IsVisible());
    EXPECT_EQ(tabs->GetCurItem()->GetName(), tab);
    EXPECT_TRUE(Id(tabs->GetCurItem()->As<ZRTabItem>()->GetControlId())->IsVisible());

    // A search's results stay as they are.
    Id(kIdSearchPage)->SetVisible(true);
    p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    EXPECT_TRUE(Id(kIdSearchPage)->IsVisible());
    EXPECT_EQ(tabs->GetCurItem()->GetName(), tab);
    // The history tab then shows the list.
    Named(L"historytab")->As<ZRTabItem>()->Selected(true);
    Pump();
    EXPECT_TRUE(Id(kIdHistoryList)->IsVisible());
}

TEST_F(MainWindowHooksTest, ClosingHidesIntoTheTrayOnlyWhileThereIsOne) {
    ASSERT_TRUE(MCSettings::GetMinimizeToTray());  // the default
    probe_->tray = true;
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(p::IsWindow(handle_));
    EXPECT_FALSE(p::IsWindowVisible(handle_));
    EXPECT_TRUE(p::FindRemoteWindow(kMainWindowClass));
    // Without a tray the program could not be reached again: it ends.
    probe_->tray = false;
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(p::IsWindow(handle_));
}

TEST_F(MainWindowHooksTest, ClosingWhileABookDownloadsAsksFirst) {
    ASSERT_TRUE(MCSettings::GetExitDownloadTip());  // the default
    probe_->downloading = true;
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(p::IsWindow(handle_)) << "answered no: the window stays";
    EXPECT_EQ(probe_->questions, 1);
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    EXPECT_TRUE(p::FindRemoteWindow(kMainWindowClass));
    // Yes, and do not ask again.
    probe_->quit = true;
    probe_->remember = true;
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(p::IsWindow(handle_));
    EXPECT_FALSE(MCSettings::GetExitDownloadTip());
    MCSettings::SetExitDownloadTip(true);
}

TEST_F(MainWindowHooksTest, FeaturesJoinTheStartAndCloseStepsInTheirPlaces) {
    EXPECT_EQ(probe_->heard, (std::vector<std::string>{"created", "layout", "started"}));
    p::SendMessage(handle_, kMsgNewChaptersTip, 0, 0);
    EXPECT_EQ(probe_->heard.back(), "tip");
    probe_->heard.clear();
    // The features go with the window: what the probe heard is copied by a
    // step that runs after its own.
    std::vector<std::string> heardAtEnd;
    window_->Features().OnStep(MCMainStep::RequestsEnded,
                               [probe = probe_, &heardAtEnd] { heardAtEnd = probe->heard; });
    // Another start no longer finds a window that has begun to close: it
    // would hand its start over to a window about to end.
    std::optional<bool> foundWhileClosing;
    window_->Features().OnStep(MCMainStep::Closing, [&foundWhileClosing] {
        foundWhileClosing = p::FindRemoteWindow(kMainWindowClass);
    });
    ASSERT_TRUE(p::FindRemoteWindow(kMainWindowClass));
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(p::IsWindow(handle_));
    EXPECT_EQ(heardAtEnd, (std::vector<std::string>{"closing", "hidden", "requests ended"}));
    EXPECT_EQ(foundWhileClosing, std::optional<bool>(false));
}

// A number outside the window's table that a feature takes for some of its
// wParam values.
constexpr std::uint32_t kMsgOfTheFeature = 2025;

// A feature that takes messages, a timer and a click of the real window.
struct OwnerFeature : MCMainFeature {
    std::vector<std::string> heard;
    void Attach(MCFeatureHost& host) override {
        host.OnMessage(kMsgTrayIcon, [this](WParam, LParam mouse) -> std::optional<LResult> {
            heard.push_back("tray " + std::to_string(mouse));
            return 7;
        });
        host.OnMessage(kMsgReloadUser, [this](WParam, LParam) -> std::optional<LResult> {
            heard.push_back("user");
            return 5;
        });
        host.OnMessage(kMsgOfTheFeature, [this](WParam kind, LParam) -> std::optional<LResult> {
            if (kind < 3 || kind > 6) return std::nullopt;  // on to the base
            heard.push_back("event " + std::to_string(kind));
            return 0;
        });
        host.OnTimer(1010, [this] { heard.push_back("timer 1010"); });
        host.OnClick(L"searchbutton", [this](ZRNotifyMsg&) { heard.push_back("search click"); });
    }
};

class MainWindowFeatureTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        owner_ = &window->Features().Add<OwnerFeature>();
        return window;
    }
    OwnerFeature* owner_ = nullptr;
};

TEST_F(MainWindowFeatureTest, TheWindowHandsTheFeatureWhatItTook) {
    // 2035 is the tray feature's like any other number: its answer is the
    // window's.
    EXPECT_EQ(p::SendMessage(handle_, kMsgTrayIcon, 0, p::WM_LBUTTONDOWN), 7);
    EXPECT_EQ(p::SendMessage(handle_, kMsgReloadUser, 0, 0), 5);
    EXPECT_EQ(p::SendMessage(handle_, kMsgOfTheFeature, 4, 0), 0);
    p::SendMessage(handle_, kMsgOfTheFeature, 1, 0);  // not the feature's: the base's
    p::SendMessage(handle_, p::WM_TIMER, 1010, 0);
    p::SendMessage(handle_, p::WM_TIMER, 1011, 0);  // nobody's
    ZRNotifyMsg click;
    click.type = UINOTIFY_CLICK;
    click.sender = Named(L"searchbutton");
    ASSERT_NE(click.sender, nullptr);
    window_->Notify(click);
    EXPECT_EQ(owner_->heard,
              (std::vector<std::string>{"tray " + std::to_string(p::WM_LBUTTONDOWN), "user",
                                        "event 4", "timer 1010", "search click"}));
}

// The reader's question about the sync flags (2059) is the sync feature's:
// it answers with the flags the account chain last sent the reader from its
// request thread, and with none after a logout.
class MainWindowSyncFlagsTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        sync_ = &window->Features().Add<MCSyncFeature>();
        return window;
    }
    static std::vector<LParam>& Heard() {
        static std::vector<LParam> heard;
        return heard;
    }
    static LResult ReaderProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
        if (message == kMsgSyncFlags) {
            Heard().push_back(lParam);
            return 0;
        }
        return p::DefWindowProc(window, message, wParam, lParam);
    }
    bool PumpUntilHeard(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (Heard().size() < count && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Heard().size() >= count;
    }
    MCSyncFeature* sync_ = nullptr;
};

TEST_F(MainWindowSyncFlagsTest, TheReadersQuestionIsAnsweredWithTheFlagsLastSent) {
    Heard().clear();
    p::WindowClassInfo info;
    info.name = L"SyncFlagsReaderStandIn";
    info.proc = &ReaderProc;
    p::RegisterWindowClass(info);
    const HWindow reader = p::CreateWindowEx(0, info.name, L"", 0, 0, 0, 10, 10, nullptr, nullptr);
    ASSERT_NE(reader, nullptr);
    p::WindowLinkServer server;
    ASSERT_TRUE(server.Publish(reader, kReaderWindowClass));

    p::SendMessage(handle_, kMsgAskSyncFlags, 0, 0);  // nothing merged yet
    ASSERT_TRUE(PumpUntilHeard(1));
    std::thread request([this] { sync_->PostToReader(kMsgSyncFlags, 5); });
    request.join();
    ASSERT_TRUE(PumpUntilHeard(2));
    EXPECT_EQ(sync_->AnsweredSyncFlags(), 5u);
    p::SendMessage(handle_, kMsgAskSyncFlags, 0, 0);
    ASSERT_TRUE(PumpUntilHeard(3));

    sync_->Logout();
    p::SendMessage(handle_, kMsgAskSyncFlags, 0, 0);
    ASSERT_TRUE(PumpUntilHeard(4));
    EXPECT_EQ(Heard(), (std::vector<LParam>{0, 5, 5, 0}));
    server.Close();
    p::DestroyWindow(reader);
}

TEST_F(MainWindowTest, MessagesOfTheTableNoFeatureTookAreAnsweredWithZero) {
    // 2035 (the tray icon), the searchers and the category tabs, and the
    // other numbers the features answer.
    for (std::uint32_t message : {kMsgTrayIcon, kMsgReloadSearchers, kMsgRebuildCategories,
                                  kMsgReloadUser, kMsgUserInfoChanged, kMsgAskSyncFlags}) {
        EXPECT_EQ(p::SendMessage(handle_, message, 1, 2), 0) << message;
    }
    EXPECT_TRUE(p::IsWindow(handle_));
}

// A state posted from a request thread while the window object goes is
// dropped: nothing reaches the handlers of the deleted host.
TEST(FeatureHostTest, AHistorySyncStateForAHostThatIsGoneIsDropped) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    auto* window = new ZRTomelWnd();  // never created
    auto heard = std::make_shared<int>(0);
    window->Features().OnHistorySyncState([heard](const std::wstring&, int) { ++*heard; });
    std::thread request(
        [window] { window->Features().PostHistorySyncState(kHistorySyncDone, L"gone-record"); });
    request.join();
    delete window;
    Pump();
    EXPECT_EQ(*heard, 0);
    p::ShutdownWindowSystem();
}

TEST(FeatureHostTest, ANumberTimerOrControlHasOneOwner) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    {
        ZRTomelWnd window;  // never created: its table is reserved from the start
        MCFeatureHost& host = window.Features();
        auto answer = [](WParam, LParam) -> std::optional<LResult> { return 0; };
        struct Case {
            const char* what;
            std::function<void()> take;
        };
        host.OnMessage(kMsgReloadUser, answer);
        host.OnTimer(1003, [] {});
        host.OnClick(L"closebutton", [](ZRNotifyMsg&) {});
        host.OnCommands(2000, 2009, [](int) {});
        struct NoSearch : IMainSearch {
            void StartSearch(const std::wstring&, bool) override {}
            void SearchTitle(const std::wstring&, bool) override {}
            void BackToSearchIndex() override {}
            const std::wstring& GetLastSearch() const override { return none; }
            std::wstring none;
        } search, other;
        host.ProvidesSearch(search);
        const Case cases[] = {
            {"WM_COMMAND itself", [&] { host.OnMessage(p::WM_COMMAND, answer); }},
            {"a command range overlapping another's start",
             [&] { host.OnCommands(1990, 2000, [](int) {}); }},
            {"a command range inside another", [&] { host.OnCommands(2003, 2004, [](int) {}); }},
            {"a command range overlapping another's end",
             [&] { host.OnCommands(2009, 2020, [](int) {}); }},
            {"a number the window answers", [&] { host.OnMessage(kMsgReloadShelf, answer); }},
            {"the copy-data hand-over", [&] { host.OnMessage(p::WM_COPYDATA, answer); }},
            {"a number another feature took", [&] { host.OnMessage(kMsgReloadUser, answer); }},
            {"a timer another feature took", [&] { host.OnTimer(1003, [] {}); }},
            {"a click another feature took",
             [&] { host.OnClick(L"closebutton", [](ZRNotifyMsg&) {}); }},
            {"a second search", [&] { host.ProvidesSearch(other); }},
        };
        for (const Case& c : cases) {
            try {
                c.take();
                ADD_FAILURE() << c.what << ": taken twice";
            } catch (const std::logic_error& error) {
                EXPECT_NE(std::string(error.what()).find("has an owner already"), std::string::npos)
                    << c.what;
            }
        }
        // Ranges side by side are separate owners; a command is handed to
        // its range's owner with its id, one outside every range to nobody.
        int handed = 0;
        host.OnCommands(2010, 2010, [&](int id) { handed = id; });
        host.OnCommands(1990, 1999, [](int) {});
        EXPECT_EQ(host.Dispatch(p::WM_COMMAND, 0x10000 | 2010, 0), std::optional<LResult>(0));
        EXPECT_EQ(handed, 2010);
        EXPECT_EQ(host.Dispatch(p::WM_COMMAND, 2011, 0), std::nullopt);
        // 2035 is the tray feature's to take.
        host.OnMessage(kMsgTrayIcon, answer);
    }
    p::ShutdownWindowSystem();
}

TEST_F(MainWindowSearchTest, TheSearchManagerTakesItsSitesOn2043) {
    ASSERT_NE(search_->GetSearchManager(), nullptr);
    EXPECT_EQ(search_->GetSearchManager()->SiteCount(), 0u);
    MCBookDataBase& database = MCBookDataBase::Instance();
    database.ExecSQL(schema::CreateSiteTableText(L"Site"));  // when the tables lack it
    database.ExecSQL(L"INSERT INTO Site (SiteID, SiteName) VALUES ('a', '甲站'), ('b', '乙站')");
    EXPECT_EQ(p::SendMessage(handle_, kMsgReloadSearchers, 0, 0), 0);
    EXPECT_EQ(search_->GetSearchManager()->SiteCount(), 2u);
}

class MainWindowStartSearchTest : public MainWindowSearchTest {
protected:
    void SetUp() override {
        startSearch_ = L"斗破";
        MainWindowSearchTest::SetUp();
    }
};

TEST_F(MainWindowStartSearchTest, TheStartKeywordIsSearchedOnceTheLayoutIsReady) {
    EXPECT_EQ(Id(kIdSearchEdit)->GetText(), L"斗破");
    EXPECT_EQ(search_->GetLastSearch(), L"斗破");
}

TEST(StartOptionsTest, OptionsAreReadWithoutRegardToCaseAndPrefix) {
    struct Case {
        std::vector<std::wstring> arguments;
        bool restart;
        bool convertDb;
        std::wstring setHome;
        std::wstring search;
    };
    const Case cases[] = {
        {{L"tomel"}, false, false, L"", L""},
        {{L"tomel", L"-search=关键词"}, false, false, L"", L"关键词"},
        {{L"tomel", L"-SEARCH:a b"}, false, false, L"", L"a b"},
        {{L"tomel", L"-Restart", L"-search=\"x\""}, true, false, L"", L"x"},
        // The value after a blank, as a shell passes "-search 凡人".
        {{L"tomel", L"-search", L"凡人"}, false, false, L"", L"凡人"},
        {{L"tomel", L"/SEARCH", L"x y"}, false, false, L"", L"x y"},
        {{L"tomel", L"-search", L"-restart"}, true, false, L"", L""},
        {{L"tomel", L"-search"}, false, false, L"", L""},
        {{L"tomel", L"-convertdb", L"-sethome=http://h/"}, false, true, L"http://h/", L""},
        {{L"tomel", L"-sethome="}, false, false, L"", L""},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> rest(c.arguments.begin() + 1, c.arguments.end());
        MCStartOptions options = ReadStartOptions(ZRCommandLine(rest));
        EXPECT_EQ(options.restart, c.restart) << c.arguments.size();
        EXPECT_EQ(options.convertDb, c.convertDb);
        EXPECT_EQ(options.setHome, c.setHome);
        EXPECT_EQ(options.search, c.search);
    }
}

// The process's own environment for one test: variables set, then restored.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(SingleInstanceStartTest, AnUnusableLockStartsTheOnlyCopyAndSaysWhy) {
    testing::TestTempDir runtime;
    const std::filesystem::path folder = runtime.Path() / "run";
    std::filesystem::create_directories(folder / "qelvo" / "qelvo@Tomel.lock");  // not a file
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder / "qelvo", std::filesystem::perms::owner_all);
    ScopedEnv env("XDG_RUNTIME_DIR", folder.string());
    ZRTomelApp app;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(TakeSingleInstance(app, MCStartOptions{}), MCInstanceClaim::Only);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("single-instance lock cannot be taken"), std::string::npos) << said;
    EXPECT_NE(said.find("qelvo@Tomel.lock"), std::string::npos) << said;
}

// A copy that holds the lock without a window that answers: one that is
// closing ends within the wait and the second start goes on as the only
// copy; one that does not end makes the second say so. "-restart" waits
// without a limit.
TEST(SingleInstanceStartTest, ASecondStartWaitsForAClosingCopyAndARestartForAnyCopy) {
    testing::TestTempDir runtime;
    const std::filesystem::path folder = runtime.Path() / "run";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ScopedEnv env("XDG_RUNTIME_DIR", folder.string());
    p::SingleInstance first;
    ASSERT_TRUE(first.Acquire(kMainInstanceName));
    ZRTomelApp second;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(TakeSingleInstance(second, MCStartOptions{}, 300), MCInstanceClaim::NoAnswer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller says it";
    EXPECT_FALSE(second.InstanceLock().Held());

    std::thread closing([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.Release();
    });
    EXPECT_EQ(TakeSingleInstance(second, MCStartOptions{}, 60000), MCInstanceClaim::Only);
    closing.join();
    EXPECT_TRUE(second.InstanceLock().Held());
    second.InstanceLock().Release();

    ASSERT_TRUE(first.Acquire(kMainInstanceName));
    MCStartOptions restart;
    restart.restart = true;
    std::thread ender([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.Release();
    });
    EXPECT_EQ(TakeSingleInstance(second, restart), MCInstanceClaim::Only);
    ender.join();
    EXPECT_TRUE(second.InstanceLock().Held());
}

TEST(ConvertDbStartTest, ALinkedDataFolderIsRefusedAsOnAPlainStart) {
    ASSERT_FALSE(p::IsWindowSystemRunning());
    testing::TestTempDir dir;
    const std::filesystem::path real = dir.Path() / "real";
    const std::filesystem::path link = dir.Path() / "link";
    std::filesystem::create_directories(real);
    std::filesystem::create_directory_symlink(real, link);
    ScopedEnv data("TOMEL_DATA_DIR", link.string());
    ScopedEnv display("DISPLAY", "");  // no message box: the refusal goes to standard error
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    const char* argv[] = {"tomel", "-convertdb"};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(InitInstance(2, argv));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("符号链接"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(real)) << "nothing written through the link";
}

// The shelf with the account's sync queue joined to it, as the program
// attaches them.
class ShelfSyncJoinTest : public MainWindowTest {
protected:
    ZRTomelWnd* MakeWindow() override {
        auto* window = new ZRTomelWnd();
        shelf_ = &window->Features().Add<MCShelfMainFeature>();
        auto& sync = window->Features().Add<MCSyncFeature>();
        join_ = &window->Features().Add<MCShelfSyncJoin>(*shelf_, sync);
        return window;
    }
    // The window ends as the program ends it: its close steps close the
    // shelf's pop-ups before the window goes.
    void TearDown() override {
        if (p::IsWindow(handle_)) p::SendMessage(handle_, p::WM_CLOSE, 0, 0);
        MainWindowTest::TearDown();
    }
    MCShelfMainFeature* shelf_ = nullptr;
    MCShelfSyncJoin* join_ = nullptr;
};

// Nobody is signed in: a category the shelf adds waits in the queue table
// for the next sign-in instead of being lost.
TEST_F(ShelfSyncJoinTest, ACategoryAddedOnTheShelfWaitsInTheSyncQueue) {
    MCCategoryStore store(*join_);
    ASSERT_EQ(store.Add(L"武侠"), MCCategoryResult::kDone);
    std::vector<MCSyncCategoryRecord> queued;
    ASSERT_TRUE(MCBookDataBase::Instance().GetSyncCategories(queued));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"AddCategory");
    EXPECT_EQ(queued[0].CategoryName, L"武侠");
}

}  // namespace
}  // namespace Korvane
