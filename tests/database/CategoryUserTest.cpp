#include "TestSupport.h"
#include "database/SiteRulesFile.h"

namespace Korvane::test {
namespace {

using CategoryTest = DatabaseTest;
using SettingsTest = DatabaseTest;
using UserQueueTest = DatabaseTest;
using SiteRuleTest = DatabaseTest;

TEST_F(CategoryTest, SaveReplaceListAndDelete) {
    EXPECT_TRUE(db_.SaveCategory({L"id0", L"零", 0}));
    EXPECT_TRUE(db_.SaveCategory({L"id2", L"二", 2}));
    EXPECT_TRUE(db_.SaveCategory({L"id1", L"一", 1}));
    EXPECT_TRUE(db_.SaveCategory({L"idx", L"也是零", 0}));
    std::vector<MCCategoryRecord> list(3);
    ASSERT_TRUE(db_.GetCategories(list));
    std::wstring order;
    for (const auto& c : list) order += c.CategoryName + L",";
    EXPECT_EQ(order, L"二,一,零,也是零,");  // largest index first, ties in table order

    // Saving a name again replaces its row; without an index it goes back to 0.
    EXPECT_TRUE(db_.SaveCategoryName(L"new", L"二"));
    MCCategoryRecord c{L"x", L"x", 9};
    ASSERT_TRUE(db_.GetCategory(L"二", c));
    EXPECT_EQ(c.ID, L"new");
    EXPECT_EQ(c.CategoryIndex, 0);
    EXPECT_TRUE(db_.SaveCategoryName(L"", L"三"));
    ASSERT_TRUE(db_.GetCategory(L"三", c));
    EXPECT_EQ(c.ID.size(), 36u);  // a fresh UUID
    EXPECT_EQ(PyQuery(path_, "select count(*) from Category"), "5\n");

    MCCategoryRecord untouched{L"u", L"u", 5};
    EXPECT_FALSE(db_.GetCategory(L"none", untouched));
    EXPECT_EQ(untouched.ID, L"u");

    // Deleting keeps the books' category text; deleting nothing still succeeds.
    MCBookRecord book;
    book.SiteID = L"s";
    book.StoryID = L"b";
    book.SiteName = L"n";
    book.StoryCategory = L"一";
    ASSERT_TRUE(db_.SaveBook(book));
    EXPECT_TRUE(db_.DeleteCategory(L"一"));
    EXPECT_TRUE(db_.DeleteCategory(L"一"));
    EXPECT_EQ(PyQuery(path_, "select StoryCategory from Book"), "一\n");
    EXPECT_EQ(PyQuery(path_, "select count(*) from Category where CategoryName='一'"), "0\n");
}

// A category added by name never replaces one of that name: its ID, its
// place and the books filed under it stay.
TEST_F(CategoryTest, AddingANameThatExistsKeepsTheStoredCategory) {
    ASSERT_TRUE(db_.SaveCategory({L"keep-id", L"武侠", 5}));
    MCCategoryRecord got{L"x", L"x", 9};
    EXPECT_EQ(db_.AddCategory(L"武侠", got), MCBookDataBase::NewCategory::kExists);
    EXPECT_EQ(got.ID, L"keep-id");
    EXPECT_EQ(got.CategoryName, L"武侠");
    EXPECT_EQ(got.CategoryIndex, 5);
    EXPECT_EQ(PyQuery(path_, "select ID, CategoryName, CategoryIndex from Category"),
              "keep-id|武侠|5\n");

    EXPECT_EQ(db_.AddCategory(L"新分类", got), MCBookDataBase::NewCategory::kAdded);
    EXPECT_EQ(got.ID.size(), 36u);  // a fresh UUID
    EXPECT_EQ(got.CategoryName, L"新分类");
    EXPECT_EQ(got.CategoryIndex, 0);
    MCCategoryRecord stored;
    ASSERT_TRUE(db_.GetCategory(L"新分类", stored));
    EXPECT_EQ(stored.ID, got.ID);
    // The second add of the new name finds it.
    MCCategoryRecord again;
    EXPECT_EQ(db_.AddCategory(L"新分类", again), MCBookDataBase::NewCategory::kExists);
    EXPECT_EQ(again.ID, got.ID);
    EXPECT_EQ(PyQuery(path_, "select count(*) from Category"), "2\n");
}

TEST_F(SettingsTest, ParametersByKey) {
    EXPECT_EQ(db_.GetHTMLParam(L"Speed"), L"");
    db_.SetSpeed(L"5");
    db_.SetSpeed(L"7");
    db_.SetScrollPageWaitTime(L"3");
    db_.SetExportFolder(L"/home/u/导出");
    db_.SetFontName(L"宋体");
    db_.SetFontSize(L"16");
    db_.SetColorType(L"night");
    db_.SetDataBaseVersion(L"60");
    EXPECT_EQ(db_.GetHTMLParam(L"Speed"), L"7");
    EXPECT_EQ(db_.GetExportFolder(), L"/home/u/导出");
    EXPECT_EQ(db_.GetDataBaseVersion(), L"60");
    EXPECT_EQ(PyQuery(path_, "select ParamName, ParamValue from HTMLParam order by ParamName"),
              "ColorType|night\nExportFolder|/home/u/"
              "导出\nFontName|宋体\nFontSize|16\nScrollPageWaitTime|3\n"
              "Speed|7\nVersion|60\n");
}

TEST_F(UserQueueTest, StoredUser) {
    MCUserRecord user;
    user.UserName = L"untouched";
    EXPECT_FALSE(db_.LoadUser(user));
    EXPECT_EQ(user.UserName, L"untouched");

    EXPECT_TRUE(db_.SaveUser(L"甲", L"key1", L"u1", 10, 20, 1));
    EXPECT_TRUE(db_.SaveUser(L"甲乙", L"key2", L"u1", 11, 21, 2));
    EXPECT_EQ(PyQuery(path_, "select * from User"), "u1|甲乙|key2|1|11|21|2\n");
    ASSERT_TRUE(db_.LoadUser(user));
    EXPECT_EQ(user.UserName, L"甲乙");
    EXPECT_EQ(user.LoginKey, L"key2");
    EXPECT_EQ(user.RegisteredTime, 11);
    EXPECT_EQ(user.OnlineTime, 21);
    EXPECT_EQ(user.UserType, 2);

    EXPECT_TRUE(db_.ClearTable(L"User"));
    EXPECT_TRUE(db_.ClearTable(L"User"));
    EXPECT_FALSE(db_.LoadUser(user));
    // Only the program's own tables can be emptied.
    EXPECT_TRUE(db_.SaveCategoryName(L"", L"c"));
    for (const wchar_t* name :
         {L"Site", L"sqlite_master", L"Category; drop table Book", L"category", L""}) {
        EXPECT_FALSE(db_.ClearTable(name)) << Narrow(name);
    }
    EXPECT_EQ(PyQuery(path_, "select count(*) from Category"), "1\n");
    EXPECT_TRUE(db_.ClearTable(L"Category"));
    EXPECT_EQ(PyQuery(path_, "select count(*) from Category"), "0\n");
}

// One user is stored: signing in as another replaces the first, so that
// loading gives the one who signed in last.
TEST_F(UserQueueTest, ASecondSignInReplacesTheStoredUser) {
    EXPECT_TRUE(db_.SaveUser(L"甲", L"key1", L"u1", 10, 20, 1));
    EXPECT_TRUE(db_.SaveUser(L"乙", L"key2", L"u2", 11, 21, 2));
    EXPECT_EQ(PyQuery(path_, "select * from User"), "u2|乙|key2|1|11|21|2\n");
    MCUserRecord user;
    ASSERT_TRUE(db_.LoadUser(user));
    EXPECT_EQ(user.UserID, L"u2");
    EXPECT_EQ(user.LoginKey, L"key2");
    // And back to the first.
    EXPECT_TRUE(db_.SaveUser(L"甲", L"key3", L"u1", 12, 22, 0));
    EXPECT_EQ(PyQuery(path_, "select UserID, LoginKey from User"), "u1|key3\n");
}

TEST_F(UserQueueTest, BookQueueComesBackInOrderWithItsSnapshots) {
    for (int i = 0; i < 3; ++i) {
        MCBookRecord book;
        book.ID = L"guid" + std::to_wstring(i);
        book.SiteID = L"s";
        book.StoryID = L"b" + std::to_wstring(i);
        book.SiteName = L"站";
        book.StoryName = L"书";
        book.StoryState = 0;
        book.DownState = 4;
        book.InShelf = true;
        book.AddShelfTime = 4000000000LL + i;
        book.VScrollBarPos = 100 + i;
        EXPECT_TRUE(db_.AddSyncBook(L"u1", L"rec" + std::to_wstring(i), L"AddBookShelf", book));
    }
    std::vector<MCSyncBookRecord> queue(1);
    ASSERT_TRUE(db_.GetSyncBooks(queue));
    ASSERT_EQ(queue.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& entry = queue[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.SyncType, L"AddBookShelf");
        EXPECT_EQ(entry.UserID, L"u1");
        EXPECT_EQ(entry.RecordID, L"rec" + std::to_wstring(i));
        EXPECT_EQ(entry.Book.ID, L"guid" + std::to_wstring(i));
        EXPECT_EQ(entry.Book.StoryID, L"b" + std::to_wstring(i));
        EXPECT_EQ(entry.Book.VScrollBarPos, 100 + i);
        EXPECT_EQ(entry.Book.AddShelfTime, 4000000000LL + i);
        EXPECT_EQ(entry.Book.StoryState, 0);
        EXPECT_EQ(entry.Book.DownState, 4);
        EXPECT_TRUE(entry.Book.InShelf);
    }
    EXPECT_EQ(PyQuery(path_, "select UserID, Guid from SyncBook order by ID limit 1"),
              "u1|guid0\n");

    const int lastId = queue.back().ID;
    EXPECT_TRUE(db_.DeleteSyncBook(queue.front().ID));
    EXPECT_TRUE(db_.DeleteSyncBook(9999));
    EXPECT_TRUE(db_.AddSyncBook(L"u1", L"r", L"DelBookShelf", MCBookRecord{}));
    ASSERT_TRUE(db_.GetSyncBooks(queue));
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_GT(queue.back().ID, lastId);
    EXPECT_EQ(queue.back().Book.StoryState, 1);  // the default record's state

    std::vector<MCSyncCategoryRecord> categories;
    EXPECT_TRUE(db_.AddSyncCategory(L"u1", L"cid", L"AddCategory", L"分类", 3));
    ASSERT_TRUE(db_.GetSyncCategories(categories));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].UserID, L"u1");
    EXPECT_EQ(categories[0].RecordID, L"cid");
    EXPECT_EQ(categories[0].CategoryName, L"分类");
    EXPECT_EQ(categories[0].CategoryIndex, 3);
    EXPECT_TRUE(db_.DeleteSyncCategory(12345));
}

