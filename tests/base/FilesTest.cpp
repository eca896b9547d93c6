#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <stdexcept>

#include "base/Files.h"
#include "platform/core/TestTempDir.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using testing::TestTempDir;
namespace fs = std::filesystem;

std::string N(const std::wstring& w) {
    return tomel_test::NativePath(w).string();
}

TEST(FilesExistTest, QuotesAndTrailingSeparatorsAreIgnored) {
    TestTempDir dir;
    dir.Write("book/cover.jpg", "jpg");
    const std::wstring file = dir.W("book/cover.jpg");
    const std::wstring folder = dir.W("book");
    struct Case {
        std::wstring path;
        bool path_, file_, directory_;
    };
    const Case cases[] = {
        {file, true, true, false},
        {L"\"" + file + L"/\"", true, true, false},
        {L"\"" + file + L"\"", true, true, false},
        {folder + L"//", true, false, true},
        {L"\"" + folder + L"\"", true, false, true},
        {dir.W("book/missing"), false, false, false},
        {L"\"", false, false, false},
        {L"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(c.path), c.path_) << N(c.path);
        EXPECT_EQ(FileExists(c.path), c.file_) << N(c.path);
        EXPECT_EQ(DirectoryExists(c.path), c.directory_) << N(c.path);
    }
    EXPECT_EQ(GetFileSizeByPath(file), 3u);
    EXPECT_EQ(GetFileSizeByPath(folder), 0u);
    EXPECT_EQ(GetFileSizeByPath(dir.W("missing")), 0u);
}

TEST(FilesNamesTest, CombineAndSplitPaths) {
    struct Combine {
        const wchar_t* folder;
        const wchar_t* relative;
        const wchar_t* expected;
    };
    const Combine combines[] = {
        {L"/a/", L"b/c.txt", L"/a/b/c.txt"},
        {L"/a", L"b/c.txt", L"/a/b/c.txt"},
        {L"/a//", L"b", L"/a/b"},
        {L"\"/a\"", L"\"b\"", L"/a/b"},
        {L"/a", L"/x", L"/x"},  // an absolute second path wins
        {L"", L"b", L"b"},
        {L"/", L"b", L"/b"},
        {L"/a", L"", L"/a/"},
    };
    for (const Combine& c : combines) {
        EXPECT_EQ(CombinePath(c.folder, c.relative), c.expected)
            << N(c.folder) << " + " << N(c.relative);
    }
    struct Split {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* parent;
        const wchar_t* folderPart;  // NameAlone::GivesEmpty: nothing without a '/'
    };
    const Split splits[] = {
        {L"/a/b/c.txt", L"/a/b/", L"/a/", L"/a/b/"},
        {L"/a/b/", L"/a/b/", L"/a/", L"/a/b/"},
        {L"name", L"name", L"name", L""},
        {L"/top", L"/", L"", L"/"},
        {L"", L"", L"", L""},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(GetFolderOfPath(s.path), s.folder) << N(s.path);
        EXPECT_EQ(GetParentFolder(s.path), s.parent) << N(s.path);
        EXPECT_EQ(GetFolderOfPath(s.path, NameAlone::GivesEmpty), s.folderPart) << N(s.path);
    }
    struct Slash {
        const wchar_t* folder;
        const wchar_t* expected;
    };
    const Slash slashes[] = {
        {L"/a/b", L"/a/b/"}, {L"/a/b/", L"/a/b/"},  // never doubled
        {L"/", L"/"},        {L"", L""},            // no folder does not become the root
        {L"rel", L"rel/"},
    };
    for (const Slash& s : slashes) {
        EXPECT_EQ(WithTrailingSlash(s.folder), s.expected) << N(s.folder);
    }
    struct Strip {
        const wchar_t* path;
        Separators which;
        const wchar_t* kept;      // StripTrailingSeparators: the root stays
        const wchar_t* stripped;  // StripAllTrailingSeparators: the root goes too
    };
    const Strip strips[] = {
        {L"/a/b//", Separators::Slash, L"/a/b", L"/a/b"},
        {L"/a/b\\", Separators::Slash, L"/a/b\\", L"/a/b\\"},
        {L"/a/b\\/", Separators::SlashOrBackslash, L"/a/b", L"/a/b"},
        {L"//", Separators::Slash, L"/", L""},
        {L"/\\", Separators::SlashOrBackslash, L"/", L""},
        {L"", Separators::Slash, L"", L""},
    };
    struct Beside {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Beside besides[] = {
        {L"/a/idata.dll", L"/a/x.lock"},
        {L"a//idata.dll", L"a/x.lock"},
        {L"/idata.dll", L"/x.lock"},
        {L"idata.dll", L"./x.lock"},
    };
    for (const Beside& b : besides) {
        EXPECT_EQ(FileBesidePath(b.path, L"x.lock"), b.expected) << N(b.path);
    }
    for (const Strip& s : strips) {
        EXPECT_EQ(StripTrailingSeparators(s.path, s.which), s.kept) << N(s.path);
        EXPECT_EQ(StripAllTrailingSeparators(s.path, s.which), s.stripped) << N(s.path);
    }
    EXPECT_TRUE(IsAbsolutePath(L"/x"));
    EXPECT_FALSE(IsAbsolutePath(L"x/y"));
    EXPECT_FALSE(IsAbsolutePath(L""));
    EXPECT_EQ(ReverseFindChar(L"a/b/c", L'/'), 3);
    EXPECT_EQ(ReverseFindChar(L"abc", L'/'), -1);
    EXPECT_EQ(ReverseFindChar(L"", L'/'), -1);

    std::wstring full;
    std::size_t nameIndex = 0;
    ASSERT_TRUE(GetFullPath(L"/a/./b/../c.txt", full, nameIndex));
    EXPECT_EQ(full, L"/a/c.txt");
    EXPECT_EQ(nameIndex, 3u);
    EXPECT_EQ(GetFullFolderOfPath(L"/a/./b/../c.txt"), L"/a/");
    EXPECT_FALSE(GetFullPath(L"", full, nameIndex));
    EXPECT_FALSE(GetFullPath(L"/" + std::wstring(5000, L'x'), full, nameIndex));

    std::wstring text = L"ab";
    WStringAt(text, 1) = L'z';
    EXPECT_EQ(text, L"az");
    EXPECT_THROW(WStringAt(text, 2), std::out_of_range);
}

TEST(FilesTreeTest, CreateFolderTreeMakesEveryMissingParentOnce) {
    TestTempDir dir;
    const std::wstring deep = dir.W("x/y/z");
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    const auto stamp = fs::last_write_time(dir.Path() / "x/y");
    EXPECT_TRUE(CreateFolderTree(deep + L"/"));
    EXPECT_EQ(fs::last_write_time(dir.Path() / "x/y"), stamp);
    EXPECT_FALSE(CreateFolderTree(L""));
}

TEST(FilesTreeTest, DeleteFolderCountsEveryEntryIncludingReadOnlyOnes) {
    TestTempDir dir;
    dir.Write("Book/KEY/cover.jpg", "c");
    dir.Write("Book/KEY/1.txt", "1");
    dir.Write("Book/KEY/img/a.png", "a");
    fs::permissions(dir.Path() / "Book/KEY/1.txt", fs::perms::owner_read);
    EXPECT_EQ(DeleteFolder(dir.W("Book/KEY/")), 5u);
    EXPECT_FALSE(PathExists(dir.W("Book/KEY")));
    EXPECT_TRUE(DirectoryExists(dir.W("Book")));
    EXPECT_EQ(DeleteFolder(dir.W("Book/KEY")), 0u);
    EXPECT_EQ(DeleteFolder(L""), 0u);
}

TEST(FilesTreeTest, DeleteFolderOfTheCurrentFolderMovesToItsParent) {
    TestTempDir dir;
    dir.Write("work/f", "f");
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path() / "work");
    EXPECT_EQ(DeleteFolder(dir.W("work")), 2u);
    std::wstring current;
    ASSERT_TRUE(GetCurrentFolder(current));
    EXPECT_EQ(tomel_test::NativePath(current), dir.Path());
    fs::current_path(before);
}

TEST(FilesFindTest, SearchWalksEntriesWithTheirInformation) {
    TestTempDir dir;
    dir.Write("d/README", "12345");
    dir.Write("d/a.txt", "");
    fs::create_directory(dir.Path() / "d/sub");
    ZRFileFind find;
    ZRFileInfo info;
    std::set<std::wstring> names;
    for (bool more = find.FindFirst(info, dir.W("d/*.*")); more; more = find.FindNext(info)) {
        if (info.IsDotEntry()) {
            continue;
        }
        names.insert(info.name);
        if (info.name == L"README") {
            EXPECT_EQ(info.size, 5u);
            EXPECT_FALSE(info.IsDirectory());
            EXPECT_NE(info.written, 0u);
            EXPECT_EQ(info.reserved, 0u);
        }
        if (info.name == L"sub") {
            EXPECT_TRUE(info.IsDirectory());
        }
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"README", L"a.txt", L"sub"}));
    EXPECT_TRUE(find.Close());
    EXPECT_FALSE(find.Close());
    EXPECT_FALSE(find.FindFirst(info, dir.W("d/*.zip")));

    ZRFileInfo single;
    ASSERT_TRUE(GetFileInfo(dir.W("d/README"), single));
    EXPECT_EQ(single.name, L"README");
    EXPECT_FALSE(GetFileInfo(dir.W("d/none"), single));
}

