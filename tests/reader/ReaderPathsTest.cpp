#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Files.h"
#include "database/BookPaths.h"
#include "reader/ReaderPaths.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

TEST(ReaderPaths, ExtensionAndTitleOfPaths) {
    struct Case {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* title;
    };
    const Case cases[] = {
        {L"C:\\books\\a.b\\chapter", L"", L"chapter"},  // the folder's dot is not taken
        {L"C:\\books\\x.TXT", L".TXT", L"x"},
        {L"/home/u/a.b.txt", L".txt", L"a.b"},
        {L"name.", L".", L"name"},
        {L"C:\\books\\", L"", L""},
        {L"bare", L"", L"bare"},
        {L"/tmp/.hidden", L".hidden", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(GetExtensionOfPath(c.path), c.extension);
        EXPECT_EQ(GetFileTitleOfPath(c.path), c.title);
    }
}

TEST(ReaderPaths, TaggedValuesOfAPageHeader) {
    const std::wstring page =
        L"<!--published:1-->\n<!-- ChapterName=<[第一章 开始]>; Author=<[]>; "
        L"UpdateTime=<[2024-01-01]>; SiteName=<[站]>; -->\n<p>ChapterName=<[late]></p>";
    EXPECT_EQ(ExtractTaggedValue(page, L"chaptername"), L"第一章 开始");  // first one wins
    EXPECT_EQ(ExtractTaggedValue(page, L"Author"), L"");
    EXPECT_EQ(ExtractTaggedValue(page, L"UpdateTime"), L"2024-01-01");
    EXPECT_EQ(ExtractTaggedValue(page, L"Missing"), L"");
}

TEST(ReaderPaths, PagePathsFollowTheDataFolderAndCoverNeedsTheFile) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("tomel-reader-paths-" + std::to_string(getpid()));
    fs::create_directories(root);
    setenv("TOMEL_DATA_DIR", root.c_str(), 1);
    const std::wstring data = tomel_test::WidePath(root) + L"/";
    EXPECT_EQ(GetContentPagePath(), data + L"model/content.html");
    EXPECT_EQ(GetChapterListPagePath(), data + L"model/list2.html");
    EXPECT_EQ(GetLoadingPagePath(), data + L"model/loading.html");
    EXPECT_EQ(GetErrorPagePath(), data + L"Cache/Error.html");

    EXPECT_EQ(GetBookCoverPathIfExists(L"s", L"b"), L"");
    const std::wstring cover = GetBookCoverPath(L"s", L"b");
    EXPECT_TRUE(PathExists(cover.substr(0, cover.rfind(L'/'))));  // folder made anyway
    ASSERT_TRUE(WriteFileBytes(cover, "jpg"));
    EXPECT_EQ(GetBookCoverPathIfExists(L"s", L"b"), cover);
    fs::remove_all(root);
}

}  // namespace
}  // namespace Korvane
