#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/core/ChildProcess.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/TestTempDir.h"
#include "support/TestPaths.h"

namespace Korvane::platform {
namespace {

using testing::TestTempDir;
namespace fs = std::filesystem;

void SetOrUnset(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

TEST(FoldersTest, DataFolderFromTheEnvironment) {
    TestTempDir dir;
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    const std::string base = dir.N();
    const std::string cwd = fs::current_path().string();
    struct Case {
        std::optional<std::string> own, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {base + "/own/", base + "/xdg", base, base + "/own"},
        {std::string("rel/own"), std::nullopt, base, cwd + "/rel/own"},
        {std::nullopt, base + "/xdg", base, base + "/xdg/qelvo"},
        {std::nullopt, std::string("relative"), base, base + "/.local/share/qelvo"},
        {std::string(""), std::nullopt, base + "/", base + "/.local/share/qelvo"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SetOrUnset("TOMEL_DATA_DIR", c.own);
        SetOrUnset("XDG_DATA_HOME", c.xdg);
        SetOrUnset("HOME", c.home);
        EXPECT_EQ(tomel_test::NativePath(DataFolder()).string(), c.expected);
    }
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
}

TEST(FoldersTest, DesktopFolderFromTheUserDirsFileElseHome) {
    TestTempDir dir;
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    const std::string base = dir.N();
    fs::create_directories(base + "/home/Schreibtisch");
    fs::create_directories(base + "/elsewhere");
    fs::create_directories(base + "/config");
    struct Case {
        std::optional<std::string> config;  // XDG_CONFIG_HOME
        std::string dirsFile;               // written into <config>/user-dirs.dirs; none if empty
        std::string expected;
    };
    const std::string home = base + "/home";
    const Case cases[] = {
        {base + "/config", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         home + "/Schreibtisch"},
        {base + "/config", "XDG_DESKTOP_DIR=\"" + base + "/elsewhere/\"\n", base + "/elsewhere"},
        // A desktop that does not exist, a line without quotes, no file: home.
        {base + "/config", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home},
        {base + "/config", "XDG_DESKTOP_DIR=$HOME/Schreibtisch\n", home},
        {base + "/config", "", home},
        // Without XDG_CONFIG_HOME the file is read from ~/.config.
        {std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
    };
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        SetOrUnset("XDG_CONFIG_HOME", c.config);
        const std::string folder = c.config ? *c.config : home + "/.config";
        fs::create_directories(folder);
        fs::remove(folder + "/user-dirs.dirs");
        if (!c.dirsFile.empty()) {
            FILE* f = fopen((folder + "/user-dirs.dirs").c_str(), "w");
            ASSERT_NE(f, nullptr);
            fputs(c.dirsFile.c_str(), f);
            fclose(f);
        }
        EXPECT_EQ(ToNativePath(DesktopFolder()), c.expected) << c.dirsFile;
    }
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(FoldersTest, EnsureDataFolderMakesAPrivateFolder) {
    TestTempDir dir;
    setenv("TOMEL_DATA_DIR", (dir.N() + "/deep/er/qelvo").c_str(), 1);
    ASSERT_TRUE(EnsureDataFolder());
    EXPECT_EQ(fs::status(dir.Path() / "deep/er/qelvo").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_TRUE(EnsureDataFolder());
    dir.Write("plain", "");
    setenv("TOMEL_DATA_DIR", (dir.N() + "/plain").c_str(), 1);
    EXPECT_FALSE(EnsureDataFolder());
}

TEST(FoldersTest, ProgramFolderIsTheFolderOfTheRunningFile) {
    EXPECT_EQ(tomel_test::NativePath(ProgramFolder()),
              fs::canonical("/proc/self/exe").parent_path());
}

TEST(FoldersTest, RuntimeFolderMustBeOursAlone) {
    TestTempDir dir;
    const fs::path runtime = dir.Path() / "runtime";
    EXPECT_EQ(tomel_test::NativePath(RuntimeFolder()), runtime / "qelvo");
    struct stat st {};
    ASSERT_EQ(lstat((runtime / "qelvo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::permissions(runtime / "qelvo",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(RuntimeFolder(), L"");
    fs::remove(runtime / "qelvo");
    fs::create_directory(dir.Path() / "elsewhere");
    fs::permissions(dir.Path() / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(dir.Path() / "elsewhere", runtime / "qelvo");
    EXPECT_EQ(RuntimeFolder(), L"");
}

TEST(SharedMemoryTest, BlockIsSharedBetweenProcessesAndOutlivesTheMapping) {
    TestTempDir dir;
    testing::ChildProcess writer;
    ASSERT_TRUE(writer.Start("shared-write", "X_Test"));
    ASSERT_EQ(writer.ReadLine(), "written");
    writer.Wait();

    SharedMemory block;
    ASSERT_TRUE(block.Open(L"X_Test", 16, true));
    EXPECT_TRUE(block.ReadOnly());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(block.Data()[i], 0xA0 + i);
    }
    EXPECT_FALSE(block.Open(L"X_Test", 17, true));  // shorter than asked

    bool created = true;
    SharedMemory again;
    ASSERT_TRUE(again.Create(L"X_Test", 32, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(again.Data()[15], 0xAF);
    EXPECT_EQ(again.Data()[31], 0);
    EXPECT_EQ(fs::file_size(dir.Path() / "runtime/qelvo/X_Test"), 32u);
    EXPECT_EQ(fs::status(dir.Path() / "runtime/qelvo/X_Test").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(SharedMemory::Remove(L"X_Test"));
    EXPECT_FALSE(block.Open(L"X_Test", 16, false));
}

TEST(SharedMemoryTest, RefusesBadNamesAndLinks) {
    TestTempDir dir;
    SharedMemory block;
    for (const wchar_t* name : {L"", L"..", L"../escape", L"a/b"}) {
        EXPECT_FALSE(block.Create(name, 8));
    }
    ASSERT_FALSE(RuntimeFolder().empty());
    dir.Write("victim", "untouched");
    fs::create_symlink(dir.Path() / "victim", dir.Path() / "runtime/qelvo/Linked");
    EXPECT_FALSE(block.Create(L"Linked", 64));
    EXPECT_FALSE(block.Open(L"Linked", 4, true));
    EXPECT_EQ(dir.Read("victim"), "untouched");
}

}  // namespace
}  // namespace Korvane::platform
