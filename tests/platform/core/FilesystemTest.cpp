#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "platform/core/FileSystem.h"
#include "platform/core/TestTempDir.h"
#include "support/TestPaths.h"

namespace Korvane::platform {
namespace {

using testing::TestTempDir;
namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

TEST(WildcardTest, WindowsNameMatching) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    };
    const Case cases[] = {
        {L"*.*", L"README", true},
        {L"*.*", L"a.b.c", true},
        {L"*.*", L".", true},
        {L"*", L"anything", true},
        {L"*.txt", L"Chapter.TXT", true},
        {L"*.txt", L"a.txt.bak", false},
        {L"a.*", L"a", true},
        {L"a.*", L"ab", false},
        {L"?.jpg", L"1.jpg", true},
        {L"?.jpg", L"12.jpg", false},
        {L"MC~*", L"mc~AbC123", true},
        {L"*a*b", L"xxaxxb", true},
        {L"*a*b", L"xxaxxbc", false},
        {L"cover.jpg", L"COVER.JPG", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match)
            << fs::path(c.pattern).string() << " vs " << fs::path(c.name).string();
    }
}

std::set<std::wstring> SearchAll(const std::wstring& pattern) {
    std::set<std::wstring> names;
    DirectorySearch search;
    std::wstring name;
    FileStatus status;
    for (bool more = search.First(pattern, name, status); more; more = search.Next(name, status)) {
        names.insert(name);
    }
    return names;
}

TEST(DirectorySearchTest, FindsEntriesByPatternWithTheirStatus) {
    TestTempDir dir;
    dir.Write("f/NoDot", "12345");
    dir.Write("f/a.txt", "x");
    dir.Write("f/B.TXT", "");
    fs::create_directory(dir.Path() / "f/sub.d");
    EXPECT_EQ(SearchAll(dir.W("f/*.*")),
              (std::set<std::wstring>{L".", L"..", L"NoDot", L"a.txt", L"B.TXT", L"sub.d"}));
    EXPECT_EQ(SearchAll(dir.W("f/*.txt")), (std::set<std::wstring>{L"a.txt", L"B.TXT"}));
    EXPECT_TRUE(SearchAll(dir.W("f/*.zip")).empty());
    EXPECT_TRUE(SearchAll(dir.W("missing/*.*")).empty());

    DirectorySearch search;
    std::wstring name;
    FileStatus status;
    ASSERT_TRUE(search.First(dir.W("f/NoDot"), name, status));
    EXPECT_EQ(name, L"NoDot");
    EXPECT_EQ(status.size, 5u);
    EXPECT_EQ(status.attributes, kAttrNormal);
    EXPECT_FALSE(search.Next(name, status));
    ASSERT_TRUE(search.First(dir.W("f/sub.d"), name, status));
    EXPECT_TRUE(status.IsDirectory());
    EXPECT_EQ(status.size, 0u);
    EXPECT_TRUE(search.Close());
    EXPECT_FALSE(search.Close());

    // File times are 100 ns units since 1601: compare with the seconds the
    // file system reports.
    struct stat st {};
    ASSERT_EQ(stat(dir.N("f/NoDot").c_str(), &st), 0);
    FileStatus noDot;
    ASSERT_TRUE(GetFileStatus(dir.W("f/NoDot"), noDot));
    EXPECT_EQ(noDot.written / 10000000ull - 11644473600ull, static_cast<uint64_t>(st.st_mtime));
}

TEST(DirectorySearchTest, ReportsLinksWithoutFollowingThem) {
    TestTempDir dir;
    fs::create_directories(dir.Path() / "outside");
    fs::create_directories(dir.Path() / "f");
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "f/link");
    DirectorySearch search;
    std::wstring name;
    FileStatus status;
    ASSERT_TRUE(search.First(dir.W("f/link"), name, status));
    EXPECT_TRUE(status.IsLink());
    EXPECT_TRUE(status.IsDirectory());
}