TEST_F(SiteRuleTest, RulesByRowAndById) {
    std::vector<MCSiteRule> rules;
    db_.LoadSiteRules(rules);  // no table Site yet
    EXPECT_TRUE(rules.empty());
    EXPECT_TRUE(db_.GetSiteRule(L"a").SiteID.empty());

    MCSiteRule a, b;
    a.SiteID = L"Alpha";
    a.SiteName = L"甲站";
    a.ArticleChapterContentFilter = L"<p>ad</p>\r\n<script>";
    b.SiteID = L"beta";
    b.SiteName = L"乙站";
    b.CodePage = L"utf-8";
    b.SiteSearchURL = L"http://x/s?{searchtype}=%s";
    ASSERT_TRUE(WriteSiteTable(db_.Connection(), {a, b}));

    db_.LoadSiteRules(rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].ArticleChapterContentFilter, a.ArticleChapterContentFilter);
    EXPECT_EQ(rules[1].SiteSearchURL, b.SiteSearchURL);
    EXPECT_EQ(rules[1].CodePage, L"utf-8");

    EXPECT_EQ(db_.GetSiteRule(L"Alpha").SiteName, L"甲站");
    EXPECT_TRUE(db_.GetSiteRule(L"alpha").SiteID.empty());  // exact comparison
    EXPECT_EQ(db_.GetSiteName(L"beta"), L"乙站");
    EXPECT_EQ(db_.GetSiteName(L"gamma"), L"");
    FreeSiteRules(rules);
    EXPECT_TRUE(rules.empty());
}

}  // namespace
}  // namespace Korvane::test
