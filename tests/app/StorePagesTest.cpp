// The store's options in the main window: only the page shown at start (today's
// ranking) loads with the window, the category and search index pages load at
// their first showing (never again after), and each option shows its own page
// alone. The way back from a search leads to the page that searched, and a
// book clicked on a page is handed to the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/OffscreenDataFolder.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchOpenJoin.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCStorePages.h"
#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "database/Schema.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "support/ScopedEnv.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;

class StorePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(runtime_.Path(), fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_TRUE(testsupport::StartOffscreenWithDatabase(dir_));
        window_ = new ZRTomelWnd();
        auto& shelf = window_->Features().Add<MCShelfMainFeature>();
        window_->Features().Add<MCSearchOpenJoin>(shelf);
        pages_ = &window_->Features().Add<MCStorePages>();
        auto& sync = window_->Features().Add<MCSyncFeature>();
        searchFeature_ = &window_->Features().Add<MCSearchFeature>(sync);
        search_ = searchFeature_->Search();
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        testsupport::PumpPending();
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
    }
    bool Visible(const wchar_t* page) const {
        ZRControl* control = window_->FindControlByName(page);
        return control && control->IsVisible();
    }
    std::vector<int> Loaded() const {
        std::vector<int> loaded;
        for (int id : {kIdRankWeb, kIdCategoryWeb, kIdStartWeb}) {
            if (pages_->IsViewLoaded(id)) loaded.push_back(id);
        }
        return loaded;
    }

    // Opening a book fills the hand-off block; no reader of another test or
    // session is found in the runtime folder of the test's own.
    testing::TestTempDir runtime_;
    tomel_test::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
    tomel_test::ScopedEnv siteEnv_{"TOMEL_DEFAULT_SITE_ID", "qidian"};
    testing::TestTempDir dir_;
    ZRTomelWnd* window_ = nullptr;
    MCStorePages* pages_ = nullptr;
    MCSearchFeature* searchFeature_ = nullptr;
    MCMainSearch* search_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(StorePagesTest, OnlyTheFirstPageLoadsAtStartAndEachOtherAtItsFirstShowing) {
    EXPECT_EQ(Loaded(), std::vector<int>{kIdRankWeb});
    EXPECT_TRUE(Visible(L"todayview"));
    EXPECT_FALSE(Visible(L"categoryview"));
    EXPECT_FALSE(Visible(L"searchview"));

    struct Step {
        int option;
        const wchar_t* shown;
        std::vector<int> loaded;
    };
    const Step steps[] = {
        {kIdCategoryOption, L"categoryview", {kIdRankWeb, kIdCategoryWeb}},
        {kIdTodayOption, L"todayview", {kIdRankWeb, kIdCategoryWeb}},
        {kIdSearchIndexOption, L"searchview", {kIdRankWeb, kIdCategoryWeb, kIdStartWeb}},
        {kIdCategoryOption, L"categoryview", {kIdRankWeb, kIdCategoryWeb, kIdStartWeb}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        auto* option = window_->FindControl<ZROption>(step.option);
        ASSERT_NE(option, nullptr);
        option->Selected(true);
        testsupport::PumpPending();
        for (const wchar_t* page : {L"todayview", L"categoryview", L"searchview"}) {
            EXPECT_EQ(Visible(page), std::wstring(page) == step.shown);
        }
        EXPECT_EQ(Loaded(), step.loaded);
    }
}

// The category page is told which category to show at its first paint, once.
TEST_F(StorePagesTest, TheCategoryPagesFirstPaintShowsItsFirstCategory) {
    EXPECT_FALSE(pages_->IsCategoryPageShown());
    window_->FindControl<ZROption>(kIdCategoryOption)->Selected(true);
    for (int i = 0; i < 20 && !pages_->IsCategoryPageShown(); ++i) {
        p::UpdateWindow(handle_);
        testsupport::PumpPending();
    }
    EXPECT_TRUE(pages_->IsCategoryPageShown());
}

// A page's search is a title search, whatever kind the box was set to; the
// box's placeholder follows the kind.
TEST_F(StorePagesTest, APagesSearchGoesBackToTheTitleKind) {
    ZRControl* hint = window_->FindControlByName(L"searchhint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByName));
    window_->FindControl<ZROption>(L"searchbyauthor")->Selected(true);
    testsupport::PumpPending();
    EXPECT_EQ(search_->GetSearchKind(), 1);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByAuthor));

    pages_->Search(L"剑来", 0, kIdRankWeb);
    EXPECT_EQ(search_->GetSearchKind(), 0);
    EXPECT_EQ(search_->GetLastSearch(), L"剑来");
    EXPECT_EQ(search_->GetReturnOption(), kIdTodayOption);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByName));
}

