#include <sqlite3.h>

#include <atomic>

#include "TestSupport.h"
#include "base/Md5.h"
#include "database/MCDataBaseUpgrade.h"
#include "database/Schema.h"
#include "database/SiteRulesFile.h"

namespace Korvane::test {
namespace {

MCSiteRule Rule(const std::wstring& id, const std::wstring& name) {
    MCSiteRule rule;
    rule.SiteID = id;
    rule.SiteName = name;
    rule.ArticleURL = L"http://" + id + L"/{articleid}";
    return rule;
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder_.Path() / "program");
        fs::create_directory(folder_.Path() / "data");
        upgrade_.templateDataBasePath = folder_.File("program/idata.dll");
        upgrade_.userDataBasePath = folder_.File("data/idata.dll");
        MakeTemplate(60);
    }

    void MakeTemplate(int version) {
        fs::remove(tomel_test::NativePath(upgrade_.templateDataBasePath));
        ASSERT_TRUE(CreateTemplateDatabase(upgrade_.templateDataBasePath,
                                           {Rule(L"s1", L"站一"), Rule(L"s2", L"站二")}, version));
        fs::permissions(tomel_test::NativePath(upgrade_.templateDataBasePath),
                        fs::perms::owner_read | fs::perms::group_read);
    }

    std::string User(const std::string& sql) { return PyQuery(upgrade_.userDataBasePath, sql); }
    std::string Tables() {
        return User("select name from sqlite_master where type='table' order by name");
    }

    // A database of the oldest schema, as version 55 left it.
    void MakeVersion55(bool withLastReadHistory = true) {
        std::string sql =
            "create table Article(SiteID text, ArticleID text, ArticleVolumnURLFromHome text, "
            "ArticleTitle text,"
            " ArticleAuthor text, ArticleIntro text, ArticlePic text, LastArticleInfo text, "
            "ArticleClass text,"
            " ArticleClassID integer, ArticleState integer, UpdateTime integer, HaveUpdate integer,"
            " InLocalShelf integer, InOnlineShelf integer, LocalCategoryId integer, "
            "AddToOnlineShelfTime integer,"
            " ReadTime integer);"
            "insert into Article "
            "values('s1','a1','v1','书一','作者一','简介','p1.jpg','第七章','玄幻',3,1,111,1,1,0,2,"
            "222,333);"
            "insert into Article "
            "values('gone','a2','v2','书二','作者二','','','最后','',0,0,5000000000,0,0,1,1,0,0);"
            "insert into Article values('s2','a3','','书三','','','','','',0,0,0,0,0,0,0,0,0);"
            "create table BookCategory(ID integer, CategoryName text, OrderIndex integer);"
            "insert into BookCategory values(1,'收藏',5),(2,'在读',7);"
            "create table Chapter([ID] integer,[SiteID] varchar(50),[ArticleID] "
            "varchar(50),[SubVolumnsName] "
            "varchar(400),[ChapterName] varchar(400),[ChapterID] varchar(400),[ChapterContent] "
            "text,"
            "[ChapterContentPic] blob, Primary Key(SiteID,ArticleID,ChapterID));"
            "insert into Chapter(ID,SiteID,ArticleID,ChapterID,ChapterName) "
            "values(6,'s1','a1','7','第七章 风起');"
            "create table HTMLParam([ParamName] varchar(50),[ParamValue] varchar(50), Primary "
            "Key(ParamName));"
            "insert into HTMLParam values('Version','55'),('FontSize','18');"
            "create table Site(SiteID text primary key, SiteName text);"
            "insert into Site values('s1','旧站一'),('gone','已关闭');";
        if (withLastReadHistory) {
            sql +=
                "create table LastReadHistory(SiteID text, StoryID text, ReadChapter text, "
                "VScrollBarPos integer);"
                "insert into LastReadHistory values('s1','a1','7',480),('gone','a2','',0);";
        }
        ASSERT_EQ(PyExec(upgrade_.userDataBasePath, sql), 0);
    }

    TempFolder folder_;
    MCDataBaseUpgrade upgrade_;
};

