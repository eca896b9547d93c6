// The main window's first store page on a real X server: its load is asked
// for while the window is being created, before the window is shown and
// laid out, so that the web engine starts meanwhile; the load then ends
// with the ranking page, once, and the other store pages wait for their
// first showing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "StorePagesWindow.h"
#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/web/MCBookWeb.h"
#include "app/web/MCStorePages.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

namespace p = platform;

class StoreFirstPageDisplay : public testing::StorePagesWindow {};

TEST_F(StoreFirstPageDisplay, TheRankingLoadsFromTheWindowsCreationOnceAndAloneToItsEnd) {
    ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                              950, 680),
              nullptr);
    handle_ = window_->GetHWND();

    // Created, not yet shown nor laid out: the ranking's load is under way.
    EXPECT_FALSE(p::IsWindowVisible(handle_));
    MCBookWeb* rank = View(kIdRankWeb);
    ASSERT_NE(rank, nullptr);
    ASSERT_NE(rank->GetWebView(), nullptr);
    EXPECT_TRUE(pages_->IsViewLoaded(kIdRankWeb));
    EXPECT_FALSE(pages_->IsViewLoaded(kIdCategoryWeb));
    EXPECT_FALSE(pages_->IsViewLoaded(kIdStartWeb));

    window_->ShowWindow(true, true);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return window_->IsLayoutBuilt() && rank->HasDocument(); }, 20000));
    // The page marks its document; a second load (the layout's step asking
    // again) would come with a new document without the mark.
    EXPECT_EQ(testsupport::EvalScriptText(*rank, L"window.firstDocument = 1; document.title"),
              L"排行榜");
    testsupport::Idle(1500);
    EXPECT_EQ(testsupport::EvalScriptText(*rank, L"String(window.firstDocument)"), L"1");
    EXPECT_FALSE(pages_->IsViewLoaded(kIdCategoryWeb));
    EXPECT_FALSE(pages_->IsViewLoaded(kIdStartWeb));
}

}  // namespace
}  // namespace Korvane