// The way back from the results selects the store option the search came
// from, once: a search of the ranking or the category page leads back to that
// page, any other search to the search index, also while the ranking was
// selected when the search began.
TEST_F(StorePagesTest, TheWayBackFromTheResultsLeadsToThePageThatSearched) {
    struct Step {
        int from;  // the page view that searched; 0: the search box
        const wchar_t* shown;
    };
    const Step steps[] = {
        {0, L"searchview"}, {kIdRankWeb, L"todayview"}, {kIdCategoryWeb, L"categoryview"},
        {0, L"searchview"}, {kIdRankWeb, L"todayview"}, {kIdStartWeb, L"searchview"},
    };
    ASSERT_TRUE(window_->FindControl<ZROption>(kIdTodayOption)->IsSelected());
    ZRControl* results = window_->FindControlById(kIdSearchPage);
    ASSERT_NE(results, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        if (step.from == 0) {
            search_->StartSearch(L"剑来", false);
        } else {
            pages_->Search(L"剑来", 0, step.from);
        }
        testsupport::PumpPending();
        ASSERT_TRUE(results->IsVisible());
        window_->BackToSearchIndex();
        testsupport::PumpPending();
        EXPECT_FALSE(results->IsVisible());
        for (const wchar_t* page : {L"todayview", L"categoryview", L"searchview"}) {
            EXPECT_EQ(Visible(page), std::wstring(page) == step.shown) << page;
        }
        EXPECT_EQ(search_->GetReturnOption(), kIdSearchIndexOption);
    }
}

// A book clicked on the ranking: searched for by its name, its information
// stored as the default site's book, and handed to the reader.
TEST_F(StorePagesTest, ABookOfThePageIsSearchedForAndHandedToTheReader) {
    MCBookDataBase& database = MCBookDataBase::Instance();
    database.ExecSQL(schema::CreateSiteTableText(L"Site"));
    database.ExecSQL(L"INSERT INTO Site (SiteID, SiteName) VALUES ('qidian', '起点书站')");
    pages_->GotoBook(L"凡人修仙传", L"1024", L"第两千章 飞升", 1, kIdRankWeb);
    EXPECT_EQ(search_->GetLastSearch(), L"凡人修仙传");
    EXPECT_EQ(search_->GetReturnOption(), kIdTodayOption);
    EXPECT_EQ(searchFeature_->SearchBookCount(), 1u);

    MCBookRecord row;
    ASSERT_TRUE(database.GetBook(L"qidian", L"1024", row));
    EXPECT_EQ(row.StoryName, L"凡人修仙传");
    EXPECT_EQ(row.SiteName, L"起点书站");
    EXPECT_EQ(row.StoryLastInfo, L"第两千章 飞升");
    EXPECT_GT(row.ReadTime, 0);

    // The block the reader reads names the book, from its chapter list.
    ZRDataShare block;
    ASSERT_TRUE(block.Open());
    ZRDataShare::Texts texts;
    std::uint8_t flag = 9;
    ASSERT_TRUE(block.Get(texts, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(texts[ZRDataShare::kSiteId], L"qidian");
    EXPECT_EQ(texts[ZRDataShare::kStoryId], L"1024");
    EXPECT_EQ(texts[ZRDataShare::kChapterId], L"");
    EXPECT_EQ(texts[ZRDataShare::kStoryName], L"凡人修仙传");
}

// Without a book id nothing opens; the page's search still runs.
TEST_F(StorePagesTest, ABookWithoutItsIdIsOnlySearchedFor) {
    pages_->GotoBook(L"遮天", L"", L"", 1, kIdCategoryWeb);
    EXPECT_EQ(search_->GetLastSearch(), L"遮天");
    EXPECT_EQ(search_->GetReturnOption(), kIdCategoryOption);
    EXPECT_EQ(searchFeature_->SearchBookCount(), 0u);
    MCBookRecord row;
    EXPECT_FALSE(MCBookDataBase::Instance().GetBook(L"qidian", L"", row));
}

}  // namespace
}  // namespace Korvane
