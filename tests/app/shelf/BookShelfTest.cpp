// The bookshelf grid in an offscreen window over a real database: building,
// the cells of the grid, filtering and sorting, the download states and the
// notifications of an item as the user clicks, double-clicks and focuses.
#include <gtest/gtest.h>

#include <vector>

#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCShelfOrder.h"
#include "app/shelf/ShelfWorld.h"
#include "platform/gui/Render.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRScrollBar.h"

namespace Korvane {
namespace {

using shelftest::ShelfWorld;

class ShelfWindow : public testsupport::RootWindow<MCBookShelf> {
public:
    ShelfWindow() : RootWindow(new MCBookShelf, L"ShelfTestWindow") {}
    void Notify(ZRNotifyMsg& msg) override {
        if (msg.type >= 26 || msg.type == UINOTIFY_CONTEXTMENU) {
            heard.push_back({msg.type, msg.sender});
        }
    }
    struct Heard {
        int type;
        ZRControl* sender;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
};

MCShelfBookRecord Record(const std::wstring& id, const std::wstring& name,
                         const std::wstring& category, const std::wstring& readTime,
                         const std::wstring& author = L"作者") {
    MCShelfBookRecord book;
    book.SiteID = L"site";
    book.StoryID = id;
    book.StoryName = name;
    book.StoryAuthor = author;
    book.StoryCategory = category;
    book.ReadTime = readTime;
    book.AddShelfTime = id;
    return book;
}

class BookShelfTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        window_ = new ShelfWindow;
        ASSERT_NE(window_->Create(nullptr, L"shelf", platform::WS_POPUP, 0, 0, 0, 700, 500),
                  nullptr);
        window_->ShowWindow(true, true);
        Pump();
        shelf_ = window_->root;
    }
    void TearDown() override {
        platform::DestroyWindow(window_->Handle());
        delete window_;
        OffscreenUiTest::TearDown();
    }
    void Layout() {
        platform::UpdateWindow(window_->Handle());
        Pump();
    }
    std::vector<std::wstring> ShownIds() {
        std::vector<std::wstring> ids;
        for (int i = 0; i < shelf_->GetBookCount(); ++i) {
            if (shelf_->GetBookAt(i)->IsVisible())
                ids.push_back(shelf_->GetBookAt(i)->Record().StoryID);
        }
        return ids;
    }
    static ZRPoint Centre(const ZRRect& r) {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    ShelfWorld world_;
    ShelfWindow* window_ = nullptr;
    MCBookShelf* shelf_ = nullptr;
};

TEST_F(BookShelfTest, ItemsFillTheGridRowByRowAndHiddenOnesTakeNoCell) {
    std::vector<MCShelfBookRecord> books;
    for (int i = 0; i < 12; ++i) {
        books.push_back(Record(std::to_wstring(i), L"书" + std::to_wstring(i),
                               i % 3 == 0 ? L"玄幻" : L"都市", std::to_wstring(100 - i)));
    }
    shelf_->SortBooks(kSortByRead);
    shelf_->SetBooks(books);
    Layout();
    const ZRRect pos = shelf_->GetPos();
    const int bar = shelf_->GetVerticalScrollBar()->GetFixedWidth();
    const int columns = (pos.Width() - bar - 42) / 127;
    EXPECT_EQ(shelf_->GetColumns(), columns);
    for (int i = 0; i < 12; ++i) {
        const ZRRect r = shelf_->GetBookAt(i)->GetPos();
        const int x = pos.left + 31 + (i % columns) * 127;
        const int bottom =
            pos.top + 159 + (i / columns) * 169 - shelf_->GetVerticalScrollBar()->GetScrollPos();
        EXPECT_EQ(r, (ZRRect{x, bottom - 145, x + 107, bottom})) << i;
    }
    // Only 玄幻: four books, in the first cells.
    shelf_->SetCategory(L"玄幻");
    Layout();
    EXPECT_EQ(ShownIds(), (std::vector<std::wstring>{L"0", L"3", L"6", L"9"}));
    EXPECT_EQ(shelf_->FindBook(L"site", L"3")->GetPos().left, pos.left + 31 + 127);
    EXPECT_EQ(shelf_->GetBookCount(), 12);  // hidden books stay on the shelf

    // A narrow shelf still has one column; a wide one lays out again.
    platform::SetWindowPos(window_->Handle(), nullptr, 0, 0, 60, 500,
                           platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    Layout();
    EXPECT_EQ(shelf_->GetColumns(), 1);
    EXPECT_EQ(shelf_->FindBook(L"site", L"3")->GetPos().top,
              shelf_->FindBook(L"site", L"0")->GetPos().top + 169);
}

TEST_F(BookShelfTest, FilterAndCategoryOnlyShowAndHide) {
    shelf_->SetBooks({Record(L"1", L"Dou Luo", L"玄幻", L"1", L"Tang"),
                      Record(L"2", L"斗破苍穹", L"玄幻", L"2", L"天蚕土豆"),
                      Record(L"3", L"Da Tang", L"都市", L"3", L"Other")});
    MCBookShelfItem* first = shelf_->FindBook(L"site", L"1");
    shelf_->ApplyFilter(L"  TANG ");
    EXPECT_EQ(shelf_->GetFilter(), L"TANG");
    EXPECT_EQ(ShownIds(), (std::vector<std::wstring>{L"3", L"1"}));
    shelf_->SetCategory(L"玄幻");
    EXPECT_EQ(ShownIds(), std::vector<std::wstring>{L"1"});
    shelf_->ApplyFilter(L" \t");
    EXPECT_EQ(ShownIds(), (std::vector<std::wstring>{L"2", L"1"}));
    shelf_->SetCategory(L"全部");
    EXPECT_EQ(shelf_->GetVisibleCount(), 3);
    EXPECT_EQ(shelf_->FindBook(L"site", L"1"), first);  // never rebuilt
    EXPECT_EQ(shelf_->GetSecondKey(), L"全部");
}

TEST_F(BookShelfTest, TheSortKindOutlivesAReloadAndRefreshReadsTheDatabase) {
    ShelfWorld::Save(ShelfWorld::Book(L"1", L"A", L"x", L"", 10));
    ShelfWorld::Save(ShelfWorld::Book(L"2", L"B", L"y", L"", 20));
    ShelfWorld::Save(ShelfWorld::Book(L"3", L"C", L"z", L"", 30));
    std::vector<MCShelfBookRecord> rows;
    MCBookDataBase::Instance().GetShelfBooks(rows);
    shelf_->SortBooks(kSortByName);
    shelf_->SetBooks(rows);
    EXPECT_EQ(ShownIds(), (std::vector<std::wstring>{L"3", L"2", L"1"}));
    EXPECT_EQ(MCBookShelf::GetSortKind(), kSortByName);
    shelf_->SortBooks(kSortByRead);
    // Book 1 is read now: it comes first after the refresh.
    MCBookDataBase::Instance().TouchReadTime(L"site", L"1");
    MCBookDataBase::Instance().SetHaveUpdate(L"site", L"1", true);
    shelf_->RefreshBook(L"site", L"1");
    EXPECT_EQ(ShownIds(), (std::vector<std::wstring>{L"1", L"3", L"2"}));
    EXPECT_TRUE(shelf_->FindBook(L"site", L"1")->Record().HaveUpdate);
    // Not on the shelf: still sorted and filtered again.
    shelf_->ApplyFilter(L"B");
    shelf_->RefreshBook(L"site", L"none");
    EXPECT_EQ(ShownIds(), std::vector<std::wstring>{L"2"});
    shelf_->SetBooks(rows);
    EXPECT_EQ(MCBookShelf::GetSortKind(), kSortByRead);
}

// A control that is not a book (added by a layout or a later feature) is
// passed over by the filter and goes after the books when they are sorted.
TEST_F(BookShelfTest, AControlThatIsNoBookIsPassedOverAndSortsLast) {
    shelf_->SetBooks({Record(L"1", L"A", L"", L"1"), Record(L"2", L"B", L"", L"2")});
    auto* other = new ZRButton;
    shelf_->AddAt(other, 0);
    const int kind = MCBookShelf::GetSortKind();  // the program's, kept for later tests
    shelf_->SortBooks(kSortByName);
    shelf_->SortBooks(kind);
    shelf_->ApplyFilter(L"B");
    ASSERT_EQ(shelf_->GetBookCount(), 3);
    EXPECT_EQ(shelf_->GetItemAt(2), other);
    EXPECT_EQ(shelf_->GetBookAt(2), nullptr);
    EXPECT_TRUE(other->IsVisible());
    EXPECT_TRUE(shelf_->FindBook(L"site", L"2")->IsVisible());
    EXPECT_FALSE(shelf_->FindBook(L"site", L"1")->IsVisible());
}

TEST_F(BookShelfTest, DownloadStatesAndTheProgressTimer) {
    shelf_->SetBooks({Record(L"1", L"A", L"", L"1")});
    MCBookShelfItem* item = shelf_->FindBook(L"site", L"1");
    EXPECT_EQ(item->GetDownState(), kDownDone);
    shelf_->OnDownloadQueued(L"site", L"1");
    EXPECT_EQ(item->GetDownState(), kDownWaiting);
    shelf_->OnDownloadStarted(L"site", L"1");
    EXPECT_EQ(item->GetDownState(), kDownRunning);
    EXPECT_EQ(window_->PaintManager().GetTimerCount(), 1u);
    shelf_->OnDownloadProgress(L"site", L"1", 42.7f);
    EXPECT_FLOAT_EQ(item->GetProgress(), 42.7f);
    shelf_->OnDownloadFailed(L"site", L"1");
    EXPECT_EQ(item->GetDownState(), kDownFailed);
    EXPECT_EQ(window_->PaintManager().GetTimerCount(), 0u);
    shelf_->OnDownloadStarted(L"site", L"1");
    shelf_->OnDownloadFinished(L"site", L"1");
    EXPECT_EQ(item->GetDownState(), kDownDone);
    EXPECT_EQ(window_->PaintManager().GetTimerCount(), 0u);
    // Keys are compared exactly.
    shelf_->OnDownloadStarted(L"SITE", L"1");
    shelf_->MarkBookUpdated(L"site", L"2");
    EXPECT_EQ(item->GetDownState(), kDownDone);
    EXPECT_FALSE(item->Record().HaveUpdate);
    shelf_->MarkBookUpdated(L"site", L"1");
    EXPECT_TRUE(item->Record().HaveUpdate);
}

TEST_F(BookShelfTest, AnItemReportsOpenExportDeleteFocusAndItsMenu) {
    shelf_->SetBooks({Record(L"1", L"A", L"", L"2"), Record(L"2", L"B", L"", L"1")});
    Layout();
    MCBookShelfItem* item = shelf_->FindBook(L"site", L"1");
    MCBookShelfItem* other = shelf_->FindBook(L"site", L"2");
    const ZRPoint cover = Centre(item->GetPos());
    MoveTo(cover.x, cover.y);
    EXPECT_TRUE(item->GetActionBar()->IsVisible());
    Layout();
    window_->heard.clear();
    using H = ShelfWindow::Heard;
    struct Case {
        ZRButton* button;
        int type;
    };
    for (const Case c : {Case{item->GetOpenButton(), kNotifyShelfItemOpen},
                         Case{item->GetExportButton(), kNotifyShelfItemExport},
                         Case{item->GetDeleteButton(), kNotifyShelfItemDelete}}) {
        const ZRPoint at = Centre(c.button->GetPos());
        Click(at.x, at.y);
        EXPECT_EQ(window_->heard, (std::vector<H>{{c.type, item}})) << c.type;
        EXPECT_TRUE(item->GetActionBar()->IsVisible());  // the bar stays under the mouse
        window_->heard.clear();
    }
    // A click on the cover focuses the item; another item takes the focus.
    Click(cover.x, cover.y - 40);
    EXPECT_EQ(window_->heard, (std::vector<H>{{kNotifyShelfItemFocus, item}}));
    window_->heard.clear();
    const ZRPoint second = Centre(other->GetPos());
    Click(second.x, second.y - 40);
    EXPECT_EQ(window_->heard,
              (std::vector<H>{{kNotifyShelfItemBlur, item}, {kNotifyShelfItemFocus, other}}));
    EXPECT_FALSE(item->GetActionBar()->IsVisible());
    window_->heard.clear();
    // Return on the focused item opens it, as a double click does.
    Key(platform::VK_RETURN);
    EXPECT_EQ(window_->heard, (std::vector<H>{{kNotifyShelfItemOpen, other}}));
    window_->heard.clear();
    Click(second.x, second.y - 40, platform::offscreen::Button::Right);
    ASSERT_FALSE(window_->heard.empty());
    EXPECT_EQ(window_->heard.back(), (H{UINOTIFY_CONTEXTMENU, other}));
}

TEST_F(BookShelfTest, TheCaptionIsTheLongestStartThatFits) {
    const std::wstring longName = L"这是一本名字非常非常长的小说";
    shelf_->SetBooks({Record(L"1", longName, L"", L"1"), Record(L"2", L"短", L"", L"2"),
                      Record(L"3", L"", L"", L"3")});
    platform::DeviceContext dc;
    auto width = [&](const std::wstring& text) {
        return platform::DrawTextMeasure(FontsOf(&window_->PaintManager()), L"", nullptr, dc, text)
            .Width();
    };
    const std::wstring caption = shelf_->FindBook(L"site", L"1")->Caption();
    ASSERT_LT(caption.size(), longName.size());
    EXPECT_EQ(longName.compare(0, caption.size(), caption), 0);  // no ellipsis
    EXPECT_LE(width(caption), MCBookShelfItem::kCaptionWidth);
    EXPECT_GT(width(longName.substr(0, caption.size() + 1)), MCBookShelfItem::kCaptionWidth);
    EXPECT_EQ(shelf_->FindBook(L"site", L"2")->Caption(), L"短");
    EXPECT_EQ(shelf_->FindBook(L"site", L"3")->Caption(), L"");
}

TEST_F(BookShelfTest, AnEmptyShelfHasNoContent) {
    shelf_->SetBooks({});
    Layout();
    EXPECT_EQ(shelf_->GetBookCount(), 0);
    EXPECT_EQ(shelf_->GetVerticalScrollBar()->GetScrollRange(), 0);
    EXPECT_EQ(shelf_->GetInterface(UICLASS_BOOKSHELF), shelf_);
    EXPECT_NE(shelf_->GetInterface(UICLASS_CONTAINER), nullptr);
    EXPECT_EQ(shelf_->GetInterface(UICLASS_BOOKSHELFITEM), nullptr);
}

}  // namespace
}  // namespace Korvane
