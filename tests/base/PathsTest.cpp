#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "base/Paths.h"
#include "platform/core/TestTempDir.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

struct Named {
    const char* name;
    std::function<std::wstring()> get;
    const wchar_t* suffix;
};

const Named kDataNames[] = {
    {"data", GetDataFolder, L""},
    {"settings", GetSettingsIniPath, L"set.ini"},
    {"database", GetUserDatabasePath, L"idata.dll"},
    {"books", GetBookFolder, L"Book/"},
    {"model", GetModelFolder, L"model/"},
    {"cache", GetCacheFolder, L"Cache/"},
    {"loading", GetSearchLoadingPagePath, L"model/search_loading.html"},
    {"history", GetReadHistoryPagePath, L"model/read_jilu.html"},
    {"none", GetSearchNonePagePath, L"model/search_none.html"},
    {"index", GetSearchIndexPagePath, L"model/search_index.html"},
    {"category", GetCategoryPagePath, L"model/category.html"},
    {"rank", GetRankPagePath, L"model/rank.html"},
};

TEST(PathsTest, DataNamesHangOffTheDataFolder) {
    testing::TestTempDir dir;
    setenv("TOMEL_DATA_DIR", "/home/u/.local/share/qelvo/", 1);
    for (const Named& n : kDataNames) {
        EXPECT_EQ(n.get(), std::wstring(L"/home/u/.local/share/qelvo/") + n.suffix) << n.name;
    }
    unsetenv("TOMEL_DATA_DIR");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(GetSettingsIniPath(), L"/xdg/qelvo/set.ini");
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(fs::exists("/home/u/.local/share/qelvo"));
}

TEST(PathsTest, NoDataFolderMeansEveryDataNameIsEmpty) {
    testing::TestTempDir dir;
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("TOMEL_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    for (const Named& n : kDataNames) {
        EXPECT_EQ(n.get(), L"") << n.name;
    }
    setenv("HOME", home.c_str(), 1);
}

TEST(PathsTest, ProgramNamesHangOffTheProgramFolder) {
    const std::wstring folder =
        tomel_test::WidePath(fs::canonical("/proc/self/exe").parent_path()) + L"/";
    EXPECT_EQ(GetProgramFolder(), folder);
    EXPECT_EQ(GetMainProgramPath(), folder + L"tomel");
    EXPECT_EQ(GetReaderProgramPath(), folder + L"tomelreader");
    EXPECT_EQ(GetUpdaterPath(), folder + L"tomelUpdater");
    EXPECT_EQ(GetTemplateDatabasePath(), folder + L"idata.dll");
    EXPECT_EQ(GetResourcePackPath(), folder + L"BookResource.dll");
}

}  // namespace
}  // namespace Korvane
