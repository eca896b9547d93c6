#include <gtest/gtest.h>

#include "ExportTestWorld.h"
#include "export/ZRJclCompressArchive.h"
#include "platform/core/FileSystem.h"

namespace Korvane {
namespace {

using namespace exporttest;

TEST(Archive, NothingIsAddedWithoutAnOpenArchive) {
    const std::wstring dir = NewFolder("archive-closed");
    WriteBytes(dir + L"a.txt", "a");
    ZRJclCompressArchive archive;
    EXPECT_FALSE(archive.AddFile(L"a.txt", dir + L"a.txt"));
    EXPECT_FALSE(archive.AddStoredFile(L"a.txt", dir + L"a.txt"));
    EXPECT_FALSE(archive.AddFolder(L"x", dir));
    EXPECT_TRUE(archive.Close());
    EXPECT_FALSE(archive.Create(dir + L"missing/folder/a.zip"));
    EXPECT_FALSE(archive.IsOpen());
}

TEST(Archive, StoredFirstEntryThenFolderTreesUnderTheirPrefixes) {
    const std::wstring dir = NewFolder("archive-tree");
    WriteBytes(dir + L"mimetype", "application/epub+zip");
    platform::MakeDirectoryTree(dir + L"OEBPS/img");
    platform::MakeDirectoryTree(dir + L"empty");
    WriteBytes(dir + L"OEBPS/1.html", std::string(5000, 'x'));
    WriteBytes(dir + L"OEBPS/img/a.png", "png");
    ZRJclCompressArchive archive;
    const std::wstring zip = dir + L"out.zip";
    ASSERT_TRUE(archive.Create(zip));
    EXPECT_TRUE(archive.AddStoredFile(L"mimetype", dir + L"mimetype"));
    EXPECT_TRUE(archive.AddFolder(L"OEBPS", dir + L"OEBPS"));
    EXPECT_TRUE(archive.AddFolder(L"EMPTY", dir + L"empty"));
    EXPECT_FALSE(archive.AddFile(L"gone", dir + L"gone.txt"));
    ASSERT_TRUE(archive.Close());

    std::vector<std::string> entries = ZipEntries(zip);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "mimetype 0");
    std::sort(entries.begin() + 1, entries.end());
    EXPECT_EQ(entries[1], "OEBPS/1.html 8");
    EXPECT_EQ(entries[2], "OEBPS/img/a.png 8");
    EXPECT_EQ(ZipEntry(zip, "OEBPS/1.html"), std::string(5000, 'x'));
    // The stored entry carries no extra field: its data starts at byte 38.
    EXPECT_EQ(ReadBytes(zip).substr(30, 28), "mimetypeapplication/epub+zip");
    std::string out;
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(U(zip)), &out), 0) << out;
}

TEST(Archive, CreateReplacesAnOpenArchive) {
    const std::wstring dir = NewFolder("archive-twice");
    WriteBytes(dir + L"a.txt", "a");
    ZRJclCompressArchive archive;
    ASSERT_TRUE(archive.Create(dir + L"first.zip"));
    ASSERT_TRUE(archive.AddFile(L"a.txt", dir + L"a.txt"));
    ASSERT_TRUE(archive.Create(dir + L"second.zip"));
    ASSERT_TRUE(archive.Close());
    EXPECT_EQ(ZipEntries(dir + L"first.zip"), std::vector<std::string>{"a.txt 8"});
    EXPECT_TRUE(ZipEntries(dir + L"second.zip").empty());
}

}  // namespace
}  // namespace Korvane
