// The commands of a book's contents in the reader window: the toolbar's
// 继续阅读, 导出小说 and order buttons, and the contents page's own order
// button, whichever way the list reached the page (a new page, or a list
// filled again into the page on screen when a book is handed over or fetched
// again).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "reader/ReaderPaths.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ReaderWindowIds.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "shared/link/MCLinkNames.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

using namespace ReaderWindowIds;
using testsupport::PumpUntil;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";   // 星河彼岸, chapters 1 to 6
const std::wstring kOther = L"2002";  // 星河, chapters 1 and 2

// What the window and its page say of the list's order.
struct Order {
    std::wstring firstId;     // the first chapter the page lists
    std::wstring pageButton;  // the page's order button
    bool reverseShown;        // the toolbar's 反向排序
    bool forwardShown;        // the toolbar's 正向排序
};

std::ostream& operator<<(std::ostream& os, const Order& o) {
    return os << "first " << testing::U(o.firstId) << ", page button " << testing::U(o.pageButton)
              << ", 反向排序 " << o.reverseShown << ", 正向排序 " << o.forwardShown;
}

class ContentsCommands : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        ASSERT_TRUE(testing::FetchBookList(kSite, kOther));
        MCBookDataBase::Instance().ClearTable(L"User");
        ASSERT_TRUE(share_.Open());
        share_.Clear();
        OpenWindow();
    }
    // The export windows go before the reader's window.
    void TearDown() override {
        for (MCExportWnd* w : std::vector<MCExportWnd*>(GetExportWindows())) w->Close();
        CloseWindow();
        PumpUntil([] { return GetExportWindows().empty(); }, 5000);
        share_.Clear();
        EndWindowSystem();
    }

    ZRControl* Control(int id) { return wnd_->FindControlById(id); }
    bool PageShows(const wchar_t* page, const std::wstring& condition) {
        return PumpUntil(
            [&] {
                return wnd_->GetView()->GetLocationUrl().find(page) != std::wstring::npos &&
                       Eval(condition) == L"true";
            },
            20000, 50);
    }
    static std::wstring TitleIs(const std::wstring& title) {
        return L"document.getElementById('title').textContent == '" + title +
               L"' && document.querySelectorAll('li a').length > 0";
    }

    // The contents of the book, opened from one of its chapters as the
    // toolbar's 目录 opens them: a new page, nothing fetched.
    void ShowContents() {
        testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>正文 2</p>");
        wnd_->SetBook(kSite, kBook);
        wnd_->SetListMode(false);
        wnd_->GetView()->SetPreferCache(true);
        wnd_->GetView()->OpenChapter(kSite, kBook, L"2");
        ASSERT_TRUE(
            PageShows(L"content.html", L"document.getElementById('text').textContent == '正文 2'"));
        wnd_->GetView()->ShowChapterList();
        ASSERT_TRUE(PageShows(L"list2.html", TitleIs(L"星河彼岸")));
        ASSERT_TRUE(PumpUntil([&] { return Control(kReverseOrder)->IsEnabled(); }, 5000));
    }

    // The main program hands a book over for its contents ("打开阅读" on the
    // shelf, a row of the reading history). Returns once the book's list has
    // been fetched again and filled into the page as well.
    void HandOver(const std::wstring& book, const std::wstring& title) {
        ASSERT_TRUE(share_.Set({kSite, book, L"", title, L"作者", L"", L""}, 0));
        platform::SendMessage(window_, kMsgOpenHandedBook, 0, 0);
        // The fetch the hand-over started turns 刷新 on when it has ended;
        // its list comes before that.
        Control(kRefresh)->SetEnabled(false);
        ASSERT_TRUE(PumpUntil([&] { return Control(kRefresh)->IsEnabled(); }, 20000));
        ASSERT_TRUE(PageShows(L"list2.html", TitleIs(title)));
    }

    // Clicks the middle of a toolbar button with the real pointer.
    void ClickControl(int id) {
        ZRControl* control = Control(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsVisible()) << id;
        const ZRRect r = control->GetPos();
        ASSERT_FALSE(r.IsEmpty()) << id;
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(window_, &p);
        testsupport::Xdo(testsupport::At(p.x, p.y) + " click 1");
    }
    // Clicks the contents page's own order button with the real pointer.
    void ClickPageOrder() {
        platform::Point origin{wnd_->GetView()->GetPos().left, wnd_->GetView()->GetPos().top};
        platform::ClientToScreen(window_, &origin);
        ASSERT_TRUE(testsupport::ClickPageElement(*wnd_->GetView(), origin.x, origin.y, L"#order"));
    }

    Order Now() {
        return {Eval(L"document.querySelector('li a').dataset.id"),
                Eval(L"document.getElementById('order').textContent"),
                Control(kReverseOrder)->IsVisible(), Control(kForwardOrder)->IsVisible()};
    }
    // The page lists the chapters in their order or turned round, and both
    // order buttons say so: 倒序 and 反向排序 offer to turn a list in its
    // order round, 正序 and 正向排序 to put a turned list back.
    bool Says(const Order& o, bool reversed) {
        return (o.firstId == L"1") == !reversed && !o.firstId.empty() &&
               o.pageButton == (reversed ? L"正序" : L"倒序") && o.reverseShown == !reversed &&
               o.forwardShown == reversed;
    }
    void ExpectOrder(bool reversed, const char* after) {
        Order last;
        EXPECT_TRUE(PumpUntil([&] { return Says(last = Now(), reversed); }, 10000, 50))
            << "after " << after << ", reversed " << reversed << ": " << last;
    }

    ZRDataShare share_;
};