TEST_F(UpgradeTest, MissingDatabaseIsCopiedFromTheTemplate) {
    const std::wstring templateDigest = Md5HexOfFile(upgrade_.templateDataBasePath);
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(upgrade_.userVersion, 60);
    EXPECT_EQ(upgrade_.templateVersion, 60);
    EXPECT_EQ(Md5HexOfFile(upgrade_.userDataBasePath), templateDigest);
    EXPECT_EQ(fs::status(tomel_test::NativePath(upgrade_.userDataBasePath)).permissions() &
                  fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(User("select SiteID, SiteName from Site order by SiteID"), "s1|站一\ns2|站二\n");
    // The template was only read.
    EXPECT_EQ(Md5HexOfFile(upgrade_.templateDataBasePath), templateDigest);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder_.Path() / "program"), fs::directory_iterator()),
        1);
}

TEST_F(UpgradeTest, OlderCurrentSchemaGetsTheNewRulesOnly) {
    {
        MCBookDataBase db;
        db.Open(upgrade_.userDataBasePath);
        db.EnsureTables();
        ASSERT_TRUE(WriteSiteTable(db.Connection(), {Rule(L"s1", L"旧名"), Rule(L"old", L"旧站")}));
        db.SetDataBaseVersion(L"57");
        MCBookRecord book;
        book.SiteID = L"old";
        book.StoryID = L"b";
        book.SiteName = L"旧站";
        ASSERT_TRUE(db.SaveBook(book));
    }
    fs::permissions(tomel_test::NativePath(upgrade_.userDataBasePath),
                    fs::perms::owner_read);  // read-only
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(UpgradeDatabase(upgrade_)) << run;
        EXPECT_EQ(User("select SiteID, SiteName, ArticleURL from Site order by SiteID"),
                  "s1|站一|http://s1/{articleid}\ns2|站二|http://s2/{articleid}\n");
        EXPECT_EQ(User("select SiteID, StoryID, SiteName from Book"), "old|b|旧站\n");
        EXPECT_EQ(User("select ParamValue from HTMLParam where ParamName='Version'"), "60\n");
    }
    EXPECT_EQ(upgrade_.userVersion, 60);
    EXPECT_EQ(fs::status(tomel_test::NativePath(upgrade_.userDataBasePath)).permissions() &
                  fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(User("select count(*) from pragma_table_info('Site')"), "29\n");
    EXPECT_EQ(ShellQuery(upgrade_.userDataBasePath, "pragma integrity_check;"), "ok\n");
}

// A work table left behind by an upgrade that stopped half-way (another
// program, a crash between its statements) is replaced, not tripped over.
TEST_F(UpgradeTest, LeftoverSiteWorkTableIsReplaced) {
    {
        MCBookDataBase db;
        db.Open(upgrade_.userDataBasePath);
        db.EnsureTables();
        ASSERT_TRUE(WriteSiteTable(db.Connection(), {Rule(L"s1", L"旧名")}));
        db.SetDataBaseVersion(L"57");
    }
    const std::string work = Narrow(schema::kSiteWorkTable);
    ASSERT_EQ(PyExec(upgrade_.userDataBasePath, "create table " + work +
                                                    "(SiteID text, Stale text);"
                                                    "insert into " +
                                                    work + " values('junk','x');"),
              0);
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(User("select SiteID, SiteName from Site order by SiteID"), "s1|站一\ns2|站二\n");
    EXPECT_EQ(User("select ParamValue from HTMLParam where ParamName='Version'"), "60\n");
    EXPECT_EQ(User("select count(*) from sqlite_master where name='" + work + "'"), "0\n");
}

