// The store page's side panel on a real X server: the hot books of the
// stand-in service as name links, a link searching for its book and asking
// for the books related to it, the refresh button, the waiting words while
// the service has not answered and the empty state when it cannot be
// reached. Beside it, the store's pages list the books the service knows,
// read from its static address.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServiceWorld.h"
#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/sidepanel/MCSidePanelFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCBookWeb.h"
#include "app/web/MCPageRequest.h"
#include "app/web/MCStorePages.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/MCBookLists.h"
#include "service/ResourcePack.h"
#include "service/ServiceRequests.h"
#include "shared/MCStrings.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "support/ScreenBand.h"
#include "support/ScriptCall.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class SidePanelDisplay : public tomel_test::ServiceWorld {
protected:
    static void SetUpTestSuite() {
        ServiceWorld::SetUpTestSuite();
        // Books the service has learnt through uploads.
        for (const wchar_t* name : {L"剑来", L"雪中悍刀行", L"将夜"}) {
            MCBookRecord book;
            book.SiteName = L"书海阁";
            book.SiteID = L"site1";
            book.StoryName = name;
            book.StoryAuthor = name == std::wstring(L"将夜") ? L"猫腻" : L"烽火戏诸侯";
            book.StoryClass = L"仙侠";
            MCBookLists::UploadBook(book);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Service().UploadedBooks().size() < 3 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void SetUp() override {
        if (!p::InitWindowSystem(p::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(tomel_test::W(DataFolder() + "/data/idata.dll"));
        db.EnsureTables();
        Service().ClearRequests();
    }
    // storePages: with the store's pages; staticDomain: handed the service's
    // static address, as the program's start asks for it.
    void Open(bool storePages = false, bool staticDomain = true) {
        window_ = new ZRTomelWnd();
        sync_ = &window_->Features().Add<MCSyncFeature>();
        window_->Features().Add<MCSidePanelFeature>(*sync_);
        search_ = window_->Features().Add<MCSearchFeature>(*sync_).Search();
        if (storePages) {
            pages_ = &window_->Features().Add<MCStorePages>();
            // As the program's start asks for it, before the pages load.
            if (staticDomain) window_->SetStaticDomain(FetchStaticDomain());
        }
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  1100, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        ASSERT_TRUE(PumpUntil([&] { return window_->IsLayoutBuilt(); }));
        ShowStorePage();
    }
    void TearDown() override {
        // What a test held or fixed goes back to the service's own answers.
        Service().HoldReplies(std::string(), false);
        Service().SetFixedReply("/pc/PcInf/hotBooks", 0, "");
        if (handle_ && p::IsWindow(handle_)) p::DestroyWindow(handle_);
        Pump();
        p::ShutdownWindowSystem();
    }
    void Screenshot(const std::string& name) {
        for (int i = 0; i < 30; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fs::create_directories(TOMEL_ARTEFACTS_DIR);
        const std::string command =
            "import -window root '" + std::string(TOMEL_ARTEFACTS_DIR) + "/" + name + "' 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) pclose(pipe);
    }
    void ClickAt(ZRControl* control) {
        const ZRRect r = control->GetPos();
        const p::LParam at = ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
        p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, at);
        p::SendMessage(handle_, p::WM_LBUTTONDOWN, p::MK_LBUTTON, at);
        p::SendMessage(handle_, p::WM_LBUTTONUP, 0, at);
        Pump();
    }
    void ShowStorePage() {
        ClickAt(Control(L"storetab"));
        ASSERT_TRUE(PumpUntil([&] { return Control(L"storepage")->IsVisible(); }));
    }
    ZRContainer* List(const wchar_t* name) { return window_->FindControl<ZRContainer>(name); }
    ZRControl* Control(const wchar_t* name) { return window_->FindControlByName(name); }
    std::vector<std::wstring> Links(const wchar_t* name) {
        std::vector<std::wstring> texts;
        ZRContainer* list = List(name);
        for (int i = 0; list && i < list->GetCount(); ++i) {
            ZRControl* link = list->GetItemAt(i);
            if (link->GetTag() == kBookLinkTag) texts.push_back(link->GetText());
        }
        return texts;
    }
    int Count(const std::string& path) {
        int n = 0;
        for (const auto& r : Service().Requests()) n += r.path == path;
        return n;
    }

    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCSyncFeature* sync_ = nullptr;
    MCMainSearch* search_ = nullptr;
    MCStorePages* pages_ = nullptr;
};

// The text a store view shows, once its page has loaded.
std::wstring PageText(ZRTomelWnd& window, int id) {
    auto* view = window.FindControl<MCBookWeb>(id);
    if (!view || !view->HasDocument()) return {};
    return testsupport::EvalScriptText(*view, L"document.body ? document.body.innerText : ''");
}

// The ranking's first three rows' rank badges as bands of the screen, a few
// pixels inside their rounded edges, for the view whose page's top left
// corner lies at (left, top) of the screen.
std::vector<testsupport::ScreenBand> RankBadges(MCBookWeb& view, int left, int top) {
    const std::wstring boxes = testsupport::EvalScriptText(
        view,
        L"Array.prototype.slice.call(document.querySelectorAll('#books .rank'), 0, 3)"
        L".map(function (e) { var r = e.getBoundingClientRect();"
        L" return [r.left, r.top, r.width, r.height].map(Math.round).join(' '); })"
        L".join(';')");
    std::vector<testsupport::ScreenBand> bands;
    std::istringstream in(p::WideToUtf8(boxes));
    for (std::string box; std::getline(in, box, ';');) {
        testsupport::ScreenBand b;
        if (std::sscanf(box.c_str(), "%d %d %d %d", &b.x, &b.y, &b.width, &b.height) != 4) continue;
        bands.push_back({left + b.x + 4, top + b.y + 4, b.width - 8, b.height - 8});
    }
    return bands;
}

// Whether the ranking's page is drawn as it will stay, by its own account:
// loaded, its rows in place of the waiting rows, the first three rows' rank
// badges numbered and in the accent colour, its fonts and images loaded, no
// animation running, and a frame drawn since. "complete", or what is still
// awaited.
constexpr const wchar_t* kRankingComplete =
    LR"((function () {
  var books = document.getElementById('books'), loading = document.getElementById('loading');
  if (document.readyState !== 'complete' || !books || books.classList.contains('hidden') ||
      !loading || !loading.classList.contains('hidden')) return 'the rows';
  var ranks = Array.prototype.slice.call(books.querySelectorAll('.book .rank'), 0, 3);
  var styled = ranks.length === 3 && ranks.every(function (e, i) {
    var r = e.getBoundingClientRect();
    return e.textContent === String(i + 1) && r.width > 0 && r.height > 0 &&
           getComputedStyle(e).backgroundColor === 'rgb(47, 111, 221)'; });
  if (!styled) return 'the rank badges';
  if (document.fonts && document.fonts.status !== 'loaded') return 'the fonts';
  if (!Array.prototype.every.call(document.images, function (i) { return i.complete; }))
    return 'the images';
  if (document.getAnimations && document.getAnimations().length) return 'an animation';
  if (!window.rankingDrawn) {
    window.rankingDrawn = 'asked';
    requestAnimationFrame(function () {
      setTimeout(function () { window.rankingDrawn = 'drawn'; }, 0); });
  }
  return window.rankingDrawn === 'drawn' ? 'complete' : 'a frame';
})())";

