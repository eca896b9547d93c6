// Copying book folders for a move, on real folders: where a move may go,
// merging into a folder that already holds the book without losing the
// newer file, and links never followed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "FolderWorld.h"
#include "app/maintenance/BookFolderMove.h"

namespace Korvane {
namespace {

using tomel_test::WidePath;
namespace fs = std::filesystem;

using BookFolderMoveTest = tomel_test::FolderWorld;

TEST_F(BookFolderMoveTest, WhereTheBooksMayGo) {
    fs::create_directories(root_ / "Book");
    fs::create_directory_symlink(root_ / "Book", root_ / "booklink");
    const std::wstring old = WidePath(root_ / "Book");
    struct Case {
        std::wstring target;
        MoveTargetCheck expected;
    };
    const Case cases[] = {
        {WidePath(root_ / "Elsewhere"), MoveTargetCheck::Usable},
        {WidePath(root_ / "Book2"), MoveTargetCheck::Usable},  // a shared prefix only
        {old, MoveTargetCheck::Same},
        {old + L"/", MoveTargetCheck::Same},
        {WidePath(root_ / "booklink"), MoveTargetCheck::Same},
        {old + L"/sub/deeper", MoveTargetCheck::Inside},
        {WidePath(root_ / "booklink" / "sub"), MoveTargetCheck::Inside},
        {WidePath(root_), MoveTargetCheck::Contains},
        {L"/", MoveTargetCheck::Contains},
        {L"relative/Book", MoveTargetCheck::NotAbsolute},
        {L"", MoveTargetCheck::NotAbsolute},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckMoveTarget(old, c.target), c.expected)
            << tomel_test::NativePath(c.target) << " from " << tomel_test::NativePath(old);
    }
}

TEST_F(BookFolderMoveTest, CopyMergesWithoutLosingTheNewerFile) {
    const fs::path source = root_ / "old" / "BOOK";
    const fs::path target = root_ / "new" / "BOOK";
    MakeBook(source, "old");
    Write(source / "chapter2.txt", "第二章 old");
    // The target already holds the book: one file newer than the source's,
    // one older, one of its own.
    Write(target / "chapter1.txt", "第一章 newer");
    Write(target / "chapter2.txt", "第二章 stale");
    Write(target / "chapter9.txt", "第九章 only here");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(target / "chapter1.txt", now + std::chrono::hours(1));
    fs::last_write_time(target / "chapter2.txt", now - std::chrono::hours(1));

    ASSERT_TRUE(CopyBookFolder(WidePath(source), WidePath(target)));

    EXPECT_EQ(Read(target / "chapter1.txt"), "第一章 newer");
    EXPECT_EQ(Read(target / "chapter2.txt"), "第二章 old");
    EXPECT_EQ(Read(target / "chapter9.txt"), "第九章 only here");
    EXPECT_EQ(Read(target / "cover.jpg"), "cover old");
    EXPECT_EQ(Read(target / "img" / "p.png"), "png old");
    // The source is left for the caller to delete.
    EXPECT_EQ(Read(source / "chapter1.txt"), "第一章 old");
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        EXPECT_EQ(entry.path().filename().string().rfind(".move~", 0), std::string::npos);
    }
}

// A private book folder stays private where it goes: folders and files keep
// their modes, whatever the umask would give new ones; the parents the copy
// makes are private; a folder that was already there keeps its own.
TEST_F(BookFolderMoveTest, CopiesKeepTheirModes) {
    const mode_t umaskBefore = umask(022);
    const fs::path source = root_ / "old" / "BOOK";
    MakeBook(source);
    Write(source / "open.txt", "x");
    const struct {
        fs::path path;
        unsigned mode;
    } modes[] = {
        {"", 0700}, {"img", 0750}, {"cover.jpg", 0600}, {"img/p.png", 0640}, {"open.txt", 0666},
    };
    for (const auto& m : modes) {
        fs::permissions(source / m.path, fs::perms(m.mode), fs::perm_options::replace);
    }
    const fs::path target = root_ / "new" / "disk" / "BOOK";
    const bool copied = CopyBookFolder(WidePath(source), WidePath(target));
    umask(umaskBefore);
    ASSERT_TRUE(copied);
    EXPECT_EQ(static_cast<unsigned>(fs::status(root_ / "new").permissions()), 0700u);
    EXPECT_EQ(static_cast<unsigned>(fs::status(root_ / "new" / "disk").permissions()), 0700u);
    for (const auto& m : modes) {
        EXPECT_EQ(static_cast<unsigned>(fs::status(target / m.path).permissions()), m.mode)
            << m.path;
    }

    const fs::path merged = root_ / "merged" / "BOOK";
    fs::create_directories(merged);
    fs::permissions(merged, fs::perms(0711), fs::perm_options::replace);
    ASSERT_TRUE(CopyBookFolder(WidePath(source), WidePath(merged)));
    EXPECT_EQ(static_cast<unsigned>(fs::status(merged).permissions()), 0711u);
    EXPECT_EQ(static_cast<unsigned>(fs::status(merged / "img").permissions()), 0750u);
}

TEST_F(BookFolderMoveTest, LinksAreNeverFollowedAndKeepTheSource) {
    const fs::path source = root_ / "old" / "BOOK";
    MakeBook(source);
    MakeBook(root_ / "secret", "secret");
    fs::create_directory_symlink(root_ / "secret", source / "escape");
    const fs::path target = root_ / "new" / "BOOK";
    EXPECT_FALSE(CopyBookFolder(WidePath(source), WidePath(target)));
    EXPECT_FALSE(fs::exists(target / "escape"));
    EXPECT_TRUE(fs::exists(target / "chapter1.txt"));
    // A source that is itself a link is not copied at all.
    fs::create_directory_symlink(root_ / "secret", root_ / "old" / "LINKED");
    EXPECT_FALSE(CopyBookFolder(WidePath(root_ / "old" / "LINKED"), WidePath(root_ / "new" / "L")));
    EXPECT_FALSE(fs::exists(root_ / "new" / "L"));
}

TEST_F(BookFolderMoveTest, OnlyRealSubFoldersMove) {
    const fs::path dir = root_ / "Book";
    MakeBook(dir / "A");
    MakeBook(dir / "B");
    Write(dir / "loose.txt", "x");
    fs::create_directory_symlink(root_ / "home", dir / "L");
    std::vector<std::wstring> names = ListBookFolders(WidePath(dir));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B"}));
}

}  // namespace
}  // namespace Korvane