TEST(FilesHandleTest, ReadWriteAndSize) {
    TestTempDir dir;
    ZRFileHandle handle;
    uint64_t size = 0;
    uint32_t done = 0;
    char buffer[16];
    EXPECT_FALSE(handle.GetSize(size));
    EXPECT_FALSE(handle.Read(buffer, done, sizeof buffer));
    EXPECT_TRUE(handle.Close());
    ASSERT_TRUE(handle.Open(dir.W("h.bin"), ZRFileHandle::Access::ReadWrite,
                            ZRFileHandle::Creation::CreateAlways));
    ASSERT_TRUE(handle.Write("abc", done, 3));
    EXPECT_EQ(done, 3u);
    ASSERT_TRUE(handle.GetSize(size));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(handle.Read(buffer, done, sizeof buffer));  // at the end: 0 bytes read
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(handle.Read(nullptr, done, 1));
    EXPECT_TRUE(handle.Close());

    ZRFileHandle reader;
    ASSERT_TRUE(reader.Open(dir.W("h.bin"), ZRFileHandle::Access::Read,
                            ZRFileHandle::Creation::OpenExisting));
    ASSERT_TRUE(reader.Read(buffer, done, sizeof buffer));
    EXPECT_EQ(std::string(buffer, done), "abc");
}