// Whether the screen shows each badge in the accent colour, round its
// number: the ranking's first rows, not the waiting rows.
bool BadgesShown(const std::vector<testsupport::ScreenBand>& badges) {
    for (const testsupport::ScreenBand& b : badges) {
        if (b.CountColour("#2F6FDD") * 2 < static_cast<long>(b.width) * b.height) return false;
    }
    return !badges.empty();
}

// Today's ranking, then the categories: the books come from the service's
// static address, and each option shows its own page.
TEST_F(SidePanelDisplay, StorePagesListTheBooksTheServiceKnows) {
    ExtractResourcePackAt(p::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
                          GetDataFolder());
    Open(true);
    ASSERT_FALSE(window_->GetStaticDomain().empty());
    ASSERT_TRUE(PumpUntil([&] {
        const std::wstring text = PageText(*window_, kIdRankWeb);
        return text.find(L"剑来") != std::wstring::npos && text.find(L"将夜") != std::wstring::npos;
    })) << p::WideToUtf8(PageText(*window_, kIdRankWeb));
    // The other pages load when they first show.
    EXPECT_FALSE(window_->FindControl<MCBookWeb>(kIdCategoryWeb)->HasDocument());
    Screenshot("store-today.png");

    window_->FindControl<ZROption>(kIdCategoryOption)->Selected(true);
    ASSERT_TRUE(PumpUntil([&] {
        const std::wstring text = PageText(*window_, kIdCategoryWeb);
        return text.find(L"仙侠") != std::wstring::npos && text.find(L"猫腻") != std::wstring::npos;
    })) << p::WideToUtf8(PageText(*window_, kIdCategoryWeb));
    EXPECT_FALSE(Control(L"todayview")->IsVisible());
    EXPECT_TRUE(Control(L"categoryview")->IsVisible());
    Screenshot("store-categories.png");

    // The search index offers the books people read as words to search.
    window_->FindControl<ZROption>(kIdSearchIndexOption)->Selected(true);
    ASSERT_TRUE(PumpUntil([&] {
        return PageText(*window_, kIdStartWeb).find(L"雪中悍刀行") != std::wstring::npos;
    })) << p::WideToUtf8(PageText(*window_, kIdStartWeb));
    Screenshot("store-search-index.png");
}