TEST_F(UpgradeTest, Version55TablesAreConvertedOnce) {
    MakeVersion55();
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(UpgradeDatabase(upgrade_)) << run;
        EXPECT_EQ(Tables(), "Book\nCategory\nChapter\nHTMLParam\nSite\n") << run;
        EXPECT_EQ(
            User(
                "select SiteID, SiteName, StoryID, StoryVolumnURLFromHome, StoryName, StoryAuthor, "
                "StoryIntro, StoryPic, StoryLastInfo, StoryClass, StoryState, HaveUpdate, "
                "DownState, InShelf, "
                "InHistory, UpdateTime, ReadTime, AddShelfTime, StoryCategory, ReadChapterID, "
                "ReadChapterName, VScrollBarPos, length(ID) from Book order by StoryID"),
            "s1|站一|a1|v1|书一|作者一|简介|p1.jpg|第七章|玄幻|1|1|0|1|1|111|333|222|在读|7|第七章 "
            "风起|480|36\n"
            // A book of a site that no longer exists is kept, without a site name.
            "gone||a2|v2|书二|作者二|||最后||0|0|0|1|1|5000000000|0|0|收藏|||0|36\n"
            "s2|站二|a3||书三||||||0|0|0|0|0|0|0|0||||0|36\n")
            << run;
        EXPECT_EQ(User("select CategoryName, CategoryIndex, length(ID) from Category order by "
                       "CategoryName"),
                  "在读|7|36\n收藏|5|36\n");
        EXPECT_EQ(User("select ParamName, ParamValue from HTMLParam order by ParamName"),
                  "FontSize|18\nVersion|60\n");
    }
    EXPECT_EQ(User("select sql like '%[SiteName] TEXT NOT NULL,[StoryID]%' from sqlite_master "
                   "where name='Book'"),
              "1\n");

    // The converted database then serves the program.
    MCBookDataBase db;
    db.Open(upgrade_.userDataBasePath);
    db.EnsureTables();
    std::vector<MCShelfBookRecord> shelf;
    db.GetShelfBooks(shelf);
    ASSERT_EQ(shelf.size(), 2u);
    EXPECT_EQ(shelf[0].StoryID, L"a2");
    std::vector<MCChapterRecord> chapters;
    db.GetChapters(L"s1", L"a1", chapters);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_FALSE(chapters[0].HaveRead);
}

TEST_F(UpgradeTest, AFailedStepLeavesTheDatabaseAsItWas) {
    MakeVersion55(false);  // LastReadHistory is missing: the conversion refuses
    const std::string before = User("select type, name, sql from sqlite_master order by name");
    const std::string sites = User("select * from Site order by SiteID");
    EXPECT_FALSE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(User("select type, name, sql from sqlite_master order by name"), before);
    EXPECT_EQ(User("select * from Site order by SiteID"), sites);
    EXPECT_EQ(User("select ParamValue from HTMLParam where ParamName='Version'"), "55\n");
    EXPECT_EQ(User("select count(*) from Article"), "3\n");
    EXPECT_EQ(ShellQuery(upgrade_.userDataBasePath, "pragma integrity_check;"), "ok\n");
    EXPECT_FALSE(fs::exists(folder_.Path() / "data" / "idata.dll-journal"));
}

TEST_F(UpgradeTest, OldTemplateNeverConverts) {
    MakeVersion55();
    ASSERT_EQ(PyExec(upgrade_.userDataBasePath, "delete from HTMLParam where ParamName='Version';"),
              0);
    MakeTemplate(55);
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(upgrade_.userVersion, 0);  // no version counts as 0
    EXPECT_EQ(Tables(), "Article\nBookCategory\nChapter\nHTMLParam\nLastReadHistory\nSite\n");
    EXPECT_EQ(User("select SiteID from Site order by SiteID"), "s1\ns2\n");
    EXPECT_EQ(User("select ParamValue from HTMLParam where ParamName='Version'"), "55\n");
}

TEST_F(UpgradeTest, EmptyArticleTableKeepsOldBooksAndConvertsCategories) {
    MakeVersion55();
    ASSERT_EQ(PyExec(upgrade_.userDataBasePath, "delete from Article;"), 0);
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(Tables(), "Article\nBook\nCategory\nChapter\nHTMLParam\nLastReadHistory\nSite\n");
    EXPECT_EQ(User("select count(*) from Book"), "0\n");
    EXPECT_EQ(User("select count(*) from Category"), "2\n");
}

