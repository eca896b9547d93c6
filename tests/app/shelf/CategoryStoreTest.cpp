// The categories in a real database: the limit of sixteen, names that are
// empty or taken, renaming with the books in one go, removing only an empty
// category, and the ordering moves.
#include <gtest/gtest.h>

#include <vector>

#include "app/shelf/MCCategoryStore.h"
#include "app/shelf/ShelfWorld.h"

namespace Korvane {
namespace {

using shelftest::RecordingSync;
using shelftest::ShelfWorld;

class CategoryStoreTest : public ::testing::Test {
protected:
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const auto& c : MCCategoryStore::Load()) names.push_back(c.CategoryName);
        return names;
    }
    std::vector<int> Indexes() {
        std::vector<int> indexes;
        for (const auto& c : MCCategoryStore::Load()) indexes.push_back(c.CategoryIndex);
        return indexes;
    }

    ShelfWorld world_;
    RecordingSync sync_;
    MCCategoryStore store_{sync_};
};

TEST_F(CategoryStoreTest, AddsUpToSixteenAndRefusesEmptyAndTakenNames) {
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(store_.Add(L" 分类" + std::to_wstring(i) + L"\t"), MCCategoryResult::kDone);
    }
    EXPECT_EQ(store_.Add(L"第十七"), MCCategoryResult::kTooMany);
    EXPECT_EQ(CategoryResultMessage(MCCategoryResult::kTooMany), L"最多只能建16个书架分类");
    EXPECT_EQ(Names().size(), 16u);
    // The stored name is trimmed; each add went to the service with its new ID.
    ASSERT_EQ(sync_.categories.size(), 16u);
    EXPECT_EQ(sync_.categories[0].op, kSyncAddCategory);
    EXPECT_EQ(sync_.categories[0].category.CategoryName, L"分类0");
    EXPECT_EQ(sync_.categories[0].category.ID.size(), 36u);
}

TEST_F(CategoryStoreTest, ATakenOrBlankNameChangesNothing) {
    ShelfWorld::AddCategory(L"玄幻", 3);
    EXPECT_EQ(store_.Add(L"玄幻"), MCCategoryResult::kExists);
    EXPECT_EQ(store_.Add(L" \r\n\t"), MCCategoryResult::kNothing);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"玄幻"});
    EXPECT_EQ(Indexes(), std::vector<int>{3});  // not replaced
    EXPECT_TRUE(sync_.categories.empty());
    // A name of 64 characters is kept whole by the store (the name dialog
    // is what holds typing to 12).
    const std::wstring longName(64, L'长');
    EXPECT_EQ(store_.Add(longName), MCCategoryResult::kDone);
    EXPECT_EQ(Names().back(), longName);
}

TEST_F(CategoryStoreTest, RenameMovesTheBooksWithTheNameAndTellsTheService) {
    ShelfWorld::AddCategory(L"玄幻", 4);
    ShelfWorld::AddCategory(L"都市", 2);
    ShelfWorld::Save(ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"玄幻"));
    MCBookRecord offShelf = ShelfWorld::Book(L"2", L"旧书", L"某人", L"玄幻");
    offShelf.InShelf = false;
    ShelfWorld::Save(offShelf);
    ShelfWorld::Save(ShelfWorld::Book(L"3", L"都市之王", L"某人", L"都市"));

    std::vector<MCMovedBook> moved;
    ASSERT_EQ(store_.Rename(L"玄幻", L" 奇幻 ", &moved), MCCategoryResult::kDone);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"奇幻", L"都市"}));
    EXPECT_EQ(Indexes(), (std::vector<int>{4, 2}));  // the index stays
    // Every book of the old name moved, each with a new record ID.
    EXPECT_EQ(ShelfWorld::Row(L"1").StoryCategory, L"奇幻");
    EXPECT_EQ(ShelfWorld::Row(L"2").StoryCategory, L"奇幻");
    EXPECT_NE(ShelfWorld::Row(L"1").ID, L"id-1");
    EXPECT_EQ(ShelfWorld::Row(L"3").StoryCategory, L"都市");
    EXPECT_EQ(MCCategoryStore::CountShelfBooks(L"奇幻"), 1);
    // The service: delete under the old name and ID, add under a new ID,
    // and the shelf book as ModifyHistory with its previous ID.
    ASSERT_EQ(sync_.categories.size(), 2u);
    EXPECT_EQ(sync_.categories[0].op, kSyncDelCategory);
    EXPECT_EQ(sync_.categories[0].category.ID, L"cat-玄幻");
    EXPECT_EQ(sync_.categories[1].op, kSyncAddCategory);
    EXPECT_EQ(sync_.categories[1].category.CategoryName, L"奇幻");
    EXPECT_EQ(sync_.categories[1].category.CategoryIndex, 4);
    EXPECT_NE(sync_.categories[1].category.ID, L"cat-玄幻");
    ASSERT_EQ(sync_.books.size(), 1u);
    EXPECT_EQ(sync_.books[0].previousId, L"id-1");
    EXPECT_EQ(sync_.books[0].op, kSyncModifyHistory);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].book.ID, ShelfWorld::Row(L"1").ID);
    EXPECT_TRUE(moved[0].sent);
}