// 今日推荐 and 换一批 repainted together, far apart above and beside the
// ranking, leave the ranking's page on the screen as it was.
TEST_F(SidePanelDisplay, RepaintingTheOptionAndTheRefreshButtonLeavesTheRankingWhole) {
    ExtractResourcePackAt(p::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
                          GetDataFolder());
    Open(true);
    ASSERT_TRUE(PumpUntil([&] {
        return PageText(*window_, kIdRankWeb).find(L"剑来") != std::wstring::npos &&
               Links(L"hotbooks").size() == 3;
    }));
    auto& rank = *window_->FindControl<MCBookWeb>(kIdRankWeb);
    std::wstring awaited;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return (awaited = testsupport::EvalScriptText(rank, kRankingComplete)) == L"complete";
        },
        30))
        << "the ranking's page still awaits " << p::WideToUtf8(awaited);
    p::Point origin{0, 0};
    p::ClientToScreen(handle_, &origin);
    const ZRRect view = rank.GetPos();
    const testsupport::ScreenBand page{origin.x + view.left + 4, origin.y + view.top + 4,
                                       view.right - view.left - 8, view.bottom - view.top - 8};
    const std::vector<testsupport::ScreenBand> badges =
        RankBadges(rank, origin.x + view.left, origin.y + view.top);
    ASSERT_EQ(badges.size(), 3u);
    // The page as drawn, kept once, when the screen shows the frame the page
    // says is complete: its badges in the accent colour, where the waiting
    // rows' grey ones and the waiting words lay (the screen lags the page).
    ASSERT_TRUE(PumpUntil([&] { return BadgesShown(badges); }, 30))
        << "the screen never showed the ranking's rows";
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    const std::string kept = std::string(TOMEL_ARTEFACTS_DIR) + "/ranking-before.png";
    ASSERT_TRUE(page.Read(kept).HasText()) << "the ranking kept (ranking-before.png) has no text";
    const long area = static_cast<long>(page.width) * page.height;

    ZRControl* today = Control(L"todayoption");
    ZRControl* refresh = Control(L"hotrefresh");
    const ZRRect button = refresh->GetPos();
    const p::Point watch{button.left + 6, (button.top + button.bottom) / 2};
    auto painted = [&] {
        const p::Bitmap* surface = p::GetWindowSurface(handle_);
        if (!surface) return std::string();
        const std::uint32_t argb = surface->GetPixel(watch.x, watch.y);
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", (argb >> 16) & 0xFF,
                      (argb >> 8) & 0xFF, argb & 0xFF);
        return std::string(colour);
    };
    auto shown = [&] { return testsupport::ScreenPixel(origin.x + watch.x, origin.y + watch.y); };
    // Clicks as the user gives them, through the X server.
    auto click = [&](ZRControl* control) {
        const ZRRect r = control->GetPos();
        testsupport::Xdo(
            testsupport::At(origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2) +
            " click 1");
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string normal = painted();
        click(today);
        click(refresh);
        // The button, hot under the pointer, has reached the screen.
        ASSERT_TRUE(PumpUntil([&] {
            const std::string hot = painted();
            return hot != normal && shown() == hot;
        })) << "before "
            << normal << ", painted " << painted() << ", shown " << shown();
        EXPECT_TRUE(page.Shows(kept))
            << "the ranking on the screen differs from the one kept (ranking-before.png) in "
            << page.PixelsApartFrom(kept) << " of " << area << " pixels"
            << (BadgesShown(badges) ? "" : "; the ranking's rows are gone from it");
        Screenshot("ranking-after-refresh.png");
        // The pointer leaves the button.
        testsupport::Xdo(testsupport::At(origin.x + button.left - 120, origin.y + button.top));
        ASSERT_TRUE(PumpUntil([&] { return painted() == normal && shown() == normal; }));
    }
}

