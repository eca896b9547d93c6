// The view's tooltip (a link's title) on a real X server: it shows while the
// pointer rests on the link and goes with the page that a click leaves.
#include <webkit2/webkit2.h>

#include "platform/core/OwnPages.h"
#include "platform/web/WebTestUtil.h"
#include "support/ShownTooltips.h"
#include "support/WindowManager.h"

namespace Korvane::webtest {
namespace {

using testsupport::At;
using testsupport::ShownTooltips;
using testsupport::Xdo;

TEST_F(WebTest, AClickThatChangesThePageTakesTheTooltipAway) {
    // A link with a title over the page's top left corner, as the contents
    // page's chapter links; the chapter page has none.
    std::ofstream(pages_ / "titled.html", std::ios::binary)
        << "<!DOCTYPE html><html><body style='margin:0'>"
           "<a href='#' title='Chapter one: the long title'"
           " style='display:block;width:400px;height:200px;background:#ddd'>one</a>"
           "<script>document.querySelector('a').addEventListener('click', function (e) {"
           " e.preventDefault(); window.external.Report('chapter 1'); });</script>"
           "</body></html>";
    platform::AddOwnPage(platform::Utf8ToWide((pages_ / "titled.html").string()));
    testsupport::WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << wm.Error();
    TestBrowser& b = Open();
    // The program opens the chapter that the page asks for, and its bars
    // change, moving the view under the resting pointer.
    b.onInvoke = [&](int id) {
        if (id != TestBrowser::kReport) return;
        b.Navigate(PageUrl("child.html"));
        ZRRect pos = b.GetPos();
        pos.top += 40;
        b.SetPos(pos);
    };
    ASSERT_TRUE(Load(b, PageUrl("titled.html")));
    platform::Rect r;
    ASSERT_TRUE(platform::GetWindowRect(window_->GetHWND(), &r));
    // Resting on the link: its tip shows.
    Xdo(At(r.left + 100, r.top + 100));
    Xdo(At(r.left + 120, r.top + 110));
    ASSERT_TRUE(PumpUntil([] { return ShownTooltips() > 0; }, 20000)) << "no tip over the link";

    // A click without moving opens the other page; the tip goes with it.
    const int before = b.documents;
    Xdo("click 1");
    ASSERT_TRUE(PumpUntil([&] { return b.documents > before; }));
    EXPECT_NE(b.GetLocationUrl().find(L"child.html"), std::wstring::npos);
    EXPECT_TRUE(PumpUntil([] { return ShownTooltips() == 0; }, 5000)) << "the tip stays";
    // It does not come back while the pointer rests.
    PumpFor(1500);
    EXPECT_EQ(ShownTooltips(), 0);

    // Back on the titled page, a move over the link shows the tip again.
    ASSERT_TRUE(Load(b, PageUrl("titled.html")));
    Xdo(At(r.left + 140, r.top + 120));
    Xdo(At(r.left + 150, r.top + 125));
    EXPECT_TRUE(PumpUntil([] { return ShownTooltips() > 0; }, 20000)) << "no tip after a move";
}

}  // namespace
}  // namespace Korvane::webtest
