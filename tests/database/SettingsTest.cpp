// The settings in set.ini: every key's default, clamp and written form, a
// damaged file, and the autostart entry checked by the desktop's validator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "base/Paths.h"
#include "database/MCSettings.h"
#include "platform/core/Autostart.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

// A data folder and a desktop configuration folder of the test's own.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tomel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "data");
        setenv("TOMEL_DATA_DIR", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ini_ = root_ / "data" / "set.ini";
    }
    void TearDown() override { fs::remove_all(root_); }

    void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string ReadIni() const {
        std::ifstream in(ini_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::wstring Stored(const wchar_t* key) const {
        return platform::IniGetString(GetSettingsIniPath(), L"General", key, L"<none>");
    }

    fs::path root_;
    fs::path ini_;
};

struct IntKey {
    const wchar_t* key;
    std::function<int()> get;
    std::function<void(int)> set;
    int fallback;
};

std::vector<IntKey> IntKeys() {
    using S = MCSettings;
    return {
        {L"AutoUpdateInterval", S::GetAutoUpdateInterval, S::SetAutoUpdateInterval, 0},
        {L"MaxTask", S::GetMaxTask, S::SetMaxTask, 5},
        {L"TimeOut", S::GetTimeOut, S::SetTimeOut, 30},
        {L"ClearCacheSize", S::GetClearCacheSize, S::SetClearCacheSize, 500},
        {L"AutoUpdateTime", S::GetAutoUpdateTime, S::SetAutoUpdateTime, 7},
        {L"LastCheckUpdateDate", S::GetLastCheckUpdateDate, S::SetLastCheckUpdateDate, 0},
    };
}

struct FlagKey {
    const wchar_t* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
    bool fallback;
};

std::vector<FlagKey> FlagKeys() {
    using S = MCSettings;
    return {
        {L"AutoUpdateShelf", S::GetAutoUpdateShelf, S::SetAutoUpdateShelf, true},
        {L"MinimizeToTray", S::GetMinimizeToTray, S::SetMinimizeToTray, true},
        {L"RunShowShelf", S::GetRunShowShelf, S::SetRunShowShelf, false},
        {L"ClearCacheTip", S::GetClearCacheTip, S::SetClearCacheTip, true},
        {L"UpdateStoryTip", S::GetUpdateStoryTip, S::SetUpdateStoryTip, true},
        {L"FinishTip", S::GetFinishTip, S::SetFinishTip, true},
        {L"ExitDownloadTip", S::GetExitDownloadTip, S::SetExitDownloadTip, true},
        {L"RunUpdate", S::GetRunUpdate, S::SetRunUpdate, true},
    };
}

std::string Narrow(const std::wstring& s) {
    return platform::WideToUtf8(s);
}

TEST_F(SettingsFileTest, AFirstStartReadsEveryDefault) {
    for (const auto& k : IntKeys()) EXPECT_EQ(k.get(), k.fallback) << Narrow(k.key);
    for (const auto& k : FlagKeys()) EXPECT_EQ(k.get(), k.fallback) << Narrow(k.key);
    EXPECT_EQ(MCSettings::GetDownloadDir(), GetBookFolder());
    EXPECT_EQ(MCSettings::GetCustomHotKey(), L"ALT+R");
    EXPECT_FALSE(fs::exists(ini_));  // reading writes nothing
}

TEST_F(SettingsFileTest, EveryKeyIsWrittenAsItsTextAndReadBack) {
    for (const auto& k : FlagKeys()) {
        k.set(!k.fallback);
        EXPECT_EQ(Stored(k.key), k.fallback ? L"0" : L"1") << Narrow(k.key);
        EXPECT_EQ(k.get(), !k.fallback) << Narrow(k.key);
        k.set(k.fallback);
        EXPECT_EQ(k.get(), k.fallback) << Narrow(k.key);
    }
    const std::pair<const wchar_t*, int> values[] = {
        {L"AutoUpdateInterval", 120}, {L"MaxTask", 8},         {L"TimeOut", 45},
        {L"ClearCacheSize", 1024},    {L"AutoUpdateTime", 12}, {L"LastCheckUpdateDate", 1700000000},
    };
    const auto keys = IntKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i].set(values[i].second);
        EXPECT_EQ(Stored(keys[i].key), std::to_wstring(values[i].second));
        EXPECT_EQ(keys[i].get(), values[i].second) << Narrow(keys[i].key);
    }
    MCSettings::SetDownloadDir(L"/home/用户/书架 下载");
    EXPECT_EQ(Stored(L"DownloadDir"), L"/home/用户/书架 下载");
    EXPECT_EQ(MCSettings::GetDownloadDir(), L"/home/用户/书架 下载/");
    MCSettings::SetCustomHotKey(L"CTRL+SHIFT+Q");
    EXPECT_EQ(MCSettings::GetCustomHotKey(), L"CTRL+SHIFT+Q");
    // One section, whatever the case of its name in the file.
    EXPECT_EQ(ReadIni().find("[general]"), std::string::npos);
}