// Without the static address the ranking asks the program for its lists
// (gotoUrl): the program asks the service and hands the answer to the page's
// "successCallback".
TEST_F(SidePanelDisplay, WithoutTheStaticAddressTheRankingAsksThroughTheProgram) {
    ExtractResourcePackAt(p::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
                          GetDataFolder());
    Open(true, false);
    ASSERT_TRUE(window_->GetStaticDomain().empty());
    ASSERT_TRUE(PumpUntil([&] {
        const std::wstring text = PageText(*window_, kIdRankWeb);
        return text.find(L"剑来") != std::wstring::npos && text.find(L"将夜") != std::wstring::npos;
    })) << p::WideToUtf8(PageText(*window_, kIdRankWeb));
    std::vector<std::string> asked;
    for (const auto& r : Service().Requests()) {
        if (r.path == "/pc/page/rank") asked.push_back(r.target);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"/pc/page/rank?list=hot"});
    EXPECT_NE(pages_->PageRequest().ReplyText().find(L"/pc/page/rank"), std::wstring::npos);

    // Another list of the page: asked the same way, answered to the page.
    EXPECT_EQ(testsupport::EvalScriptText(
                  *window_->FindControl<MCBookWeb>(kIdRankWeb),
                  L"document.querySelector('[data-list=end]').click(), 'clicked'"),
              L"clicked");
    ASSERT_TRUE(PumpUntil(
        [&] { return Count("/pc/page/rank") == 2 && !pages_->PageRequest().IsRunning(); }));
    Pump();
    EXPECT_NE(pages_->PageRequest().ReplyText().find(L"\"list\":\"end\""), std::wstring::npos);
    EXPECT_NE(PageText(*window_, kIdRankWeb).find(L"暂时没有排行数据"), std::wstring::npos);
    Screenshot("store-today-asked.png");
}