TEST_F(UpgradeTest, DatabaseWithoutVersionOrOldTablesIsBroughtUpToDate) {
    {
        MCBookDataBase db;
        db.Open(upgrade_.userDataBasePath);
        db.EnsureTables();
    }
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(User("select count(*) from Site"), "2\n");
    EXPECT_EQ(User("select ParamValue from HTMLParam where ParamName='Version'"), "60\n");
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_EQ(upgrade_.userVersion, 60);
}

TEST_F(UpgradeTest, MissingTemplateChangesNothing) {
    fs::remove(tomel_test::NativePath(upgrade_.templateDataBasePath));
    EXPECT_TRUE(UpgradeDatabase(upgrade_));
    EXPECT_FALSE(fs::exists(tomel_test::NativePath(upgrade_.templateDataBasePath)));
    EXPECT_FALSE(fs::exists(tomel_test::NativePath(upgrade_.userDataBasePath)));
}

// A data folder whose name holds Chinese letters and a blank, as a user's
// home folder may: the template is copied, upgraded, opened and locked there.
TEST(UpgradeInChineseFolderTest, DatabaseIsCopiedUpgradedAndOpened) {
    TempFolder folder;
    const fs::path root = folder.Path() / "书架 测试";
    fs::create_directories(root / "程序");
    fs::create_directories(root / "用户 数据");
    MCDataBaseUpgrade upgrade;
    upgrade.templateDataBasePath = tomel_test::WidePath(root / "程序" / "idata.dll");
    upgrade.userDataBasePath = tomel_test::WidePath(root / "用户 数据" / "idata.dll");
    ASSERT_TRUE(CreateTemplateDatabase(upgrade.templateDataBasePath, {Rule(L"s1", L"站一")}, 60));
    EXPECT_TRUE(UpgradeDatabase(upgrade));
    EXPECT_EQ(fs::status(root / "用户 数据" / "idata.dll").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        MCBookDataBase db;
        db.Open(upgrade.userDataBasePath);
        ASSERT_TRUE(db.Connection().Connected());
        EXPECT_TRUE(db.Semaphore().CrossProcess());
        db.EnsureTables();
        db.SetDataBaseVersion(L"57");
        MCBookRecord book;
        book.SiteID = L"s1";
        book.StoryID = L"b";
        book.StoryName = L"书名";
        ASSERT_TRUE(db.SaveBook(book));
    }
    EXPECT_TRUE(fs::exists(root / "用户 数据" / "qelvo@TomelSemaphore.lock"));
    ASSERT_TRUE(CreateTemplateDatabase(upgrade.templateDataBasePath + L".new",
                                       {Rule(L"s1", L"新站一"), Rule(L"s2", L"站二")}, 61));
    fs::remove(root / "程序" / "idata.dll");
    fs::rename(root / "程序" / "idata.dll.new", root / "程序" / "idata.dll");
    EXPECT_TRUE(UpgradeDatabase(upgrade));
    EXPECT_EQ(PyQuery(upgrade.userDataBasePath,
                      "select ParamValue from HTMLParam where ParamName='Version'"),
              "61\n");
    EXPECT_EQ(
        PyQuery(upgrade.userDataBasePath, "select SiteID, SiteName from Site order by SiteID"),
        "s1|新站一\ns2|站二\n");
    EXPECT_EQ(PyQuery(upgrade.userDataBasePath, "select StoryName from Book"), "书名\n");
}

// The work of an upgrade, counted in steps of SQLite's virtual machine on
// every connection the upgrade opens (a progress handler on each, put there
// by an automatic extension): unlike time, the count does not depend on the
// machine or its load.
class UpgradeWorkTest : public UpgradeTest {
protected:
    static constexpr int kStepsPerCall = 1000;