TEST_F(SettingsFileTest, StoredNumbersAreClampedOnReading) {
    struct Case {
        const wchar_t* key;
        const char* stored;
        int read;
    };
    const Case cases[] = {
        {L"AutoUpdateInterval", "45", 30},
        {L"AutoUpdateInterval", "299", 240},
        {L"AutoUpdateInterval", "1000", 360},
        {L"AutoUpdateInterval", "29", 0},
        {L"AutoUpdateInterval", "-5", 0},
        {L"AutoUpdateInterval", "60", 60},
        {L"MaxTask", "0", 1},
        {L"MaxTask", "11", 10},
        {L"TimeOut", "2", 5},
        {L"TimeOut", "500", 200},
        {L"ClearCacheSize", "-3", 500},
        {L"ClearCacheSize", "0", 500},
        {L"AutoUpdateTime", "100", 99},
        {L"AutoUpdateTime", "-1", 0},
        {L"LastCheckUpdateDate", "-9", 0},
        {L"MaxTask", "abc", 1},
        {L"TimeOut", "99999999999999", 200},
    };
    std::map<std::wstring, std::function<int()>> getters;
    for (const auto& k : IntKeys()) getters[k.key] = k.get;
    for (const Case& c : cases) {
        WriteIni(std::string("[General]\n") + Narrow(c.key) + "=" + c.stored + "\n");
        EXPECT_EQ(getters[c.key](), c.read) << Narrow(c.key) << "=" << c.stored;
    }
    // A flag is true only when it is 1.
    for (const char* stored : {"2", "-1", "yes", "", "11"}) {
        WriteIni(std::string("[General]\nAutoUpdateShelf=") + stored + "\n");
        EXPECT_FALSE(MCSettings::GetAutoUpdateShelf()) << stored;
    }
    WriteIni("[General]\nRunShowShelf= 1 \n");
    EXPECT_TRUE(MCSettings::GetRunShowShelf());
}

TEST_F(SettingsFileTest, DownloadFolderEndsWithOneSeparator) {
    struct Case {
        const char* stored;
        std::wstring read;
    };
    const Case cases[] = {
        {"/srv/books//", L"/srv/books/"},
        {"/srv/books\\", L"/srv/books/"},
        {"/srv/books", L"/srv/books/"},
        {"", GetBookFolder()},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[General]\nDownloadDir=") + c.stored + "\n");
        EXPECT_EQ(MCSettings::GetDownloadDir(), c.read) << c.stored;
    }
    // Cut to the 512-unit buffer.
    WriteIni("[General]\nDownloadDir=/" + std::string(700, 'a') + "\n");
    EXPECT_EQ(MCSettings::GetDownloadDir().size(), 512u);
}