TEST(FilesTempTest, TemporaryFilesAreOwnedAndDeleted) {
    TestTempDir dir;
    fs::create_directory(dir.Path() / "tmp");
    const char* saved = getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", dir.N("tmp").c_str(), 1);
    std::wstring first, second, third;
    {
        ZRTempFile temp;
        ASSERT_TRUE(temp.Create(first));
        EXPECT_EQ(tomel_test::NativePath(first).parent_path(), dir.Path() / "tmp");
        EXPECT_EQ(tomel_test::NativePath(first).filename().string().rfind("MC~", 0), 0u);
        EXPECT_TRUE(FileExists(first));
        ASSERT_TRUE(temp.CreateWithPrefix(L"up~", second));
        EXPECT_FALSE(FileExists(first));
        EXPECT_TRUE(FileExists(second));
        fs::permissions(tomel_test::NativePath(second), fs::perms::owner_read);
        ZRTempFile other;
        ASSERT_TRUE(other.CreateIn(dir.W(), L"MC~", third));
        EXPECT_EQ(tomel_test::NativePath(third).parent_path(), dir.Path());
    }
    EXPECT_FALSE(FileExists(second));
    EXPECT_FALSE(FileExists(third));
    if (saved != nullptr) {
        setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }

    std::wstring made;
    ASSERT_TRUE(MakeTempFileName(dir.W(), L"MC~", made));
    EXPECT_TRUE(FileExists(made));
    EXPECT_TRUE(DeleteTempFile(made));
    EXPECT_FALSE(DeleteTempFile(made));
}

