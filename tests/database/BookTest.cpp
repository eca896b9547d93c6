#include <sqlite3.h>

#include <chrono>
#include <functional>

#include "TestSupport.h"
#include "database/BookPaths.h"
#include "database/Schema.h"
#include "database/SiteRulesFile.h"

namespace Korvane::test {
namespace {

class BookTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MCSiteRule site;
        site.SiteID = L"s1";
        site.SiteName = L"站一";
        ASSERT_TRUE(WriteSiteTable(db_.Connection(), {site}));
    }

    // A stored book with every field set.
    MCBookRecord Sample(const std::wstring& storyId) {
        MCBookRecord b;
        b.ID = L"id-" + storyId;
        b.SiteID = L"s1";
        b.SiteName = L"站一";
        b.StoryID = storyId;
        b.StoryVolumnURLFromHome = L"vol";
        b.StoryName = L"书" + storyId;
        b.StoryAuthor = L"作者";
        b.StoryIntro = L"intro 'quoted'";
        b.StoryPic = L"pic.jpg";
        b.StoryLastInfo = L"第十章";
        b.StoryClass = L"玄幻";
        b.StoryState = 1;
        b.HaveUpdate = true;
        b.InShelf = true;
        b.InHistory = true;
        b.UpdateTime = 5000000000LL;  // beyond 32 bits
        b.ReadTime = 20;
        b.AddShelfTime = 30;
        b.StoryCategory = L"cat";
        b.ReadChapterID = L"c9";
        b.ReadChapterName = L"第九章";
        b.VScrollBarPos = 77;
        return b;
    }

    std::string Row(const std::string& columns, const std::string& storyId) {
        return PyQuery(path_, "select " + columns + " from Book where StoryID='" + storyId + "'");
    }
};

TEST_F(BookTest, SaveBookWritesEveryFieldAndKeepsDownState) {
    const MCBookRecord book = Sample(L"b1");
    ASSERT_TRUE(db_.SaveBook(book));
    MCBookRecord read;
    ASSERT_TRUE(db_.GetBook(L"s1", L"b1", read));
    EXPECT_EQ(read.ID, book.ID);
    EXPECT_EQ(read.SiteName, book.SiteName);
    EXPECT_EQ(read.StoryIntro, book.StoryIntro);
    EXPECT_EQ(read.UpdateTime, book.UpdateTime);
    EXPECT_EQ(read.ReadChapterName, book.ReadChapterName);
    EXPECT_EQ(read.VScrollBarPos, 77);
    EXPECT_TRUE(read.HaveUpdate && read.InShelf && read.InHistory);
    EXPECT_EQ(read.DownState, 0);
    EXPECT_EQ(Row("UpdateTime, typeof(UpdateTime), StoryIntro", "b1"),
              "5000000000|integer|intro 'quoted'\n");

    ASSERT_TRUE(db_.SetDownState(L"s1", L"b1", 3));
    MCBookRecord changed = book;
    changed.StoryName = L"新名";
    changed.InShelf = false;
    changed.DownState = 9;  // never written by SaveBook
    ASSERT_TRUE(db_.SaveBook(changed));
    EXPECT_EQ(Row("StoryName, InShelf, DownState", "b1"), "新名|0|3\n");
    EXPECT_EQ(PyQuery(path_, "select count(*) from Book"), "1\n");

    MCBookRecord untouched;
    EXPECT_FALSE(db_.GetBook(L"s1", L"none", untouched));
    EXPECT_EQ(untouched.StoryState, 1);
}