// Another book, or the same one again, handed over while the contents are on
// screen fills its list into the page shown: 继续阅读, 导出小说 and 反向排序
// are enabled again and each does what it says.
TEST_F(ContentsCommands, ABookHandedOverOverTheContentsHasItsCommandsEnabled) {
    const struct {
        std::wstring book, title;
        std::wstring continueChapter;  // the chapter 继续阅读 shows
    } cases[] = {
        {kOther, L"星河", L"1"},     // never read: its first chapter
        {kBook, L"星河彼岸", L"2"},  // at the chapter read before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::U(c.title));
        ASSERT_NO_FATAL_FAILURE(ShowContents());
        ASSERT_NO_FATAL_FAILURE(HandOver(c.book, c.title));
        for (int id : {kContinue, kExport, kReverseOrder}) {
            EXPECT_TRUE(Control(id)->IsVisible()) << id;
            EXPECT_TRUE(Control(id)->IsEnabled()) << id;
        }

        ClickControl(kReverseOrder);
        ExpectOrder(true, "反向排序");
        ClickControl(kForwardOrder);
        ExpectOrder(false, "正向排序");

        ClickControl(kExport);
        EXPECT_TRUE(PumpUntil([] { return GetExportWindows().size() == 1; }, 10000));
        for (MCExportWnd* w : std::vector<MCExportWnd*>(GetExportWindows())) w->Close();
        ASSERT_TRUE(PumpUntil([] { return GetExportWindows().empty(); }, 5000));

        testing::WriteCachedChapter(kSite, c.book, c.continueChapter,
                                    L"<p>续读 " + c.continueChapter + L"</p>");
        ClickControl(kContinue);
        EXPECT_TRUE(PageShows(L"content.html",
                              L"document.getElementById('text').textContent == "
                              L"'续读 " +
                                  c.continueChapter + L"'"));
    }
}

// The page's order button and the toolbar's say the list's order whichever
// of them was clicked, and after the list was filled again into the page:
// by the fetch of the book's list and by a book handed over.
TEST_F(ContentsCommands, ThePagesOrderButtonAndTheToolbarsSayTheListsOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowContents());
    ExpectOrder(false, "the contents opened");

    ClickPageOrder();
    ExpectOrder(true, "the page's 倒序");
    ClickControl(kForwardOrder);
    ExpectOrder(false, "正向排序");
    ClickControl(kReverseOrder);
    ExpectOrder(true, "反向排序");
    ClickPageOrder();
    ExpectOrder(false, "the page's 正序");
    ClickPageOrder();
    ExpectOrder(true, "the page's 倒序 again");

    // The book's list fetched again comes into the page in its order.
    wnd_->PostOpenPath(BookListPagePath(kSite, kBook));
    ExpectOrder(false, "the list filled in again");
    ClickControl(kReverseOrder);
    ExpectOrder(true, "反向排序 over the list filled in again");

    ASSERT_NO_FATAL_FAILURE(HandOver(kOther, L"星河"));
    ExpectOrder(false, "a book handed over");
    ClickPageOrder();
    ExpectOrder(true, "the page's 倒序 over the book handed over");
    ClickControl(kForwardOrder);
    ExpectOrder(false, "正向排序 over the book handed over");
}

}  // namespace
}  // namespace Korvane