TEST(FilesWriteTest, WholeFileWrites) {
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.W("a.txt"), "first"));
    ASSERT_TRUE(WriteFileBytes(dir.W("a.txt"), "2"));
    EXPECT_EQ(dir.Read("a.txt"), "2");
    EXPECT_FALSE(WriteFileBytes(L"", "x"));
    EXPECT_FALSE(WriteFileBytes(dir.W("no/such/a.txt"), "x"));

    // GB18030: U+4E66 is CA E9 as in code page 936; U+0E01, which that code
    // page lacks, is 81 32 CE 39.
    ASSERT_TRUE(WriteTextFileAnsi(L"\u4E66 \u0E01", dir.W("ansi.txt")));
    EXPECT_EQ(dir.Read("ansi.txt"), "\xCA\xE9 \x81\x32\xCE\x39");

    ZRBuffer<unsigned char> buffer;
    EXPECT_FALSE(WriteBufferToFile(dir.W("b.bin"), buffer));
    EXPECT_FALSE(fs::exists(dir.Path() / "b.bin"));
    const unsigned char bytes[] = {0, 1, 2, 255};
    ASSERT_TRUE(buffer.Assign(bytes, 4));
    ASSERT_TRUE(WriteBufferToFile(dir.W("b.bin"), buffer));
    EXPECT_EQ(dir.Read("b.bin"), std::string("\x00\x01\x02\xFF", 4));

    dir.Write("ro.txt", "r");
    fs::permissions(dir.Path() / "ro.txt", fs::perms::owner_read);
    EXPECT_TRUE(DeleteFileForce(dir.W("ro.txt")));
    EXPECT_FALSE(DeleteFileForce(dir.W("ro.txt")));

    ASSERT_TRUE(CopyFileNoOverwrite(dir.W("a.txt"), dir.W("c.txt")));
    EXPECT_FALSE(CopyFileNoOverwrite(dir.W("b.bin"), dir.W("c.txt")));
    EXPECT_EQ(dir.Read("c.txt"), "2");
    ASSERT_TRUE(RenameFile(dir.W("c.txt"), dir.W("d.txt")));
    EXPECT_EQ(dir.Read("d.txt"), "2");
}

TEST(FilesDriveTest, DriveInformationOfAFolder) {
    TestTempDir dir;
    ZRDriveInfo info;
    ASSERT_TRUE(GetDriveInfo(dir.W(), info));
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.fileSystemName.empty());
    EXPECT_FALSE(info.displayName.empty());
    EXPECT_EQ(info.typeName, L"Local Disk");
    EXPECT_GT(info.totalBytes, 0u);
    EXPECT_LE(info.freeBytes, info.totalBytes);
    EXPECT_GT(info.bytesPerCluster, 0u);
    ZRDriveInfo copy;
    CopyDriveInfo(copy, info);
    EXPECT_EQ(copy.totalBytes, info.totalBytes);
    EXPECT_FALSE(GetDriveInfo(dir.W("missing"), info));
    EXPECT_FALSE(info.valid);
}

}  // namespace
}  // namespace Korvane
