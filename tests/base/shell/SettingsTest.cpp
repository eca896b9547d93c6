#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "base/shell/ShellTestSupport.h"
#include "platform/core/Autostart.h"
#include "platform/core/FileSystem.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using namespace shelltest;

// Every test gets its own data and configuration folders.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TOMEL_DATA_DIR", (dir_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        fs::create_directories(dir_ / "data");
    }
    void SetIni(const std::string& text) { WriteText(dir_ / "data" / "set.ini", text); }
    std::string Ini() { return ReadText(dir_ / "data" / "set.ini"); }

    TempDir dir_;
};

TEST_F(SettingsTest, AutostartValueIsAnXdgAutostartEntry) {
    ZRRegKey key;
    EXPECT_FALSE(key.Create(L"SoftWare\\Microsoft\\Internet Explorer\\Main"));
    EXPECT_EQ(key.GetStatus(), 2);
    EXPECT_FALSE(key.IsOpen());
    std::wstring text = L"stale";
    EXPECT_FALSE(key.QueryAutoStartValue(text));
    EXPECT_EQ(key.GetStatus(), 6);

    ASSERT_TRUE(key.Create(L"software/microsoft/windows/currentversion/run/"));
    EXPECT_FALSE(key.QueryAutoStartValue(text));
    EXPECT_EQ(key.GetStatus(), 2);
    EXPECT_TRUE(text.empty());

    // Paths with every character the Exec line must escape come back as written.
    const std::vector<std::wstring> programs = {
        L"/opt/tomel/tomel",
        L"/home/\x7528\x6237/My Programs/tomel",
        L"/odd/$HOME/`x`/\"q\"/back\\slash/100%/tomel",
    };
    const fs::path entry = dir_ / "config" / "autostart" / "tomel.desktop";
    for (const auto& program : programs) {
        SCOPED_TRACE(platform::ToNativePath(program));
        ASSERT_TRUE(key.SetString(program, kAutoStartValueName));
        ASSERT_TRUE(key.QueryAutoStartValue(text));
        EXPECT_EQ(text, program);
        std::string out;
        const std::string cmd = "desktop-file-validate '" + entry.string() + "' 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[512];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        EXPECT_EQ(pclose(pipe), 0) << out;
        EXPECT_EQ(out.find("error"), std::string::npos) << out;
    }
    EXPECT_NE(ReadText(entry).find("X-GNOME-Autostart-enabled=true"), std::string::npos);

    // An entry the user disabled does not count as on.
    const std::string enabled = ReadText(entry);
    WriteText(entry, enabled + "Hidden=true\n");
    EXPECT_FALSE(key.QueryAutoStartValue(text));
    WriteText(entry, enabled);

    EXPECT_TRUE(key.DeleteValue(kAutoStartValueName));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(key.DeleteValue(kAutoStartValueName));
    EXPECT_EQ(key.GetStatus(), 2);
    EXPECT_FALSE(key.SetString(L"/x", L"../escape"));
    EXPECT_FALSE(key.SetString(L"/x\nExec=/bin/evil", kAutoStartValueName));
    key.Close();
    EXPECT_FALSE(key.SetString(L"/x", kAutoStartValueName));
    EXPECT_FALSE(fs::exists(dir_ / "config" / "escape.desktop"));
}

TEST_F(SettingsTest, ReadSectionSplitsAtTheFirstEqualsSign) {
    WriteText(dir_ / "update.ini",
              "[server]\r\na=b=c\r\n url = http://x/y?z=1 \r\nbare "
              "entry\r\n;comment\r\n[empty]\r\n[other]\r\nk=v\r\n");
    ZRIniFile ini(tomel_test::WidePath(dir_ / "update.ini"));
    std::vector<std::wstring> keys = {L"old"};
    std::vector<std::wstring> values = {L"old"};
    EXPECT_EQ(ini.ReadSection(L"SERVER", keys, values), 3);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"url", L"bare entry"}));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"b=c", L"http://x/y?z=1", L"bare entry"}));
    // Empty or missing sections leave the lists alone.
    EXPECT_EQ(ini.ReadSection(L"empty", keys, values), 0);
    EXPECT_EQ(ini.ReadSection(L"missing", keys, values), 0);
    EXPECT_EQ(keys.size(), 3u);
    ZRIniFile missing(tomel_test::WidePath(dir_ / "none.ini"));
    EXPECT_EQ(missing.ReadSection(L"server", keys, values), 0);
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(SettingsTest, IgnoredVersionsAreACommaList) {
    EXPECT_FALSE(IsVersionIgnored(L"2.60.0.1"));
    AddIgnoredVersion(L"2.60.0.1");
    EXPECT_NE(Ini().find("IgnoreVersions=2.60.0.1"), std::string::npos) << Ini();
    AddIgnoredVersion(L"2.61.0.3");
    EXPECT_NE(Ini().find("IgnoreVersions=2.60.0.1,2.61.0.3"), std::string::npos) << Ini();
    const std::string before = Ini();
    AddIgnoredVersion(L"2.60.0.1");
    AddIgnoredVersion(L"");
    EXPECT_EQ(Ini(), before);
    EXPECT_TRUE(IsVersionIgnored(L"2.60.0.1"));
    EXPECT_TRUE(IsVersionIgnored(L"2.61.0.3"));
    for (const wchar_t* near :
         {L"2.60.0", L"2.60.0.10", L" 2.60.0.1", L"2.61.0.3 ", L"2.60.0.1,2.61.0.3"}) {
        EXPECT_FALSE(IsVersionIgnored(near)) << platform::ToNativePath(near);
    }

    // Case and blanks matter; the text after a last comma counts.
    SetIni("[general]\nIgnoreVersions=2.7.0.1A,3.0 ,4.0,\n");
    EXPECT_FALSE(IsVersionIgnored(L"2.7.0.1a"));
    EXPECT_FALSE(IsVersionIgnored(L"3.0"));
    EXPECT_TRUE(IsVersionIgnored(L"4.0"));
    EXPECT_TRUE(IsVersionIgnored(L"2.7.0.1A"));
}

TEST_F(SettingsTest, ChannelAndAutomaticDownloadHaveDefaults) {
    EXPECT_EQ(GetChannel(), L"1");
    EXPECT_FALSE(GetCheckUpdateAutoDown());
    SetIni("[General]\nCheckUpdateAutoDown=1\nchannel=\"42\"\n");
    EXPECT_EQ(GetChannel(), L"42");
    EXPECT_TRUE(GetCheckUpdateAutoDown());
    SetIni("[GENERAL]\nCheckUpdateAutoDown=0\nchannel=\n");
    EXPECT_FALSE(GetCheckUpdateAutoDown());
    EXPECT_EQ(GetChannel(), L"");
}

TEST(VersionTest, OurProgramsCarryTheBuildVersion) {
    const std::wstring version = GetVersionText();
    EXPECT_EQ(version, L"2.59.0.199");
    const std::wstring self = platform::ExecutablePath();
    EXPECT_EQ(GetFileVersionString(self, L"FileVersion"), version);
    EXPECT_EQ(GetFileVersionString(self, L"ProductVersion"), version);
    EXPECT_EQ(GetFileVersionString(self, L"CompanyName"), L"");
    EXPECT_EQ(GetFileVersionString(L"/bin/sh", L"FileVersion"), L"");
    EXPECT_EQ(GetFileVersionString(GetProgramFolder() + L"no-such-file", L"FileVersion"), L"");
}

}  // namespace
}  // namespace Korvane