// The service cannot be reached: both lists show their empty state.
TEST_F(SidePanelDisplay, OfflineListsShowTheirEmptyState) {
    tomel_test::ScopedEnv away("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return !sync_->BookLists().IsRunning(MCBookLists::kHotBooks); }));
    ASSERT_TRUE(PumpUntil([&] { return Control(L"hotempty")->IsVisible(); }));
    EXPECT_TRUE(Links(L"hotbooks").empty());
    EXPECT_FALSE(Control(L"hotloading")->IsVisible());
    EXPECT_TRUE(Control(L"relatedempty")->IsVisible());
    Screenshot("side-panel-offline.png");
}

// The hot books' box, while the service holds its answer: the waiting
// words, never the empty state; then the books. Asked again (换一批), it
// waits again, and says there are none only once the request failed or
// brought no book.
TEST_F(SidePanelDisplay, HotBooksWaitForTheirAnswerThenShowItOrTheEmptyState) {
    const std::string path = "/pc/PcInf/hotBooks";
    // What the box shows: "loading", "empty", "links:<n>", or more than one.
    auto state = [&] {
        std::string parts;
        auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : "+") + part; };
        auto visible = [&](const wchar_t* name) {
            ZRControl* box = Control(name);
            return box && box->IsVisible();
        };
        if (visible(L"hotloading")) add("loading");
        if (visible(L"hotempty")) add("empty");
        if (!Links(L"hotbooks").empty()) add("links:" + std::to_string(Links(L"hotbooks").size()));
        return parts;
    };
    // Lets the window paint for a while with the request under way, and
    // tells whether it still is.
    auto waiting = [&] {
        if (!PumpUntil([&] { return sync_->BookLists().IsRunning(MCBookLists::kHotBooks); })) {
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return sync_->BookLists().IsRunning(MCBookLists::kHotBooks);
    };
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    const Case failures[] = {
        {"an error status", 500, R"({"result":"ok","books":[{"id":"1","title":"将夜"}]})"},
        {"a page that is no JSON", 200, "<html><body>请先登录网络</body></html>"},
        {"no book", 200, R"({"result":"ok","books":[]})"},
    };
    // The first answer, and each 换一批 while the box holds no book: the
    // box waits, then says that there are none.
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        const Case& c = failures[i];
        SCOPED_TRACE(c.what);
        Service().SetFixedReply(path, c.status, c.body);
        Service().HoldReplies(path, true);
        if (i == 0) {
            Open();
        } else {
            ClickAt(Control(L"hotrefresh"));
        }
        ASSERT_TRUE(waiting());
        EXPECT_EQ(state(), "loading");
        if (i == 0) Screenshot("side-panel-hot-waiting.png");
        Service().HoldReplies(path, false);
        EXPECT_TRUE(PumpUntil([&] { return state() == "empty"; })) << state();
    }
    Screenshot("side-panel-hot-none.png");
    Service().SetFixedReply(path, 0, "");
    ClickAt(Control(L"hotrefresh"));
    ASSERT_TRUE(PumpUntil([&] { return state() == "links:3"; })) << state();
    // Books shown stay while 换一批 asks, and when it fails or brings none.
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        Service().SetFixedReply(path, c.status, c.body);
        Service().HoldReplies(path, true);
        ClickAt(Control(L"hotrefresh"));
        ASSERT_TRUE(waiting());
        EXPECT_EQ(state(), "links:3");
        Service().HoldReplies(path, false);
        ASSERT_TRUE(
            PumpUntil([&] { return !sync_->BookLists().IsRunning(MCBookLists::kHotBooks); }));
        Pump();
        EXPECT_EQ(state(), "links:3");
    }
}