TEST_F(BookTest, SingleColumnWriters) {
    ASSERT_TRUE(db_.SaveBook(Sample(L"b1")));
    struct Case {
        const char* name;
        std::function<bool()> write;
        std::string column;
        std::string expected;
    } cases[] = {
        {"pic", [&] { return db_.SetStoryPic(L"s1", L"b1", L"new.png"); }, "StoryPic", "new.png"},
        {"finished", [&] { return db_.SetStoryState(L"s1", L"b1", L"已完结"); }, "StoryState", "0"},
        {"ongoing", [&] { return db_.SetStoryState(L"s1", L"b1", L"连载中"); }, "StoryState", "1"},
        {"no state", [&] { return db_.SetStoryState(L"s1", L"b1", L""); }, "StoryState", "1"},
        {"volume", [&] { return db_.SetStoryVolumnURLFromHome(L"s1", L"b1", L"v2"); },
         "StoryVolumnURLFromHome", "v2"},
        {"download", [&] { return db_.SetDownState(L"s1", L"b1", 2); }, "DownState", "2"},
        {"last", [&] { return db_.SetStoryLastInfo(L"s1", L"b1", L"第11章"); }, "StoryLastInfo",
         "第11章"},
        {"category", [&] { return db_.SetStoryCategory(L"s1", L"b1", L"c2"); }, "StoryCategory",
         "c2"},
        {"no update", [&] { return db_.SetHaveUpdate(L"s1", L"b1", false); }, "HaveUpdate", "0"},
        {"id", [&] { return db_.SetBookID(L"s1", L"b1", L"x-1"); }, "ID", "x-1"},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(c.write()) << c.name;
        EXPECT_EQ(Row(c.column, "b1"), c.expected + "\n") << c.name;
    }
    // An update that matches no book has still run.
    EXPECT_TRUE(db_.SetStoryPic(L"s1", L"none", L"x"));

    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ASSERT_TRUE(db_.TouchUpdateTime(L"s1", L"b1"));
    ASSERT_TRUE(db_.TouchReadTime(L"s1", L"b1"));
    MCBookRecord read;
    ASSERT_TRUE(db_.GetBook(L"s1", L"b1", read));
    EXPECT_NEAR(static_cast<double>(read.UpdateTime), static_cast<double>(now), 5);
    EXPECT_NEAR(static_cast<double>(read.ReadTime), static_cast<double>(now), 5);
    EXPECT_EQ(db_.GetReadTime(L"s1", L"b1"), std::to_wstring(read.ReadTime));
}

TEST_F(BookTest, SaveBookInfoInsertsAndUpdates) {
    // An unknown book of an unknown site without a site name: nothing stored.
    EXPECT_FALSE(
        db_.SaveBookInfo(L"zz", L"b0", L"id0", L"", L"名", L"作者", L"简介", L"最新", L"类"));
    EXPECT_EQ(PyQuery(path_, "select count(*) from Book"), "0\n");

    // The site name comes from table Site when not given.
    db_.SaveBookInfo(L"s1", L"b1", L"id1", L"", L"名", L"作者", L"简介", L"最新", L"类");
    EXPECT_EQ(Row("ID, SiteName, StoryName, StoryLastInfo, StoryState, InShelf", "b1"),
              "id1|站一|名|最新|0|0\n");

    // A known book with an empty name keeps name, site name and newest chapter.
    db_.SaveBookInfo(L"s1", L"b1", L"id2", L"别站", L"", L"作者2", L"简介2", L"更新", L"类2");
    EXPECT_EQ(
        Row("ID, SiteName, StoryName, StoryAuthor, StoryIntro, StoryClass, StoryLastInfo", "b1"),
        "id2|站一|名|作者2|简介2|类2|最新\n");
    db_.SaveBookInfo(L"s1", L"b1", L"id3", L"", L"新名", L"a", L"i", L"l", L"c");
    EXPECT_EQ(Row("StoryName", "b1"), "新名\n");

    std::wstring name = L"x", author = L"x", last = L"x", intro = L"x";
    db_.GetBookSummary(L"s1", L"b1", name, author, last);
    EXPECT_EQ(name + L"|" + author + L"|" + last, L"新名|a|最新");
    db_.GetBookNameAuthorIntro(L"s1", L"b1", name, author, intro);
    EXPECT_EQ(intro, L"i");
    name = L"untouched";
    db_.GetBookSummary(L"s1", L"none", name, author, last);
    EXPECT_EQ(name, L"untouched");
    EXPECT_EQ(db_.GetStoryName(L"s1", L"b1"), L"新名");
    EXPECT_EQ(db_.GetStoryAuthor(L"s1", L"b1"), L"a");
    EXPECT_EQ(db_.GetStoryAuthor(L"s1", L"none"), L"");
}

