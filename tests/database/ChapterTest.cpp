#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "TestSupport.h"
#include "base/Md5.h"
#include "database/BookPaths.h"
#include "database/MCSettings.h"
#include "support/TestPaths.h"

namespace Korvane::test {
namespace {

using ChapterTest = DatabaseTest;

void SaveList(MCBookDataBase& db, const std::wstring& storyId, const std::vector<std::wstring>& ids,
              const std::wstring& namePrefix, std::vector<bool>* readFlags = nullptr) {
    MCAddChapterTransaction transaction(db);
    ASSERT_TRUE(transaction.Begun());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        bool read = false;
        db.SaveChapter(L"s", storyId, ids[i], L"卷一", namePrefix + ids[i], L"",
                       static_cast<int>(i), &read);
        if (readFlags) readFlags->push_back(read);
    }
    EXPECT_TRUE(transaction.End());
}

TEST_F(ChapterTest, TenThousandChaptersInOneTransaction) {
    std::vector<std::wstring> ids;
    for (int i = 0; i < 10000; ++i) ids.push_back(std::to_wstring(i * 3));
    SaveList(db_, L"big", ids, L"第");

    EXPECT_EQ(
        PyQuery(path_, "select count(*), min(ID), max(ID), count(distinct ChapterID) from Chapter"),
        "10000|0|9999|10000\n");
    EXPECT_EQ(
        PyQuery(path_,
                "select ChapterName, SubVolumnsName, ChapterContent from Chapter where ID=4321"),
        "第12963|卷一|\n");
    EXPECT_EQ(ShellQuery(path_, "pragma integrity_check;"), "ok\n");

    std::vector<MCChapterRecord> chapters;
    db_.GetChapters(L"s", L"big", chapters);
    ASSERT_EQ(chapters.size(), 10000u);
    EXPECT_EQ(chapters[9999].ChapterID, L"29997");
    EXPECT_EQ(chapters[9999].ArticleID, L"big");
    EXPECT_EQ(db_.GetChapterName(L"s", L"big", L"30"), L"第30");
    EXPECT_EQ(db_.GetChapterName(L"s", L"big", L"31"), L"");
}

TEST_F(ChapterTest, OneLookUpReadsWhatTheSeparateGettersRead) {
    MCBookRecord book;
    book.SiteID = L"s";
    book.StoryID = L"b";
    book.SiteName = L"站";
    book.StoryVolumnURLFromHome = L"12";
    book.StoryAuthor = L"无名";
    ASSERT_TRUE(db_.SaveBook(book));
    SaveList(db_, L"b", {L"c1"}, L"第");
    SaveList(db_, L"orphan", {L"c1"}, L"孤");
    // A book row whose folder and author are NULL.
    ASSERT_EQ(db_.Connection().ExecSQL(
                  L"insert into Book(SiteID,StoryID,SiteName) values('s','bare','站')"),
              0);

    struct Case {
        const wchar_t* story;
        const wchar_t* chapter;
    } cases[] = {
        {L"b", L"c1"},       // everything there
        {L"b", L"c9"},       // no such chapter
        {L"orphan", L"c1"},  // chapters of a book without a row
        {L"bare", L"c1"},    // NULL columns
        {L"none", L"c1"},    // nothing at all
    };
    for (const auto& c : cases) {
        const auto found = db_.LookUpChapter(L"s", c.story, c.chapter);
        EXPECT_EQ(found.folder, db_.GetStoryVolumnURLFromHome(L"s", c.story)) << c.story;
        EXPECT_EQ(found.author, db_.GetStoryAuthor(L"s", c.story)) << c.story;
        EXPECT_EQ(found.chapterName, db_.GetChapterName(L"s", c.story, c.chapter)) << c.story;
    }
    const auto found = db_.LookUpChapter(L"s", L"b", L"c1");
    EXPECT_EQ(found.folder + L"|" + found.author + L"|" + found.chapterName, L"12|无名|第c1");
}

TEST_F(ChapterTest, SavingAListAgainKeepsReadFlagsAndRenumbers) {
    SaveList(db_, L"b", {L"c1", L"c2", L"c3"}, L"旧");
    ASSERT_EQ(db_.Connection().ExecSQL(L"update Chapter set HaveRead=1 where ChapterID='c2'"), 0);

    // The site now lists c3 first and one chapter more; an empty id is skipped.
    std::vector<bool> flags;
    SaveList(db_, L"b", {L"c3", L"c1", L"", L"c2", L"c4"}, L"新", &flags);
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(
        PyQuery(
            path_,
            "select ID, ChapterID, ChapterName, coalesce(HaveRead,'-') from Chapter order by ID"),
        "0|c3|新c3|-\n1|c1|新c1|-\n3|c2|新c2|1\n4|c4|新c4|-\n");

    std::vector<MCChapterRecord> chapters(2);
    db_.GetChapters(L"s", L"b", chapters);
    ASSERT_EQ(chapters.size(), 4u);
    EXPECT_EQ(chapters[0].ChapterID, L"c3");  // list order, not insertion order
    EXPECT_TRUE(chapters[2].HaveRead);
    EXPECT_FALSE(chapters[3].HaveRead);

    bool read = false;
    EXPECT_TRUE(db_.ChapterExists(L"s", L"b", L"c2", &read));
    EXPECT_TRUE(read);
    read = true;
    EXPECT_FALSE(db_.ChapterExists(L"s", L"b", L"c9", &read));
    EXPECT_TRUE(read);  // untouched
}

TEST_F(ChapterTest, TheTransactionHoldsTheSemaphoreUntilItEnds) {
    std::atomic<bool> otherDone{false};
    std::thread other;
    {
        MCAddChapterTransaction transaction(db_);
        other = std::thread([&] {
            db_.SetHTMLParam(L"k", L"v");  // waits for the list to be saved
            otherDone = true;
        });
        for (int i = 0; i < 50; ++i) {
            db_.SaveChapter(L"s", L"b", std::to_wstring(i), L"", L"", L"", i);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_FALSE(otherDone.load());
        }
    }  // ended by the guard
    other.join();
    EXPECT_TRUE(otherDone.load());
    EXPECT_EQ(PyQuery(path_, "select count(*) from Chapter"), "50\n");

    // An end without a begin changes nothing and does not free a semaphore
    // that someone else holds.
    ASSERT_TRUE(db_.Semaphore().Wait());
    EXPECT_FALSE(db_.EndAddChapter());
    EXPECT_TRUE(db_.Semaphore().Release());
}

TEST_F(ChapterTest, AReaderBlockingTheCommitMakesTheListFailCleanly) {
    // A second connection reads until after the busy time-out.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(Narrow(path_).c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(reader, "begin; select count(*) from Chapter;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        MCAddChapterTransaction transaction(db_);
        db_.SaveChapter(L"s", L"b", L"c1", L"", L"一", L"", 0);
        EXPECT_FALSE(transaction.End());
    }
    EXPECT_FALSE(db_.Connection().InTransaction());
    sqlite3_exec(reader, "commit;", nullptr, nullptr, nullptr);

