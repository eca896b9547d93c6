// The shelf page of the real main window on an X server, with the shelf
// attached as the program attaches it, over 40 books in 5 categories: the
// page's screenshot, the filter typed with xdotool, a category tab, a sort,
// the book menu opened with a right click, and a move to another category.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/MCMainFeature.h"
#include "app/ZRTomelWnd.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCShelfFeature.h"
#include "app/shelf/ShelfWorld.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/RealDisplay.h"
#include "ui/controls/ZRMenu.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

using shelftest::ShelfWorld;
namespace fs = std::filesystem;

std::string Shoot(HWindow window, const std::string& name) {
    const fs::path folder = TOMEL_ARTEFACTS_DIR;
    fs::create_directories(folder);
    const std::string file = (folder / name).string();
    platform::Rect r;
    platform::GetWindowRect(window, &r);
    const std::string command = "import -window root -crop " + std::to_string(r.Width()) + "x" +
                                std::to_string(r.Height()) + "+" + std::to_string(r.left) + "+" +
                                std::to_string(r.top) + " '" + file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

class ShelfPageDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        static const wchar_t* kCategories[] = {L"玄幻", L"都市", L"仙侠", L"科幻", L"历史"};
        static const wchar_t* kNames[] = {L"斗罗大陆",     L"凡人修仙传", L"遮天",
                                          L"诡秘之主",     L"大奉打更人", L"三体",
                                          L"明朝那些事儿", L"雪中悍刀行"};
        for (int i = 0; i < 5; ++i) ShelfWorld::AddCategory(kCategories[i], 10 - i);
        for (int i = 0; i < 40; ++i) {
            const std::wstring id = std::to_wstring(i);
            MCBookRecord book = ShelfWorld::Book(
                id, std::wstring(kNames[i % 8]) + L" " + id, L"作者" + std::to_wstring(i % 6),
                kCategories[i % 5], 1700000000 + i, 1600000000 + i);
            // Downloaded, but for one book of a site that is gone (its
            // download fails again) and one with new chapters.
            book.HaveUpdate = i == 38;
            ShelfWorld::Save(book);
            MCBookDataBase::Instance().SetDownState(L"site", id, i == 37 ? 0 : 1);
        }
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Gtk));
        window_ = new ZRTomelWnd();
        AttachMainFeatures(window_->Features());
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  1024, 680),
                  nullptr);
        window_->ShowWindow(true, true);
        testsupport::PumpUntil([&] { return Shelf() && Shelf()->GetBookCount() == 40; });
        // The shelf page.
        auto* tabs = window_->FindControl<ZRTabCtrl>(247);
        static_cast<ZRTabItem*>(tabs->GetItemAt(1))->Selected(true);
        testsupport::Idle(500);
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_->GetHWND())) {
            platform::DestroyWindow(window_->GetHWND());
        }
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    MCBookShelf* Shelf() { return window_->FindControl<MCBookShelf>(114); }
    platform::Point Screen(const platform::Rect& r) {
        platform::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(window_->GetHWND(), &at);
        return at;
    }

    ShelfWorld world_;
    ZRTomelWnd* window_ = nullptr;
};

