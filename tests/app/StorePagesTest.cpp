// The store's options in the main window: only the page shown at start (today's
// ranking) loads with the window, the category and search index pages load at
// their first showing (never again after), and each option shows its own page
// alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/OffscreenDataFolder.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCStorePages.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;

class StorePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartOffscreenWithDatabase(dir_));
        window_ = new ZRTomelWnd();
        pages_ = &window_->Features().Add<MCStorePages>();
        auto& sync = window_->Features().Add<MCSyncFeature>();
        search_ = window_->Features().Add<MCSearchFeature>(sync).Search();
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
        ZRControl* control = window_->paintManager.FindControlByName(page);
        return control && control->IsVisible();
    }
    std::vector<int> Loaded() const {
        std::vector<int> loaded;
        for (int id : {kIdRankWeb, kIdCategoryWeb, kIdStartWeb}) {
            if (pages_->IsViewLoaded(id)) loaded.push_back(id);
        }
        return loaded;
    }

    testing::TestTempDir dir_;
    ZRTomelWnd* window_ = nullptr;
    MCStorePages* pages_ = nullptr;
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
        auto* option = window_->paintManager.FindControl<ZROption>(step.option);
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
    window_->paintManager.FindControl<ZROption>(kIdCategoryOption)->Selected(true);
    for (int i = 0; i < 20 && !pages_->IsCategoryPageShown(); ++i) {
        p::UpdateWindow(handle_);
        testsupport::PumpPending();
    }
    EXPECT_TRUE(pages_->IsCategoryPageShown());
}

// A page's search is a title search, whatever kind the box was set to; the
// box's placeholder follows the kind.
TEST_F(StorePagesTest, APagesSearchGoesBackToTheTitleKind) {
    ZRControl* hint = window_->paintManager.FindControlByName(L"searchhint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByName));
    window_->paintManager.FindControl<ZROption>(L"searchbyauthor")->Selected(true);
    testsupport::PumpPending();
    EXPECT_EQ(search_->GetSearchKind(), 1);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByAuthor));

    pages_->Search(L"剑来", 0, kIdRankWeb);
    EXPECT_EQ(search_->GetSearchKind(), 0);
    EXPECT_EQ(search_->GetLastSearch(), L"剑来");
    EXPECT_EQ(pages_->GetReturnOption(), kIdTodayOption);
    EXPECT_EQ(hint->GetText(), LoadStringResource(kStrSearchByName));
}

}  // namespace
}  // namespace Korvane