    // Nothing was stored, the semaphore is free, and the next list saves.
    EXPECT_EQ(PyQuery(path_, "select count(*) from Chapter"), "0\n");
    SaveList(db_, L"b", {L"c1"}, L"");

    // A reader that finishes within the time-out only delays the commit.
    ASSERT_EQ(
        sqlite3_exec(reader, "begin; select count(*) from Chapter;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(reader, "commit;", nullptr, nullptr, nullptr);
    });
    SaveList(db_, L"b", {L"c1", L"c2"}, L"");
    finish.join();
    sqlite3_close(reader);
    EXPECT_EQ(PyQuery(path_, "select count(*) from Chapter"), "2\n");
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TOMEL_DATA_DIR");
        if (old) oldDataDir_ = old;
        hadDataDir_ = old != nullptr;
        setenv("TOMEL_DATA_DIR", folder_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadDataDir_) {
            setenv("TOMEL_DATA_DIR", oldDataDir_.c_str(), 1);
        } else {
            unsetenv("TOMEL_DATA_DIR");
        }
    }
    std::wstring Data() const { return tomel_test::WidePath(folder_.Path()); }

    TempFolder folder_;
    std::string oldDataDir_;
    bool hadDataDir_ = false;
};

TEST_F(DataFolderTest, DownloadFolderFromSettings) {
    const fs::path ini = folder_.Path() / "set.ini";
    struct Case {
        const char* content;  // nullptr: no settings file
        std::wstring expected;
    } cases[] = {
        {nullptr, Data() + L"/Book/"},
        {"[General]\nDownloadDir=\n", Data() + L"/Book/"},
        {"[general]\ndownloaddir = /srv/books//\n", L"/srv/books/"},
        {"[General]\nDownloadDir=\"/srv/my books\\\"\n", L"/srv/my books/"},
        {"[Other]\nDownloadDir=/x\n", Data() + L"/Book/"},
    };
    for (const auto& c : cases) {
        fs::remove(ini);
        if (c.content) {
            FILE* f = fopen(ini.c_str(), "w");
            ASSERT_NE(f, nullptr);
            fputs(c.content, f);
            fclose(f);
        }
        EXPECT_EQ(MCSettings::GetDownloadDir(), c.expected)
            << (c.content ? c.content : "(no file)");
    }
}

TEST_F(DataFolderTest, ChapterAndCoverPathsCreateTheBookFolder) {
    const std::wstring folder = Data() + L"/Book/" + MakeBookKey(L"1", L"23") + L"/";
    EXPECT_FALSE(fs::exists(tomel_test::NativePath(folder)));
    EXPECT_EQ(ChapterTextPath(L"1", L"23", L"100"), folder + Md5HexOfString(L"100") + L".txt");
    EXPECT_EQ(Md5HexOfString(L"100"), L"F899139DF5E1059396431415E770C6DD");
    EXPECT_TRUE(fs::is_directory(tomel_test::NativePath(folder)));
    EXPECT_EQ(GetBookCoverPath(L"1", L"23"), folder + L"cover.jpg");
    EXPECT_EQ(GetBookCoverPath(L"1", L"23"), folder + L"cover.jpg");

    // Without any data folder there is no path, and nothing is created anywhere.
    unsetenv("TOMEL_DATA_DIR");
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = home ? home : "";
    const std::string savedXdg = xdg ? xdg : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(MCSettings::GetDownloadDir(), L"");
    EXPECT_EQ(ChapterTextPath(L"1", L"23", L"100"), L"");
    if (home) setenv("HOME", savedHome.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
}  // namespace Korvane::test
