// Tab in the reader window with real keys: through the reading page's own
// buttons, past its last (Shift+Tab: its first) on to the window's next
// (previous) control, and from there into the page again.
#include <gtest/gtest.h>

#include <string>

#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "support/FocusSteps.h"
#include "support/RealDisplay.h"

namespace Korvane {
namespace {

using testsupport::PumpUntil;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";
// The id of the page's focused element; "BODY" when none has the focus.
const std::wstring kPageFocus =
    L"document.activeElement && document.activeElement !== document.body ?"
    L" document.activeElement.id : 'BODY'";

class ReaderKeys : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        MCBookDataBase::Instance().ClearTable(L"HTMLParam");
        OpenWindow();
    }
    std::wstring PageFocus() { return Eval(kPageFocus); }
    std::wstring Focused() const {
        ZRControl* f = wnd_->GetFocusControl();
        return f ? f->GetName() : L"";
    }
};

// The chapter page's buttons: 目录, 换源, 上一章 and 下一章 above the text,
// 上一章, 目录 and 下一章 below it. In the window's order the control after
// the reading view is the error page's search link, the one before it the
// custom settings button.
TEST_F(ReaderKeys, TabLeavesTheReadingPageAtItsEndsAndComesBackIn) {
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>正文 1</p>");
    wnd_->SetBook(kSite, kBook);
    wnd_->SetListMode(false);
    wnd_->GetView()->SetPreferCache(true);
    wnd_->GetView()->OpenChapter(kSite, kBook, L"1");
    ASSERT_TRUE(PumpUntil(
        [&] {
            return wnd_->GetView()->GetLocationUrl().find(L"content.html") != std::wstring::npos &&
                   Eval(L"document.getElementById('text').textContent") == L"正文 1";
        },
        15000, 50));
    const platform::HWindow host = wnd_->GetView()->GetHostWindow();
    wnd_->GetView()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return platform::GetFocus() == host; }, 5000));
    const testsupport::FocusStep steps[] = {
        {"Tab", L"view", L"toContents"}, {"Tab", L"view", L"source"},
        {"Tab", L"view", L"prevTop"},    {"Tab", L"view", L"nextTop"},
        {"Tab", L"view", L"prev"},       {"Tab", L"view", L"contents"},
        {"Tab", L"view", L"next"},       {"Tab", L"searchagainlink", L""},
        {"shift+Tab", L"view", L"next"}, {"shift+Tab", L"view", L"contents"},
        {"Tab", L"view", L"next"},       {"Tab", L"searchagainlink", L""},
        {"shift+Tab", L"view", L"next"},
    };
    for (const testsupport::FocusStep& s : steps) {
        ASSERT_TRUE(testsupport::KeyMovesFocus(*wnd_, *wnd_->GetView(), kPageFocus, s, 10000));
    }
    // Shift+Tab from the page's first button leaves it backwards, and Tab
    // comes back in at that first button.
    for (int i = 0; i < 6; ++i) testsupport::Xdo("key shift+Tab");
    ASSERT_TRUE(PumpUntil([&] { return PageFocus() == L"toContents"; }, 10000, 50))
        << platform::WideToUtf8(PageFocus());
    testsupport::Xdo("key shift+Tab");
    EXPECT_TRUE(PumpUntil([&] { return Focused() == L"custom" && platform::GetFocus() == window_; },
                          10000, 50))
        << platform::WideToUtf8(Focused());
    testsupport::Xdo("key Tab");
    EXPECT_TRUE(PumpUntil(
        [&] { return platform::GetFocus() == host && PageFocus() == L"toContents"; }, 10000, 50))
        << platform::WideToUtf8(PageFocus());
}

}  // namespace
}  // namespace Korvane