TEST_F(ShelfPageDisplayTest, FilterCategorySortMenuAndMove) {
    EXPECT_TRUE(fs::exists(Shoot(window_->GetHWND(), "shelf-page.png")));
    ASSERT_EQ(Shelf()->GetVisibleCount(), 40);

    // The filter: typed, then Return.
    ZRControl* edit = window_->FindControlById(122);
    const platform::Point box = Screen(edit->GetPos());
    testsupport::Xdo(testsupport::At(box.x, box.y) + " click 1");
    testsupport::Idle(300);
    testsupport::Xdo("type --delay 80 'a 3'");
    testsupport::Idle(300);
    EXPECT_EQ(Shelf()->GetVisibleCount(), 40);  // typing alone does not filter
    testsupport::Xdo("key Return");
    testsupport::PumpUntil([&] { return Shelf()->GetVisibleCount() < 40; });
    EXPECT_EQ(Shelf()->GetFilter(), L"a 3");
    EXPECT_EQ(Shelf()->GetVisibleCount(), 0);
    testsupport::Xdo("key ctrl+a BackSpace");
    testsupport::PumpUntil([&] { return Shelf()->GetVisibleCount() == 40; });
    EXPECT_EQ(Shelf()->GetVisibleCount(), 40);

    // A category tab, then a sort.
    auto* tabs = window_->FindControl<ZRContainer>(113);
    ASSERT_EQ(tabs->GetCount(), 6);
    const platform::Point tab = Screen(tabs->GetItemAt(3)->GetPos());  // 仙侠
    testsupport::Xdo(testsupport::At(tab.x, tab.y) + " click 1");
    testsupport::PumpUntil([&] { return Shelf()->GetVisibleCount() == 8; });
    EXPECT_EQ(Shelf()->GetSecondKey(), L"仙侠");
    ZRControl* byName = window_->FindControlByName(L"sortbyname");
    const platform::Point sort = Screen(byName->GetPos());
    testsupport::Xdo(testsupport::At(sort.x, sort.y) + " click 1");
    testsupport::PumpUntil([] { return MCBookShelf::GetSortKind() == 3; });
    EXPECT_EQ(MCBookShelf::GetSortKind(), 3);
    testsupport::Idle(400);
    Shoot(window_->GetHWND(), "shelf-page-category.png");

    // The book menu on the first shown book; "移动到其他分类" then 科幻.
    MCBookShelfItem* item = nullptr;
    for (int i = 0; i < Shelf()->GetBookCount() && !item; ++i) {
        if (Shelf()->GetBookAt(i)->IsVisible()) item = Shelf()->GetBookAt(i);
    }
    ASSERT_NE(item, nullptr);
    const std::wstring storyId = item->Record().StoryID;
    const platform::Point cover = Screen(item->GetPos());
    testsupport::Xdo(testsupport::At(cover.x, cover.y - 30) + " click 3");
    testsupport::PumpUntil([] { return !ZRMenuWnd::GetOpenMenus().empty(); });
    ASSERT_FALSE(ZRMenuWnd::GetOpenMenus().empty());
    testsupport::Idle(400);
    ZRMenuWnd* menu = ZRMenuWnd::GetOpenMenus().front();
    platform::Rect menuRect{};
    platform::GetWindowRect(menu->GetHWND(), &menuRect);
    const std::string shot = Shoot(window_->GetHWND(), "shelf-book-menu.png");
    (void)shot;
    ZRControl* move = menu->FindControlById(kIdBookMenuMove);
    ASSERT_NE(move, nullptr);
    const platform::Rect m = move->GetPos();
    testsupport::Xdo(testsupport::At(menuRect.left + (m.left + m.right) / 2,
                                     menuRect.top + (m.top + m.bottom) / 2));
    testsupport::PumpUntil([] { return ZRMenuWnd::GetOpenMenus().size() >= 2; });
    ASSERT_GE(ZRMenuWnd::GetOpenMenus().size(), 2u);
    testsupport::Idle(300);
    ZRMenuWnd* sub = ZRMenuWnd::GetOpenMenus().back();
    platform::Rect subRect{};
    platform::GetWindowRect(sub->GetHWND(), &subRect);
    ZRControl* target = sub->FindControlById(117 + 3);  // 科幻
    ASSERT_NE(target, nullptr);
    const platform::Rect t = target->GetPos();
    testsupport::Xdo(testsupport::At(subRect.left + 20, subRect.top + (t.top + t.bottom) / 2) +
                     " click 1");
    testsupport::PumpUntil([&] { return ShelfWorld::Row(storyId).StoryCategory == L"科幻"; });
    EXPECT_EQ(ShelfWorld::Row(storyId).StoryCategory, L"科幻");
    EXPECT_EQ(Shelf()->GetVisibleCount(), 7);
}

// A right click chooses the book as a left click does: the toolbar's book
// buttons work on it while its menu is open and after the menu is gone.
TEST_F(ShelfPageDisplayTest, ARightClickSelectsTheBookItsMenuIsFor) {
    ZRControl* open = window_->FindControlById(118);
    ZRControl* remove = window_->FindControlById(121);
    ASSERT_TRUE(open && remove);
    ASSERT_FALSE(open->IsEnabled());
    const auto enabled = [&] { return open->IsEnabled() && remove->IsEnabled(); };
    const auto focused = [&](MCBookShelfItem* item) { return window_->GetFocusControl() == item; };
    MCBookShelfItem* first = Shelf()->GetBookAt(0);
    MCBookShelfItem* second = Shelf()->GetBookAt(1);

    // A book not chosen before; the menu dismissed with Escape.
    platform::Point at = Screen(first->GetPos());
    testsupport::Xdo(testsupport::At(at.x, at.y - 30) + " click 3");
    ASSERT_TRUE(testsupport::PumpUntil([] { return !ZRMenuWnd::GetOpenMenus().empty(); }));
    testsupport::Idle(300);  // the menu has the keyboard now
    EXPECT_TRUE(enabled());
    Shoot(window_->GetHWND(), "shelf-right-click-menu.png");
    testsupport::Xdo("key Escape");
    ASSERT_TRUE(testsupport::PumpUntil([] { return ZRMenuWnd::GetOpenMenus().empty(); }));
    testsupport::Idle(300);
    EXPECT_TRUE(enabled());
    EXPECT_TRUE(focused(first));

    // Another book while the first is chosen: the menu's book is the one.
    at = Screen(second->GetPos());
    testsupport::Xdo(testsupport::At(at.x, at.y - 30) + " click 3");
    ASSERT_TRUE(testsupport::PumpUntil([] { return !ZRMenuWnd::GetOpenMenus().empty(); }));
    testsupport::Idle(300);
    EXPECT_TRUE(enabled());
    testsupport::Xdo("key Escape");
    ASSERT_TRUE(testsupport::PumpUntil([] { return ZRMenuWnd::GetOpenMenus().empty(); }));
    testsupport::Idle(300);
    EXPECT_TRUE(focused(second));
    EXPECT_TRUE(enabled());
    Shoot(window_->GetHWND(), "shelf-right-click-after.png");
}

}  // namespace
}  // namespace Korvane