TEST_F(SettingsFileTest, ADamagedFileReadsAsDefaultsAndKeepsWhatElseItHolds) {
    // Bytes that are no text, a half line, numbers out of every range and a
    // section of another reader.
    std::string damaged("\xFF\xFE\x00[Gen", 7);
    damaged += "\n\x01\x02garbage without equals\n[General\nMaxTask\n";
    damaged += "[WindowExReader]\nLeft=17\n[General]\nTimeOut=\n=5\nMaxTask==\n";
    WriteIni(damaged);
    EXPECT_EQ(MCSettings::GetAutoUpdateInterval(), 0);
    EXPECT_EQ(MCSettings::GetClearCacheSize(), 500);
    EXPECT_EQ(MCSettings::GetAutoUpdateTime(), 7);
    EXPECT_GE(MCSettings::GetMaxTask(), 1);
    EXPECT_LE(MCSettings::GetMaxTask(), 10);
    EXPECT_GE(MCSettings::GetTimeOut(), 5);
    EXPECT_LE(MCSettings::GetTimeOut(), 200);
    EXPECT_TRUE(MCSettings::GetAutoUpdateShelf());
    EXPECT_EQ(MCSettings::GetCustomHotKey(), L"ALT+R");

    // Plain text with another program's section: a write keeps it.
    WriteIni("[WindowExReader]\nLeft=17\nTop=23\n[General]\nMaxTask=4\nIgnoreVersions=1.2,1.3\n");
    MCSettings::SetTimeOut(60);
    MCSettings::SetMaxTask(9);
    const std::wstring path = GetSettingsIniPath();
    EXPECT_EQ(platform::IniGetInt(path, L"WindowExReader", L"Left", 0), 17);
    EXPECT_EQ(platform::IniGetInt(path, L"WindowExReader", L"Top", 0), 23);
    EXPECT_EQ(platform::IniGetString(path, L"General", L"IgnoreVersions", L""), L"1.2,1.3");
    EXPECT_EQ(MCSettings::GetTimeOut(), 60);
    EXPECT_EQ(MCSettings::GetMaxTask(), 9);

    // A folder where the file should be: defaults, and writes fail quietly.
    fs::remove(ini_);
    fs::create_directories(ini_);
    EXPECT_EQ(MCSettings::GetMaxTask(), 5);
    MCSettings::SetMaxTask(3);
    EXPECT_EQ(MCSettings::GetMaxTask(), 5);
}

TEST_F(SettingsFileTest, AutostartEntryIsAValidDesktopEntryForTheProgram) {
    EXPECT_FALSE(MCSettings::IsAutoStart());
    EXPECT_TRUE(MCSettings::SetAutoStart(false));  // nothing to remove
    ASSERT_TRUE(MCSettings::SetAutoStart(true));
    EXPECT_TRUE(MCSettings::IsAutoStart());
    const std::wstring entry = platform::AutostartEntryPath(MCSettings::kAutostartId);
    ASSERT_TRUE(fs::exists(Narrow(entry)));
    const std::string check = "desktop-file-validate '" + Narrow(entry) + "' 2>&1";
    FILE* pipe = popen(check.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
    // Switching on again leaves it as it is.
    const auto written = fs::last_write_time(Narrow(entry));
    EXPECT_TRUE(MCSettings::SetAutoStart(true));
    EXPECT_EQ(fs::last_write_time(Narrow(entry)), written);
    // An entry that starts another program is not ours.
    ASSERT_TRUE(
        platform::WriteAutostartEntry(MCSettings::kAutostartId, L"Vellora", L"/opt/other/tomel"));
    EXPECT_FALSE(MCSettings::IsAutoStart());
    EXPECT_TRUE(MCSettings::SetAutoStart(false));
    EXPECT_FALSE(fs::exists(Narrow(entry)));
    EXPECT_FALSE(MCSettings::IsAutoStart());
}

}  // namespace
}  // namespace Korvane
