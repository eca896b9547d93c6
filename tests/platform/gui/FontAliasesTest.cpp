// The alias file that the programs hand to fontconfig: loaded into a
// configuration of its own, each Windows face name matches the face that
// stands in for it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/FontAliases.h"

namespace Korvane::platform {
namespace {

// The family fontconfig picks for a family name under the configuration.
std::string Match(FcConfig* config, const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    std::string out;
    FcChar8* name = nullptr;
    if (found && FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch) {
        out = reinterpret_cast<const char*>(name);
    }
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return out;
}

TEST(FontAliases, EachWindowsNameMatchesTheFaceThatStandsInForIt) {
    FcChar8* system = FcConfigFilename(nullptr);
    ASSERT_NE(system, nullptr);
    const std::string systemFile = reinterpret_cast<const char*>(system);
    FcStrFree(system);
    FcConfig* plain = FcConfigCreate();
    ASSERT_TRUE(
        FcConfigParseAndLoad(plain, reinterpret_cast<const FcChar8*>(systemFile.c_str()), FcTrue));
    FcConfigBuildFonts(plain);
    if (Match(plain, "Noto Serif CJK SC") != "Noto Serif CJK SC" ||
        Match(plain, "Noto Sans CJK SC") != "Noto Sans CJK SC") {
        FcConfigDestroy(plain);
        GTEST_SKIP() << "the Noto CJK faces are not installed";
    }

    FcConfig* config = FcConfigCreate();
    const std::string text = FontAliasConfig(systemFile);
    ASSERT_TRUE(FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue))
        << text;
    FcConfigBuildFonts(config);
    struct Case {
        const char* name;
        const char* face;
    };
    const Case cases[] = {
        {"微软雅黑", "Noto Sans CJK SC"},
        {"Microsoft YaHei", "Noto Sans CJK SC"},
        {"黑体", "Noto Sans CJK SC"},
        {"SimHei", "Noto Sans CJK SC"},
        {"宋体", "Noto Serif CJK SC"},
        {"SIMSUN", "Noto Serif CJK SC"},
        {"新宋体", "Noto Serif CJK SC"},
        {"仿宋", "Noto Serif CJK SC"},
        {"Courier New", "Noto Sans Mono CJK SC"},
    };
    for (const Case& c : cases) EXPECT_EQ(Match(config, c.name), c.face) << c.name;
    // 楷体: a Kai face where one is installed, else the serif.
    const std::string kai = Match(config, "楷体");
    EXPECT_TRUE(kai == "AR PL UKai CN" || kai == "Noto Serif CJK SC") << kai;
    // The system's own configuration alone knows none of the names, so
    // two of them fall to one face.
    EXPECT_EQ(Match(plain, "微软雅黑"), Match(plain, "宋体"));
    FcConfigDestroy(config);
    FcConfigDestroy(plain);
}

TEST(FontAliases, NamesInTheFileAreMarkupSafe) {
    const std::string text = FontAliasConfig("/etc/fonts/a&b<c>.conf");
    EXPECT_NE(
        text.find("<include ignore_missing=\"yes\">/etc/fonts/a&amp;b&lt;c&gt;.conf</include>"),
        std::string::npos);
    EXPECT_EQ(FontAliasConfig("").find("<include"), std::string::npos);
}

// A system file whose path holds characters that XML writes only as
// references reaches fontconfig as it is; a path that XML cannot hold at
// all gives no file, since fontconfig would take the whole of it for broken
// and load no configuration.
TEST(FontAliases, AnIncludedPathReachesFontconfigExactlyOrNoFileIsMade) {
    char made[] = "/tmp/tomel-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string system = std::string(made) + "/sys\tfonts\r\n&<b>.conf";
    std::ofstream(system) << "<?xml version=\"1.0\"?>\n<fontconfig><config><rescan><int>4321"
                             "</int></rescan></config></fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    const std::string text = FontAliasConfig(system);
    EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue))
        << text;
    EXPECT_EQ(FcConfigGetRescanInterval(config), 4321) << text;
    FcConfigDestroy(config);
    std::filesystem::remove_all(made);

    for (const char* path : {"/etc/fonts/a\x01b.conf", "/etc/fonts/\x1b[0m.conf",
                             "/etc/fonts/\xff\xfe.conf", "/etc/fonts/\xef\xbf\xbe.conf"}) {
        EXPECT_EQ(FontAliasConfig(path), "") << path;
    }
}

}  // namespace
}  // namespace Korvane::platform