TEST(RemoveTreeTest, RemovesEverythingAndCountsIt) {
    TestTempDir dir;
    dir.Write("t/a.txt", "a");
    dir.Write("t/sub/b.txt", "b");
    dir.Write("t/sub/deeper/c.txt", "c");
    dir.Write("t/locked/d.txt", "d");
    fs::permissions(dir.Path() / "t/a.txt", fs::perms::owner_read);
    fs::permissions(dir.Path() / "t/locked", fs::perms::owner_read | fs::perms::owner_exec);
    // files a, b, c, d and folders sub, deeper, locked and t itself
    EXPECT_EQ(RemoveTree(dir.W("t/")), 8u);
    EXPECT_FALSE(fs::exists(dir.Path() / "t"));
    EXPECT_EQ(RemoveTree(dir.W("t")), 0u);
}

TEST(RemoveTreeTest, NeverFollowsLinks) {
    TestTempDir dir;
    dir.Write("keep/precious.txt", "p");
    dir.Write("t/file.txt", "f");
    fs::create_directory_symlink(dir.Path() / "keep", dir.Path() / "t/dirlink");
    fs::create_symlink(dir.Path() / "keep/precious.txt", dir.Path() / "t/filelink");
    EXPECT_EQ(RemoveTree(dir.W("t")), 4u);
    EXPECT_TRUE(fs::exists(dir.Path() / "keep/precious.txt"));

    fs::create_directory_symlink(dir.Path() / "keep", dir.Path() / "toplink");
    EXPECT_EQ(RemoveTree(dir.W("toplink")), 1u);
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "toplink"));
    EXPECT_TRUE(fs::exists(dir.Path() / "keep/precious.txt"));
}

TEST(RemoveTreeTest, LeavesTheCurrentFolderFirstAndRefusesEmptyOrFilePaths) {
    TestTempDir dir;
    dir.Write("cwd/inner/x", "x");
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path() / "cwd/inner");
    EXPECT_EQ(RemoveTree(dir.W("cwd")), 3u);
    EXPECT_EQ(fs::current_path(), dir.Path());
    fs::current_path(before);

    dir.Write("file.txt", "f");
    EXPECT_EQ(RemoveTree(L""), 0u);
    EXPECT_EQ(RemoveTree(dir.W("file.txt")), 0u);
    EXPECT_TRUE(fs::exists(dir.Path() / "file.txt"));
}