TEST_F(SidePanelDisplay, HotBooksSearchAndBringTheirRelatedBooks) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Links(L"hotbooks").size() == 3; }));
    EXPECT_FALSE(Control(L"hotempty")->IsVisible());
    EXPECT_EQ(Count("/pc/PcInf/hotBooks"), 1);
    ZRContainer* hot = List(L"hotbooks");
    ZRControl* first = hot->GetItemAt(0);
    EXPECT_EQ(first->GetFixedHeight(), 26);      // the fixed row height
    EXPECT_FALSE(first->GetUserData().empty());  // the service's book id
    Screenshot("side-panel.png");

    // A name searches for exactly that book and asks for its relations.
    ZRControl* sword = nullptr;
    for (int i = 0; i < hot->GetCount(); ++i) {
        if (hot->GetItemAt(i)->GetText() == L"剑来") sword = hot->GetItemAt(i);
    }
    ASSERT_NE(sword, nullptr);
    ClickAt(sword);
    EXPECT_EQ(search_->GetLastSearch(), L"剑来");
    EXPECT_EQ(window_->FindControlById(kIdSearchEdit)->GetText(), L"剑来");
    ASSERT_TRUE(PumpUntil([&] { return !Links(L"relatedbooks").empty(); }));
    const std::vector<std::wstring> related = Links(L"relatedbooks");
    EXPECT_NE(std::find(related.begin(), related.end(), L"雪中悍刀行"), related.end());
    EXPECT_EQ(std::find(related.begin(), related.end(), L"剑来"), related.end());
    EXPECT_FALSE(Control(L"relatedempty")->IsVisible());

    // The refresh button asks again and the list is rebuilt, not doubled.
    ClickAt(Control(L"shelftab"));
    ShowStorePage();
    ClickAt(Control(L"hotrefresh"));
    ASSERT_TRUE(PumpUntil([&] {
        return Count("/pc/PcInf/hotBooks") == 2 &&
               !sync_->BookLists().IsRunning(MCBookLists::kHotBooks);
    }));
    Pump();
    EXPECT_EQ(Links(L"hotbooks").size(), 3u);
    Screenshot("side-panel-related.png");
}

// The page request keeps one request: a new path retires the one still
// running, so the reply kept is always the last path's. A failed request
// keeps nothing.
class PageRequestTest : public tomel_test::ServiceWorld {
protected:
    static bool WaitForEnd(MCPageRequest& request) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (request.IsRunning() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !request.IsRunning();
    }
};

// The reply travels to its handler on the UI thread, never inside the
// request's thread, and not at all once the request object is gone.
TEST_F(PageRequestTest, TheReplyReachesItsHandlerOnlyOnTheUiThreadWhileTheRequestLives) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    std::vector<std::wstring> heard;
    auto request = std::make_unique<MCPageRequest>();
    request->OnReply([&heard](const std::wstring& reply) { heard.push_back(reply); });
    request->Send(L"/pc/page/rank?list=hot");
    ASSERT_TRUE(WaitForEnd(*request));
    EXPECT_TRUE(heard.empty());
    Pump();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(L"\"list\":\"hot\""), std::wstring::npos) << p::WideToUtf8(heard[0]);

    request->Send(L"/pc/page/rank?list=end");
    ASSERT_TRUE(WaitForEnd(*request));
    request.reset();  // before the UI thread takes the reply
    Pump();
    EXPECT_EQ(heard.size(), 1u);
    p::ShutdownWindowSystem();
}

TEST_F(PageRequestTest, ANewPathRetiresTheRunningOneAndAFailureKeepsNothing) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    MCPageRequest request;
    request.Send(L"/pc/page/rank?list=hot");
    request.Send(L"/pc/page/rank?list=end");
    ASSERT_TRUE(WaitForEnd(request));
    Pump();
    const std::wstring reply = request.ReplyText();
    EXPECT_NE(reply.find(L"\"list\":\"end\""), std::wstring::npos) << p::WideToUtf8(reply);
    EXPECT_NE(reply.find(L"\"result\":\"ok\""), std::wstring::npos) << p::WideToUtf8(reply);

    tomel_test::ScopedEnv away("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1");
    MCPageRequest failing;
    failing.Send(L"/pc/page/rank?list=hot");
    ASSERT_TRUE(WaitForEnd(failing));
    Pump();
    EXPECT_TRUE(failing.ReplyText().empty());
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