TEST_F(CategoryStoreTest, RenameOntoATakenOrTheSameNameIsRefused) {
    ShelfWorld::AddCategory(L"玄幻", 2);
    ShelfWorld::AddCategory(L"都市", 1);
    ShelfWorld::Save(ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"玄幻"));
    EXPECT_EQ(store_.Rename(L"玄幻", L"都市"), MCCategoryResult::kExists);
    EXPECT_EQ(store_.Rename(L"玄幻", L"玄幻"), MCCategoryResult::kNothing);
    EXPECT_EQ(store_.Rename(L"玄幻", L"  "), MCCategoryResult::kNothing);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"玄幻", L"都市"}));
    EXPECT_EQ(ShelfWorld::Row(L"1").StoryCategory, L"玄幻");
    EXPECT_EQ(ShelfWorld::Row(L"1").ID, L"id-1");
    EXPECT_TRUE(sync_.categories.empty());
    EXPECT_TRUE(sync_.books.empty());
}

TEST_F(CategoryStoreTest, OnlyACategoryWithoutShelfBooksIsRemoved) {
    ShelfWorld::AddCategory(L"玄幻", 2);
    ShelfWorld::AddCategory(L"空", 1);
    ShelfWorld::Save(ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"玄幻"));
    EXPECT_EQ(store_.Remove(L"玄幻"), MCCategoryResult::kHoldsBooks);
    EXPECT_EQ(CategoryResultMessage(MCCategoryResult::kHoldsBooks), L"此分类有书籍，不能删除!");
    EXPECT_TRUE(sync_.categories.empty());
    EXPECT_EQ(store_.Remove(L"空"), MCCategoryResult::kDone);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"玄幻"});
    ASSERT_EQ(sync_.categories.size(), 1u);
    EXPECT_EQ(sync_.categories[0].op, kSyncDelCategory);
    EXPECT_EQ(sync_.categories[0].category.ID, L"cat-空");
}

TEST_F(CategoryStoreTest, MovesRenumberAsTheManagerShowsThem) {
    struct Case {
        std::vector<int> indexes;  // top to bottom
        int position;
        bool up;
        std::vector<std::pair<std::wstring, int>> after;  // by name
    };
    const Case cases[] = {
        // Different indexes swap.
        {{3, 2, 1}, 2, true, {{L"c0", 3}, {L"c1", 1}, {L"c2", 2}}},
        {{3, 2, 1}, 0, false, {{L"c0", 2}, {L"c1", 3}, {L"c2", 1}}},
        // Equal ones: the moving one and everything above the pair go up.
        {{0, 0, 0}, 1, true, {{L"c0", 0}, {L"c1", 1}, {L"c2", 0}}},
        {{0, 0, 0}, 2, true, {{L"c0", 1}, {L"c1", 0}, {L"c2", 1}}},
        {{0, 0, 0}, 1, false, {{L"c0", 1}, {L"c1", 0}, {L"c2", 1}}},
        // The top one up and the bottom one down stay.
        {{3, 2, 1}, 0, true, {{L"c0", 3}, {L"c1", 2}, {L"c2", 1}}},
        {{3, 2, 1}, 2, false, {{L"c0", 3}, {L"c1", 2}, {L"c2", 1}}},
    };
    for (const Case& c : cases) {
        MCBookDataBase::Instance().ExecSQL(L"DELETE FROM Category;");
        std::vector<MCCategoryRecord> ordered;
        for (int i = 0; i < 3; ++i) {
            ShelfWorld::AddCategory(L"c" + std::to_wstring(i), c.indexes[i]);
            MCCategoryRecord record;
            MCBookDataBase::Instance().GetCategory(L"c" + std::to_wstring(i), record);
            ordered.push_back(record);
        }
        MCCategoryStore::Move(ordered, c.position, c.up);
        for (const auto& [name, index] : c.after) {
            MCCategoryRecord record;
            ASSERT_TRUE(MCBookDataBase::Instance().GetCategory(name, record));
            EXPECT_EQ(record.CategoryIndex, index) << name << " case " << (&c - cases);
            EXPECT_EQ(record.ID, L"cat-" + name);  // a moved category keeps its ID
        }
    }
    EXPECT_TRUE(sync_.categories.empty());  // moves are not sent
}

}  // namespace
}  // namespace Korvane
