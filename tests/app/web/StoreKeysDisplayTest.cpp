// Tab in the main window on a real X server, with real keys: in a store
// page it moves through the page's own fields, past the last one (Shift+Tab:
// the first) on to the window's next (previous) control, and from the
// window's controls into the page again at its first (last) field; from the
// header's open search box it goes on to the next control and takes the
// keyboard with it.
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
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"
#include "shared/MCStrings.h"
#include "support/FocusSteps.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

namespace p = platform;

class StoreKeys : public testing::StorePagesWindow {
protected:
    // The text of the page's focused element; "BODY" when none is.
    static constexpr const wchar_t* kPageFocus =
        L"document.activeElement && document.activeElement !== document.body ?"
        L" document.activeElement.textContent.trim() : 'BODY'";
    // Presses the step's key and waits until the window's focus and, in the
    // ranking's page, the page's are where the step says.
    ::testing::AssertionResult KeyTo(const testsupport::FocusStep& step) {
        return testsupport::KeyMovesFocus(*window_, *rank_, kPageFocus, step);
    }
    void ShowWithTheRanking() {
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  950, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        rank_ = View(kIdRankWeb);
        ASSERT_NE(rank_, nullptr);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                return window_->IsLayoutBuilt() && rank_->HasDocument() &&
                       testsupport::EvalScriptText(*rank_, L"document.readyState") == L"complete";
            },
            20000, 50));
    }

    MCBookWeb* rank_ = nullptr;
};

// The ranking's fields are its three list tabs; in the window's order the
// side panel's refresh button comes after the page, the search options
// before it.
TEST_F(StoreKeys, TabLeavesTheStorePageAtItsEndsAndComesBackIn) {
    ShowWithTheRanking();
    rank_->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return p::GetFocus() == rank_->GetHostWindow() &&
                   testsupport::EvalScriptText(*rank_, kPageFocus) == L"BODY";
        },
        10000, 50));
    const testsupport::FocusStep steps[] = {
        {"Tab", L"rankweb", L"热门"},       {"Tab", L"rankweb", L"新书"},
        {"Tab", L"rankweb", L"完本"},       {"Tab", L"hotrefresh", L""},
        {"shift+Tab", L"rankweb", L"完本"}, {"shift+Tab", L"rankweb", L"新书"},
        {"shift+Tab", L"rankweb", L"热门"}, {"shift+Tab", L"searchoption", L""},
        {"Tab", L"rankweb", L"热门"},
    };
    for (const testsupport::FocusStep& s : steps) ASSERT_TRUE(KeyTo(s));
}

// From the header's open search box Tab goes on to the next control and
// takes the keyboard with it: what is typed then no longer lands in the box.
TEST_F(StoreKeys, TabLeavesTheOpenSearchBox) {
    ShowWithTheRanking();
    ZRControl* edit = window_->FindControlById(111);
    ASSERT_NE(edit, nullptr);
    const ZRRect r = edit->GetPos();
    p::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    p::ClientToScreen(handle_, &at);
    // The first click focuses the box, the second opens it.
    for (int i = 0; i < 2 && p::GetFocus() == handle_; ++i) {
        testsupport::Xdo(testsupport::At(at.x, at.y) + " click 1");
        testsupport::PumpUntil([&] { return p::GetFocus() != handle_; }, 3000, 50);
    }
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return p::GetFocus() && p::GetParent(p::GetFocus()) == handle_; }, 5000, 50));
    testsupport::Xdo("type --delay 60 abc");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return edit->GetText() == L"abc"; }, 5000, 50));

    ASSERT_TRUE(KeyTo({"Tab", L"exactsearchbutton", L""}));
    testsupport::Xdo("type --delay 60 xyz");
    testsupport::Idle(500);
    EXPECT_EQ(edit->GetText(), L"abc");
    ASSERT_TRUE(KeyTo({"shift+Tab", L"searchedit", L""}));
}

}  // namespace
}  // namespace Korvane