TEST(CopyTreeTest, CopiesFilesAndFoldersAndKeepsLinksAsLinks) {
    TestTempDir dir;
    dir.Write("src/a.txt", "a");
    dir.Write("src/sub/b.bin", std::string("\0b", 2));
    dir.Write("outside/secret.txt", "s");
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "src/dirlink");
    fs::create_symlink("a.txt", dir.Path() / "src/filelink");
    ASSERT_EQ(mkfifo((dir.Path() / "src/pipe").c_str(), 0600), 0);
    fs::permissions(dir.Path() / "src/a.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    dir.Write("dst/deeper/a.txt", "old");

    ASSERT_TRUE(CopyTree(dir.W("src"), dir.W("dst/deeper/")));
    EXPECT_EQ(dir.Read("dst/deeper/a.txt"), "a");
    EXPECT_EQ(dir.Read("dst/deeper/sub/b.bin"), std::string("\0b", 2));
    EXPECT_EQ(fs::status(dir.Path() / "dst/deeper/a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(fs::is_symlink(dir.Path() / "dst/deeper/dirlink"));
    EXPECT_EQ(fs::read_symlink(dir.Path() / "dst/deeper/dirlink"), dir.Path() / "outside");
    EXPECT_EQ(fs::read_symlink(dir.Path() / "dst/deeper/filelink"), fs::path("a.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "dst/deeper/pipe")));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.Path() / "outside"), fs::directory_iterator()), 1);

    ASSERT_TRUE(CopyTree(dir.W("src"), dir.W("fresh/new")));
    EXPECT_EQ(dir.Read("fresh/new/sub/b.bin"), std::string("\0b", 2));
}

TEST(CopyTreeTest, RefusesTargetsInsideTheSourceAndSourcesThatAreNotFolders) {
    TestTempDir dir;
    dir.Write("src/a.txt", "a");
    EXPECT_FALSE(CopyTree(dir.W("src"), dir.W("src/inner")));
    EXPECT_FALSE(CopyTree(dir.W("src"), dir.W("src")));
    EXPECT_FALSE(fs::exists(dir.Path() / "src/inner"));
    fs::create_directory_symlink(dir.Path() / "src", dir.Path() / "srclink");
    EXPECT_FALSE(CopyTree(dir.W("srclink"), dir.W("dst")));
    EXPECT_FALSE(CopyTree(dir.W("src/a.txt"), dir.W("dst")));
    EXPECT_FALSE(CopyTree(dir.W("missing"), dir.W("dst")));
    EXPECT_FALSE(fs::exists(dir.Path() / "dst"));
}

TEST(AtomicWriteTest, ReplacesContentKeepsModeAndLeavesNoTemporaryFile) {
    TestTempDir dir;
    const std::wstring path = dir.W("out.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "first", 0600));
    EXPECT_EQ(dir.Read("out.txt"), "first");
    EXPECT_EQ(fs::status(dir.Path() / "out.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.Path() / "out.txt", fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(path, std::string("se\0cond", 7), 0600, true));
    EXPECT_EQ(dir.Read("out.txt"), std::string("se\0cond", 7));
    EXPECT_EQ(fs::status(dir.Path() / "out.txt").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(path, ""));
    EXPECT_EQ(dir.Read("out.txt"), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              2);  // out.txt, runtime

    // A name close to the 255-byte limit (83 three-byte characters).
    const std::wstring longName = std::wstring(83, L'\u4E66') + L".txt";
    ASSERT_TRUE(WriteFileAtomic(dir.W() + L"/" + longName, "long"));
    EXPECT_EQ(dir.Read(ToNativePath(longName)), "long");
    fs::remove(dir.Path() / ToNativePath(longName));

    EXPECT_FALSE(WriteFileAtomic(dir.W("missing/out.txt"), "x"));
    EXPECT_FALSE(WriteFileAtomic(L"", "x"));
}

TEST(AtomicWriteTest, ReadersNeverSeeAPartialFile) {
    TestTempDir dir;
    const std::wstring path = dir.W("chapter.txt");
    const std::string a(1 << 20, 'a');
    const std::string b(1 << 20, 'b');
    ASSERT_TRUE(WriteFileAtomic(path, a));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::string content;
            if (ReadWholeFile(path, content) && content != a && content != b) {
                ++torn;
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(WriteFileAtomic(path, i % 2 ? a : b));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(FilesTest, ReadCopyRenameAndRemove) {
    TestTempDir dir;
    dir.Write("src.bin", std::string("\x00\x01\xFF", 3));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.W("src.bin"), bytes));
    EXPECT_EQ(bytes, std::string("\x00\x01\xFF", 3));
    EXPECT_FALSE(ReadWholeFile(dir.W("src.bin"), bytes, 2));
    EXPECT_FALSE(ReadWholeFile(dir.W("missing"), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.W(""), bytes));  // a folder

    ASSERT_TRUE(CopyFileNoOverwrite(dir.W("src.bin"), dir.W("copy.bin")));
    EXPECT_EQ(dir.Read("copy.bin"), std::string("\x00\x01\xFF", 3));
    dir.Write("existing.bin", "keep");
    EXPECT_FALSE(CopyFileNoOverwrite(dir.W("src.bin"), dir.W("existing.bin")));
    EXPECT_EQ(dir.Read("existing.bin"), "keep");
    EXPECT_FALSE(CopyFileNoOverwrite(dir.W("missing"), dir.W("new.bin")));
    EXPECT_FALSE(fs::exists(dir.Path() / "new.bin"));

    ASSERT_TRUE(RenamePath(dir.W("copy.bin"), dir.W("moved.bin")));
    EXPECT_FALSE(PathExists(dir.W("copy.bin")));
    EXPECT_TRUE(IsRegularFile(dir.W("moved.bin")));
    EXPECT_FALSE(IsDirectory(dir.W("moved.bin")));
    EXPECT_FALSE(RemoveFile(dir.W("")));  // a folder is not a file
    EXPECT_TRUE(RemoveFile(dir.W("moved.bin")));
    EXPECT_FALSE(RemoveFile(dir.W("moved.bin")));
}

TEST(FilesTest, FolderTreesAndWritableFlag) {
    TestTempDir dir;
    const std::wstring deep = dir.W("a/b/c/");
    EXPECT_TRUE(MakeDirectoryTree(deep));
    EXPECT_TRUE(IsDirectory(dir.W("a/b/c")));
    EXPECT_TRUE(MakeDirectoryTree(deep));
    EXPECT_FALSE(MakeDirectory(dir.W("a/b")));
    dir.Write("plain", "");
    EXPECT_FALSE(MakeDirectoryTree(dir.W("plain/sub")));

    fs::permissions(dir.Path() / "plain", fs::perms::owner_read);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(dir.W("plain"), status));
    EXPECT_EQ(status.attributes, kAttrReadOnly);
    EXPECT_TRUE(MakeWritable(dir.W("plain")));
    ASSERT_TRUE(GetFileStatus(dir.W("plain"), status));
    EXPECT_EQ(status.attributes, kAttrNormal);
}

TEST(FilesTest, UniqueTemporaryFiles) {
    TestTempDir dir;
    std::wstring first, second;
    ASSERT_TRUE(CreateUniqueFile(dir.W(), L"MC~", first));
    ASSERT_TRUE(CreateUniqueFile(dir.W() + L"/", L"MC~", second));
    EXPECT_NE(first, second);
    for (const std::wstring& path : {first, second}) {
        const fs::path p = tomel_test::NativePath(path);
        EXPECT_EQ(p.parent_path(), dir.Path());
        EXPECT_EQ(p.filename().string().rfind("MC~", 0), 0u);
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    std::wstring path;
    EXPECT_FALSE(CreateUniqueFile(dir.W(), L"../MC~", path));
    EXPECT_FALSE(CreateUniqueFile(dir.W("missing"), L"MC~", path));
    EXPECT_EQ(TempFolder().back(), L'/');
}

TEST(FilesTest, AbsolutePaths) {
    const std::wstring current = GetCurrentFolder();
    struct Case {
        std::wstring in, out;
    };
    const Case cases[] = {
        {L"/a/b/../c/./d", L"/a/c/d"},
        {L"/a//b/", L"/a/b/"},
        {L"/..", L"/"},
        {L"x/y", current + L"/x/y"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeAbsolutePath(c.in), c.out) << fs::path(c.in).string();
    }
}

TEST(FilesTest, VolumeOfAPathMatchesTheSystemTools) {
    TestTempDir dir;
    VolumeInfo info;
    ASSERT_TRUE(GetVolumeInfo(dir.W(), info));
    EXPECT_EQ(fs::path(info.fileSystem).string(),
              Shell("findmnt -n -o FSTYPE -T '" + dir.N() + "'"));
    EXPECT_EQ(fs::path(info.mountPoint).string(),
              Shell("findmnt -n -o TARGET -T '" + dir.N() + "'"));
    const fs::space_info space = fs::space(dir.Path());
    EXPECT_EQ(info.totalBytes, space.capacity);
    EXPECT_GT(info.blockSize, 0u);
    EXPECT_FALSE(GetVolumeInfo(dir.W("missing"), info));
}

TEST(FileTest, OpenModesReadWriteAndSize) {
    TestTempDir dir;
    const std::wstring path = dir.W("f.bin");
    File file;
    EXPECT_FALSE(file.Open(path, File::Access::Read, File::Creation::OpenExisting));
    EXPECT_FALSE(file.Open(path, File::Access::Write, File::Creation::TruncateExisting));
    ASSERT_TRUE(file.Open(path, File::Access::ReadWrite, File::Creation::CreateNew));
    EXPECT_TRUE(file.WriteAll("hello", 5));
    uint64_t size = 0;
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(file.Seek(1, 0), 1);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ello");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Read(buffer, 1), -1);
    EXPECT_FALSE(file.WriteAll("x", 1));

    File again;
    EXPECT_FALSE(again.Open(path, File::Access::Write, File::Creation::CreateNew));
    ASSERT_TRUE(again.Open(path, File::Access::Write, File::Creation::CreateAlways));
    again.Close();
    EXPECT_EQ(fs::file_size(dir.Path() / "f.bin"), 0u);
    EXPECT_FALSE(
        again.Open(dir.W(), File::Access::Read, File::Creation::OpenExisting));  // a folder
}

}  // namespace
}  // namespace Korvane::platform
