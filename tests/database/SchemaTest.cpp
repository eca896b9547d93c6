#include "TestSupport.h"
#include "database/Schema.h"

namespace Korvane::test {
namespace {

// sqlite_master keeps a creation text without its final ';' and with its
// first two words upper-cased.
std::string StoredForm(const wchar_t* createText) {
    std::string text = Narrow(createText);
    if (!text.empty() && text.back() == ';') text.pop_back();
    return "CREATE TABLE" + text.substr(std::string("Create TABLE").size());
}

TEST(SchemaTest, FreshDatabaseGetsEveryTableWithItsText) {
    TempFolder folder;
    const std::wstring path = folder.File("idata.dll");
    MCBookDataBase db;
    db.Open(path);
    db.EnsureTables();

    const struct {
        const char* name;
        const wchar_t* text;
    } tables[] = {
        {"Book", schema::kCreateBook},         {"Category", schema::kCreateCategory},
        {"Chapter", schema::kCreateChapter},   {"HTMLParam", schema::kCreateHTMLParam},
        {"SyncBook", schema::kCreateSyncBook}, {"SyncCategory", schema::kCreateSyncCategory},
        {"User", schema::kCreateUser}};
    for (const auto& table : tables) {
        EXPECT_EQ(PyQuery(path, std::string("select sql from sqlite_master where name='") +
                                    table.name + "'"),
                  StoredForm(table.text) + "\n")
            << table.name;
    }
    EXPECT_EQ(
        PyQuery(
            path,
            "select count(*) from sqlite_master where type='table' and name not like 'sqlite_%'"),
        "7\n");
    // HaveRead comes from the creation text, without a default.
    EXPECT_EQ(
        PyQuery(path, "select dflt_value from pragma_table_info('Chapter') where name='HaveRead'"),
        "<null>\n");
    EXPECT_EQ(ShellQuery(path, "pragma integrity_check;"), "ok\n");
    // Private to the user.
    EXPECT_EQ(fs::status(tomel_test::NativePath(path)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SchemaTest, ExistingTablesAreKeptAndChapterGainsHaveRead) {
    TempFolder folder;
    const std::wstring path = folder.File("idata.dll");
    // An older database: Chapter without HaveRead, a Book table with a row.
    ASSERT_EQ(
        PyExec(path,
               "create table Chapter([ID] integer,[SiteID] varchar(50),[ArticleID] varchar(50),"
               "[SubVolumnsName] varchar(400),[ChapterName] varchar(400),[ChapterID] varchar(400),"
               "[ChapterContent] text,[ChapterContentPic] blob, Primary "
               "Key(SiteID,ArticleID,ChapterID));"
               "insert into Chapter(ID,SiteID,ArticleID,ChapterID) values(0,'s','b','c');"
               "create table Book(SiteID text, StoryID text, Extra text);"
               "insert into Book values('s','b','kept');"),
        0);
    MCBookDataBase db;
    db.Open(path);
    db.EnsureTables();
    std::vector<MCChapterRecord> chapters;
    db.GetChapters(L"s", L"b", chapters);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_FALSE(chapters[0].HaveRead);
    EXPECT_EQ(PyQuery(path, "select HaveRead from Chapter"), "0\n");
    EXPECT_EQ(PyQuery(path, "select Extra from Book"), "kept\n");

    // A second run changes nothing.
    const std::string before =
        PyQuery(path, "select type, name, sql from sqlite_master order by name");
    db.EnsureTables();
    EXPECT_EQ(PyQuery(path, "select type, name, sql from sqlite_master order by name"), before);
    EXPECT_EQ(ShellQuery(path, "pragma integrity_check;"), "ok\n");
}

TEST_F(DatabaseTest, KeysOfChaptersCategoriesAndQueues) {
    MCSqlite& c = db_.Connection();
    // One ChapterID per book; the same ChapterID in another book is fine.
    EXPECT_EQ(
        c.ExecSQL(L"insert into Chapter(ID,SiteID,ArticleID,ChapterID) values(0,'s','b1','c')"), 0);
    EXPECT_EQ(
        c.ExecSQL(L"insert into Chapter(ID,SiteID,ArticleID,ChapterID) values(1,'s','b1','c')"),
        -1);
    EXPECT_EQ(
        c.ExecSQL(L"insert into Chapter(ID,SiteID,ArticleID,ChapterID) values(0,'s','b2','c')"), 0);

    // Queue ids keep growing, also after deletes.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(db_.AddSyncCategory(L"u", L"r", L"AddCategory", L"n", i));
    }
    std::vector<MCSyncCategoryRecord> queue;
    ASSERT_TRUE(db_.GetSyncCategories(queue));
    ASSERT_EQ(queue.size(), 3u);
    const int last = queue.back().ID;
    for (const auto& entry : queue) EXPECT_TRUE(db_.DeleteSyncCategory(entry.ID));
    EXPECT_TRUE(db_.AddSyncCategory(L"u", L"r", L"DelCategory", L"n", 0));
    ASSERT_TRUE(db_.GetSyncCategories(queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_GT(queue[0].ID, last);
}

}  // namespace
}  // namespace Korvane::test