TEST_F(BookTest, SaveBookInfoWritesNothingWhenAValueDoesNotBind) {
    ASSERT_TRUE(
        db_.SaveBookInfo(L"s1", L"b1", L"id1", L"", L"名", L"作者", L"简介", L"最新", L"类"));
    // A text longer than the connection allows is refused by the binding.
    sqlite3_limit(db_.Connection().DataBase(), SQLITE_LIMIT_LENGTH, 64);
    const std::wstring tooLong(100, L'x');
    // An update and an insert each refuse the whole row.
    EXPECT_FALSE(
        db_.SaveBookInfo(L"s1", L"b1", L"id2", L"", L"新名", L"作者2", tooLong, L"", L"类2"));
    EXPECT_FALSE(db_.SaveBookInfo(L"s1", L"b2", L"id3", L"", L"名", tooLong, L"简介", L"", L"类"));
    EXPECT_EQ(PyQuery(path_, "select ID, StoryName, StoryIntro from Book"), "id1|名|简介\n");
}

TEST_F(BookTest, ShelfAndHistoryLists) {
    for (int i = 0; i < 4; ++i) {
        MCBookRecord b = Sample(L"b" + std::to_wstring(i));
        b.UpdateTime = 100 + (i * 7) % 4;  // 100, 103, 102, 101
        b.InShelf = i != 3;
        b.InHistory = i >= 2;
        ASSERT_TRUE(db_.SaveBook(b));
    }
    ASSERT_EQ(db_.Connection().ExecSQL(L"update Book set StoryState=NULL where StoryID='b1'"), 0);

    std::vector<MCShelfBookRecord> shelf(5);
    db_.GetShelfBooks(shelf);
    ASSERT_EQ(shelf.size(), 3u);
    EXPECT_EQ(shelf[0].StoryID, L"b1");
    EXPECT_EQ(shelf[1].StoryID, L"b2");
    EXPECT_EQ(shelf[2].StoryID, L"b0");
    EXPECT_EQ(shelf[0].StateText, L"已完结");  // NULL state reads as finished
    EXPECT_EQ(shelf[1].StateText, L"连载中");
    EXPECT_EQ(shelf[1].UpdateTime, L"102");
    EXPECT_EQ(shelf[1].SiteName, L"站一");
    EXPECT_TRUE(shelf[1].HaveUpdate);

    std::vector<MCBookUpdateEntry> entries;
    db_.GetShelfUpdateEntries(entries);
    db_.GetShelfUpdateEntries(entries);
    EXPECT_EQ(entries.size(), 6u);  // appended, not replaced

    std::vector<MCHistoryBookRecord> history(1);
    db_.GetHistoryBooks(history);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].ReadChapterName, L"第九章");
    EXPECT_EQ(history[0].StoryClass, L"玄幻");
    std::vector<MCBookRecord> records(1);
    db_.GetHistoryBookRecords(records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].VScrollBarPos, 77);

    MCReadRecord read;
    db_.GetHistoryBook(L"s1", L"b3", read);
    EXPECT_EQ(read.StoryID, L"b3");
    EXPECT_EQ(read.ReadTime, L"20");
    EXPECT_EQ(read.VScrollBarPos, 77);
    MCReadRecord none;
    db_.GetHistoryBook(L"s1", L"b0", none);  // not in the history
    EXPECT_TRUE(none.StoryID.empty());

    std::vector<MCBookRecord> inCategory;
    EXPECT_TRUE(db_.GetBooksInCategory(L"cat", inCategory));
    EXPECT_TRUE(db_.GetBooksInCategory(L"cat", inCategory));
    EXPECT_EQ(inCategory.size(), 8u);

    EXPECT_TRUE(db_.IsInShelf(L"s1", L"b0"));
    EXPECT_FALSE(db_.IsInShelf(L"s1", L"b3"));
    EXPECT_TRUE(db_.IsInShelfUnlocked(L"s1", L"b0"));
    EXPECT_TRUE(db_.GetHaveUpdate(L"s1", L"b0"));
    EXPECT_EQ(db_.GetDownState(L"s1", L"none"), 0);

    // Logout: everything leaves the shelf.
    db_.ExecSQL(L"update book set InShelf=0;");
    db_.GetShelfBooks(shelf);
    EXPECT_TRUE(shelf.empty());
}

