// What the clean-up deletes, on real folders: only book-key folders of books
// off the shelf, never the user's own folders, links or files, and nothing
// at all from a download folder that is "/", the home folder or relative,
// or when the shelf cannot be read.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "FolderWorld.h"
#include "app/maintenance/CacheFolders.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"

namespace Korvane {
namespace {

using tomel_test::WidePath;
namespace fs = std::filesystem;

class CacheFoldersTest : public tomel_test::FolderWorld {
protected:
    void SetUp() override {
        FolderWorld::SetUp();
        book_ = root_ / "home" / "Book";
        fs::create_directories(book_);
    }
    std::function<bool(std::vector<std::wstring>&)> Shelf(std::vector<std::wstring> keys) {
        return [keys](std::vector<std::wstring>& out) {
            out = keys;
            return true;
        };
    }
    fs::path book_;
};

const std::wstring kShelfA = MakeBookKey(L"1", L"100");
const std::wstring kShelfB = MakeBookKey(L"1", L"200");
const std::wstring kGoneC = MakeBookKey(L"2", L"300");
const std::wstring kGoneD = MakeBookKey(L"2", L"400");

std::string Native(const std::wstring& text) {
    return tomel_test::NativePath(text).string();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(CacheFoldersTest, OnlyFoldersOfBooksOffTheShelfGo) {
    MakeBook(book_ / Native(kShelfA));
    MakeBook(book_ / Lower(Native(kShelfB)));  // a key in lower case is still the book's
    MakeBook(book_ / Native(kGoneC));
    MakeBook(book_ / Lower(Native(kGoneD)));
    Write(book_ / "Photos" / "holiday.jpg", "mine");                      // the user's own
    Write(book_ / "LocalRead" / "Scroll.ini", "[a]");                     // not a book key
    Write(book_ / "notes.txt", "mine");                                   // a file
    Write(book_ / Native(MakeBookKey(L"9", L"9")), "a file, key-named");  // not a folder
    // A key-named link to a folder outside: neither followed nor removed.
    const fs::path outside = root_ / "outside";
    MakeBook(outside, "outside");
    const std::wstring linkKey = MakeBookKey(L"3", L"500");
    fs::create_directory_symlink(outside, book_ / Native(linkKey));

    std::vector<int> progress;
    const CacheCleanOutcome outcome =
        CleanCache(WidePath(book_), Shelf({kShelfA, kShelfB}), nullptr,
                   [&](int percent) { progress.push_back(percent); });

    EXPECT_EQ(outcome.result, CacheCleanResult::Done);
    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    EXPECT_FALSE(fs::exists(book_ / Native(kGoneC)));
    EXPECT_FALSE(fs::exists(book_ / Lower(Native(kGoneD))));
    EXPECT_TRUE(fs::exists(book_ / Native(kShelfA) / "chapter1.txt"));
    EXPECT_TRUE(fs::exists(book_ / Lower(Native(kShelfB)) / "chapter1.txt"));
    EXPECT_EQ(Read(book_ / "Photos" / "holiday.jpg"), "mine");
    EXPECT_TRUE(fs::exists(book_ / "LocalRead" / "Scroll.ini"));
    EXPECT_TRUE(fs::exists(book_ / "notes.txt"));
    EXPECT_TRUE(fs::exists(book_ / Native(MakeBookKey(L"9", L"9"))));
    EXPECT_TRUE(fs::is_symlink(book_ / Native(linkKey)));
    EXPECT_EQ(Read(outside / "chapter1.txt"), "第一章 outside");
}

// What was freed: the files below the deleted folders, sub-folders too; a
// link inside is never followed, so what it points at (and stays) counts
// nothing.
TEST_F(CacheFoldersTest, TheFreedBytesAreThoseOfTheDeletedFolders) {
    MakeBook(book_ / Native(kShelfA));
    Write(book_ / Native(kGoneC) / "a.txt", std::string(1000, 'a'));
    Write(book_ / Native(kGoneC) / "img" / "b.png", std::string(2000, 'b'));
    Write(book_ / Native(kGoneD) / "c.txt", std::string(300, 'c'));
    const fs::path big = root_ / "outside" / "big.bin";
    Write(big, std::string(50000, 'x'));
    fs::create_symlink(big, book_ / Native(kGoneD) / "link.bin");
    EXPECT_EQ(MeasureFolderBytes(WidePath(book_ / Native(kGoneC))), 3000u);

    const CacheCleanOutcome outcome =
        CleanCache(WidePath(book_), Shelf({kShelfA}), nullptr, nullptr);
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_EQ(outcome.freedBytes, 3300u);
    EXPECT_EQ(fs::file_size(big), 50000u);
}

TEST(CacheFreedText, NamesTheBooksAndTheSize) {
    struct Case {
        int deleted;
        std::uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 0, L"书架以外的书没有缓存文件"},
        {1, 500, L"已删除 1 本书架以外的书的缓存，释放 500B"},
        {2, 1536, L"已删除 2 本书架以外的书的缓存，释放 1.5KB"},
        {3, 25u * 1024 * 1024 + 1, L"已删除 3 本书架以外的书的缓存，释放 25MB"},
        {4, 3u * 1024 * 1024 * 1024, L"已删除 4 本书架以外的书的缓存，释放 3.0GB"},
        {1, 0, L"已删除 1 本书架以外的书的缓存，释放 0B"},  // empty folders
    };
    for (const Case& c : cases) {
        CacheCleanOutcome outcome;
        outcome.deleted = c.deleted;
        outcome.found = c.deleted;
        outcome.freedBytes = c.bytes;
        EXPECT_EQ(CacheFreedText(outcome), c.text) << c.deleted;
    }
}

TEST_F(CacheFoldersTest, NothingToDeleteStillEndsAtOneHundred) {
    MakeBook(book_ / Native(kShelfA));
    std::vector<int> progress;
    const CacheCleanOutcome outcome = CleanCache(WidePath(book_), Shelf({kShelfA}), nullptr,
                                                 [&](int p) { progress.push_back(p); });
    EXPECT_EQ(outcome.result, CacheCleanResult::Done);
    EXPECT_EQ(progress, (std::vector<int>{100}));
    EXPECT_TRUE(fs::exists(book_ / Native(kShelfA)));
}

TEST_F(CacheFoldersTest, DangerousDownloadFoldersAreRefusedWithNothingDeleted) {
    // A book-key folder off the shelf in the home folder itself.
    MakeBook(root_ / "home" / Native(kGoneC));
    fs::create_directory_symlink(root_ / "home", root_ / "homelink");
    struct Case {
        std::wstring folder;
        CacheRootCheck expected;
    };
    const std::wstring home = WidePath(root_ / "home");
    const Case cases[] = {
        {L"", CacheRootCheck::NotAbsolute},
        {L"home/Book", CacheRootCheck::NotAbsolute},
        {L"/", CacheRootCheck::Root},
        {L"//", CacheRootCheck::Root},
        {home, CacheRootCheck::HomeFolder},
        {home + L"/", CacheRootCheck::HomeFolder},
        {WidePath(root_ / "homelink"), CacheRootCheck::HomeFolder},
        {WidePath(root_ / "missing"), CacheRootCheck::Missing},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const CacheCleanOutcome outcome = CleanCache(
            c.folder,
            [&](std::vector<std::wstring>&) {
                asked = true;
                return true;
            },
            nullptr, nullptr);
        EXPECT_EQ(outcome.result, CacheCleanResult::Refused) << Native(c.folder);
        EXPECT_EQ(outcome.root, c.expected) << Native(c.folder);
        EXPECT_FALSE(asked);
    }
    EXPECT_TRUE(fs::exists(root_ / "home" / Native(kGoneC) / "chapter1.txt"));
}

TEST_F(CacheFoldersTest, AnUnreadableShelfOrACancelDeletesNothing) {
    MakeBook(book_ / Native(kGoneC));
    const CacheCleanOutcome unreadable = CleanCache(
        WidePath(book_), [](std::vector<std::wstring>&) { return false; }, nullptr, nullptr);
    EXPECT_EQ(unreadable.result, CacheCleanResult::ShelfUnreadable);
    std::atomic<bool> cancel{true};
    const CacheCleanOutcome cancelled = CleanCache(WidePath(book_), Shelf({}), &cancel, nullptr);
    EXPECT_EQ(cancelled.result, CacheCleanResult::Cancelled);
    EXPECT_TRUE(fs::exists(book_ / Native(kGoneC) / "chapter1.txt"));
}

TEST(BookKeyName, OnlyThirtyTwoHexadecimalDigits) {
    EXPECT_TRUE(IsBookKeyName(L"0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(IsBookKeyName(L"0123456789ABCDEF0123456789abcde"));
    EXPECT_FALSE(IsBookKeyName(L"0123456789ABCDEF0123456789abcdeg"));
    EXPECT_FALSE(IsBookKeyName(L"Photos"));
}

// The shelf as the database holds it: shelf books only (not the history's),
// and a failure when the book table cannot be read.
TEST_F(CacheFoldersTest, ShelfKeysComeFromTheDatabase) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(WidePath(root_ / "data" / "idata.dll"));
    db.EnsureTables();
    MCBookRecord onShelf;
    onShelf.ID = L"a";
    onShelf.SiteID = L"1";
    onShelf.StoryID = L"100";
    onShelf.InShelf = true;
    MCBookRecord history = onShelf;
    history.ID = L"b";
    history.StoryID = L"300";
    history.InShelf = false;
    history.InHistory = true;
    ASSERT_TRUE(db.SaveBook(onShelf));
    ASSERT_TRUE(db.SaveBook(history));
    std::vector<std::wstring> keys;
    ASSERT_TRUE(ReadShelfKeys(keys));
    EXPECT_EQ(keys, (std::vector<std::wstring>{kShelfA}));

    db.ExecSQL(L"drop table Book;");
    keys.clear();
    EXPECT_FALSE(ReadShelfKeys(keys));
    db.EnsureTables();
}

}  // namespace
}  // namespace Korvane