    static int CountSteps(void*) {
        ++steps_;
        return 0;
    }
    static int OnConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_progress_handler(db, kStepsPerCall, &UpgradeWorkTest::CountSteps, nullptr);
        return SQLITE_OK;
    }
    using EntryPoint = void (*)();

    void SetUp() override {
        UpgradeTest::SetUp();
        ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<EntryPoint>(&OnConnection)), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(&OnConnection));
    }

    // A database of the oldest schema with `books` books, each read once
    // (its reading record and its read chapter among 10), in 9 categories.
    void MakeOldDatabase(int books) {
        fs::remove(tomel_test::NativePath(upgrade_.userDataBasePath));
        MCSqlite db;
        ASSERT_TRUE(db.Open(upgrade_.userDataBasePath));
        std::wstring sql =
            L"Begin Transaction;"
            L"create table Article(SiteID text, ArticleID text, ArticleVolumnURLFromHome text,"
            L" ArticleTitle text, ArticleAuthor text, ArticleIntro text, ArticlePic text,"
            L" LastArticleInfo text, ArticleClass text, ArticleClassID integer,"
            L" ArticleState integer, UpdateTime integer, HaveUpdate integer,"
            L" InLocalShelf integer, InOnlineShelf integer, LocalCategoryId integer,"
            L" AddToOnlineShelfTime integer, ReadTime integer);"
            L"create table LastReadHistory(SiteID text, StoryID text, ReadChapter text,"
            L" VScrollBarPos integer);"
            L"create table BookCategory(ID integer, CategoryName text, OrderIndex integer);"
            L"create table Chapter([ID] integer,[SiteID] varchar(50),[ArticleID] varchar(50),"
            L"[SubVolumnsName] varchar(400),[ChapterName] varchar(400),"
            L"[ChapterID] varchar(400),[ChapterContent] text,[ChapterContentPic] blob,"
            L" Primary Key(SiteID,ArticleID,ChapterID));"
            L"create table HTMLParam([ParamName] varchar(50),[ParamValue] varchar(50),"
            L" Primary Key(ParamName));"
            L"insert into HTMLParam values('Version','55');";
        for (int c = 1; c <= 9; ++c) {
            sql += L"insert into BookCategory values(" + std::to_wstring(c) + L",'分类" +
                   std::to_wstring(c) + L"'," + std::to_wstring(c) + L");";
        }
        for (int b = 0; b < books; ++b) {
            const std::wstring site = b % 2 ? L"'s1'" : L"'s2'";
            const std::wstring id = L"'" + std::to_wstring(b) + L"'";
            sql += L"insert into Article values(" + site + L"," + id +
                   L",'v','书','作者','','','','',0,1,0,0,1,0," + std::to_wstring(b % 10) +
                   L",0,0);insert into LastReadHistory values(" + site + L"," + id + L",'" +
                   std::to_wstring(b % 10) + L"',0);";
            for (int c = 0; c < 10; ++c) {
                sql += L"insert into Chapter(SiteID,ArticleID,ChapterID,ChapterName) values(" +
                       site + L"," + id + L",'" + std::to_wstring(c) + L"','第" +
                       std::to_wstring(c + 1) + L"章');";
            }
        }
        ASSERT_NE(db.ExecSQL(sql + L"Commit Transaction;"), -1);
    }

    // The steps of one upgrade of a database of `books` books.
    uint64_t StepsToUpgrade(int books) {
        MakeOldDatabase(books);
        steps_ = 0;
        EXPECT_TRUE(UpgradeDatabase(upgrade_));
        const uint64_t steps = steps_;
        EXPECT_EQ(User("select count(*), sum(InHistory), count(distinct StoryCategory), "
                       "sum(ReadChapterName = '第' || (ReadChapterID + 1) || '章') from Book"),
                  std::to_string(books) + "|" + std::to_string(books) + "|10|" +
                      std::to_string(books) + "\n");
        return steps * kStepsPerCall;
    }

    static inline std::atomic<uint64_t> steps_{0};
};

// Each book's look-ups find their rows through an index, so that four times
// the books take about four times the work, never the square of it.
TEST_F(UpgradeWorkTest, WorkGrowsInProportionToTheBooks) {
    const uint64_t small = StepsToUpgrade(1000);
    const uint64_t large = StepsToUpgrade(4000);
    ASSERT_GT(small, 0u);
    EXPECT_LE(large, small * 5) << small << " steps for 1,000 books, " << large << " for 4,000";
    // The indexes went with the old tables.
    EXPECT_EQ(User("select count(*) from sqlite_master where name like 'Upgrade_%'"), "0\n");
}

}  // namespace
}  // namespace Korvane::test