TEST_F(BookTest, RemovingFromShelfAndHistory) {
    auto addChapters = [&](const std::wstring& storyId) {
        MCAddChapterTransaction t(db_);
        db_.SaveChapter(L"s1", storyId, L"c1", L"", L"一", L"", 0);
        db_.SaveChapter(L"s1", storyId, L"c2", L"", L"二", L"", 1);
    };
    for (const wchar_t* id : {L"both", L"shelf", L"other"}) {
        MCBookRecord b = Sample(id);
        b.InHistory = std::wstring(id) != L"shelf";
        ASSERT_TRUE(db_.SaveBook(b));
        addChapters(id);
    }
    auto chapterCount = [&](const std::string& id) {
        return PyQuery(path_, "select count(*) from Chapter where ArticleID='" + id + "'");
    };

    // Leaving the shelf drops the chapter list, also for a book in the history.
    EXPECT_TRUE(db_.RemoveFromShelf(L"s1", L"both"));
    EXPECT_EQ(Row("InShelf, InHistory", "both"), "0|1\n");
    EXPECT_EQ(chapterCount("both"), "0\n");

    // Leaving the history keeps the chapters of a shelf book.
    addChapters(L"both");
    EXPECT_TRUE(db_.RemoveFromHistory(L"s1", L"other"));
    EXPECT_EQ(Row("InShelf, InHistory", "other"), "1|0\n");
    EXPECT_EQ(chapterCount("other"), "2\n");

    // Two empty ids clear the whole history and delete no chapters.
    EXPECT_TRUE(db_.RemoveFromHistory(L"", L""));
    EXPECT_EQ(PyQuery(path_, "select count(*) from Book where InHistory=1"), "0\n");
    EXPECT_EQ(PyQuery(path_, "select count(*) from Chapter"), "6\n");
}

TEST(BookKeyTest, KeyIsTheDigestOfTheJoinedIds) {
    EXPECT_EQ(MakeBookKey(L"1", L"23"), L"202CB962AC59075B964B07152D234B70");  // MD5 of "123"
    EXPECT_EQ(MakeBookKey(L"12", L"3"), MakeBookKey(L"1", L"23"));
    EXPECT_NE(MakeBookKey(L"1", L"24"), MakeBookKey(L"1", L"23"));
}

TEST(BookKeyTest, OperationsOnAnUnopenedDatabaseFailAndReleaseTheSemaphore) {
    MCBookDataBase db;
    MCBookRecord book;
    EXPECT_FALSE(db.SaveBook(book));
    EXPECT_FALSE(db.SetStoryPic(L"a", L"b", L"c"));
    EXPECT_FALSE(db.GetBook(L"a", L"b", book));
    EXPECT_EQ(db.GetStoryName(L"a", L"b"), L"");
    EXPECT_FALSE(db.RemoveFromShelf(L"a", L"b"));
    std::vector<MCCategoryRecord> categories;
    EXPECT_FALSE(db.GetCategories(categories));
    EXPECT_FALSE(db.BeginAddChapter());
    EXPECT_FALSE(db.EndAddChapter());
    // Every one of them gave the semaphore back.
    EXPECT_TRUE(db.Semaphore().Wait());
    EXPECT_TRUE(db.Semaphore().Release());
    EXPECT_FALSE(db.Semaphore().Release());
}

}  // namespace
}  // namespace Korvane::test
