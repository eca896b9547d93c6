// The category list of the manager: its rows from the database with their
// shelf books counted once, and the selected row's colours.
#include <gtest/gtest.h>

#include "app/shelf/MCSortList.h"
#include "app/shelf/ShelfWorld.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

using shelftest::ShelfWorld;

class SortListTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        ShelfWorld::AddCategory(L"Fantasy", 3);
        ShelfWorld::AddCategory(L"fantasy", 2);
        ShelfWorld::AddCategory(L"空", 1);
        ShelfWorld::Save(ShelfWorld::Book(L"1", L"a", L"x", L"Fantasy"));
        ShelfWorld::Save(ShelfWorld::Book(L"2", L"b", L"x", L"Fantasy"));
        ShelfWorld::Save(ShelfWorld::Book(L"3", L"c", L"x", L"fantasy"));
        ShelfWorld::Save(ShelfWorld::Book(L"4", L"d", L"x", L"无此分类"));
        window_ = new testsupport::RootWindow<MCSortList>(new MCSortList, L"SortListTest");
        ASSERT_NE(window_->Create(nullptr, L"list", platform::WS_POPUP, 0, 0, 0, 450, 200),
                  nullptr);
        list_ = window_->root;  // Init loaded the rows
    }
    void TearDown() override {
        platform::DestroyWindow(window_->Handle());
        delete window_;
        OffscreenUiTest::TearDown();
    }

    ShelfWorld world_;
    testsupport::RootWindow<MCSortList>* window_ = nullptr;
    MCSortList* list_ = nullptr;
};

TEST_F(SortListTest, RowsCountTheShelfBooksOfEachCategoryExactly) {
    ASSERT_EQ(list_->GetCount(), 3);
    struct Row {
        const wchar_t* name;
        int count;
    };
    const Row rows[] = {{L"Fantasy", 2}, {L"fantasy", 1}, {L"空", 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list_->GetRow(i)->Category().CategoryName, rows[i].name);
        EXPECT_EQ(list_->GetRow(i)->GetBookCount(), rows[i].count);
    }
    EXPECT_EQ(list_->GetSelectedRow(), nullptr);
}

TEST_F(SortListTest, OneRowIsSelectedAtATimeAndShowsWhiteText) {
    list_->SelectRow(0);
    list_->SelectRow(2);
    int at = -1;
    EXPECT_EQ(list_->GetSelectedRow(&at), list_->GetRow(2));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(list_->GetRow(2)->GetLabelColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list_->GetRow(0)->GetLabelColor(), 0xFF555555u);
    EXPECT_EQ(window_->GetSelectedOption(MCSortListItem::kGroup), list_->GetRow(2));
    list_->Reload();
    EXPECT_EQ(list_->GetSelectedRow(), nullptr);
    EXPECT_EQ(window_->GetSelectedOption(MCSortListItem::kGroup), nullptr);
}

}  // namespace
}  // namespace Korvane
