#include <gtest/gtest.h>

#include <cstdlib>

#include "PackFiles.h"
#include "service/ResourcePack.h"

namespace Korvane {
namespace {

using tomel_test::MakePack;
using tomel_test::MakeZip;
using tomel_test::ReadFile;
using tomel_test::WriteFile;

class ResourcePack : public tomel_test::PackFolder {};

TEST_F(ResourcePack, VersionIsReadFromTheArchive) {
    const std::string good = MakePack("7", {{"CSS/140", "a{}"}});
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
        int version;
    };
    const Case cases[] = {
        {"no file", "", 0},
        {"pack", good, 7},
        {"line end after the number", MakePack("12\r\n", {}), 12},
        {"not a ZIP archive", "MZ\x90\x00 a program, not a pack", 0},
        {"no version entry", MakeZip({{"CSS/140", "a{}"}}), 0},
        {"version not a number", MakePack("v2", {}), 0},
        {"negative version", MakePack("-3", {}), 0},
        {"version too long", MakePack(std::string(40, '9'), {}), 0},
        {"entry that climbs out", MakePack("9", {{"../evil", "x"}}), 0},
        {"absolute entry", MakePack("9", {{"/tmp/evil", "x"}}), 0},
        {"entry of no asset type", MakePack("9", {{"EXE/1", "x"}}), 0},
        {"asset id not a number", MakePack("9", {{"CSS/1a", "x"}}), 0},
        {"truncated", good.substr(0, good.size() / 2), 0},
        {"directory cut short", good.substr(0, good.size() - 30), 0},
    };
    for (const Case& c : cases) {
        const auto path = dir_ / "pack.dll";
        std::filesystem::remove(path);
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        EXPECT_EQ(GetPackVersion(Wide(path)), c.version) << c.what;
    }
    EXPECT_EQ(GetPackVersion(Wide(dir_)), 0) << "a folder";
}

// Each asset goes to its group's folder under the name of the asset table;
// a style sheet and a script of the same id do not clash.
TEST_F(ResourcePack, ExtractionPutsEachAssetInItsFolder) {
    WriteFile(Program() / "BookResource.dll",
              MakePack("1", {{"CSS/150", "css 150"},
                             {"JS/150", "js 150"},
                             {"IMG/158", "gif 158"},
                             {"IMG/159", "png 159"},
                             {"MODEL/134", "<p>loading</p>"},
                             {"RT_HTML/602", "not an asset of the table"}}));
    // An asset the pack lacks leaves the file there as it was.
    WriteFile(Data() / "model" / "rank.html", "old rank");
    WriteFile(Data() / "css" / "style_g.css", "old");
    ExtractResourcePackAt(Wide(Program() / "BookResource.dll"), Wide(Data(), true));
    EXPECT_EQ(ReadFile(Data() / "css" / "style_g.css"), "css 150");
    EXPECT_EQ(ReadFile(Data() / "js" / "jquery-1.7.2.min.js"), "js 150");
    EXPECT_EQ(ReadFile(Data() / "img" / "bangdan" / "bangshou_bg.gif"), "gif 158");
    EXPECT_EQ(ReadFile(Data() / "img" / "bg.png"), "png 159");
    EXPECT_EQ(ReadFile(Data() / "model" / "loading.html"), "<p>loading</p>");
    EXPECT_EQ(ReadFile(Data() / "model" / "rank.html"), "old rank");
    EXPECT_FALSE(std::filesystem::exists(Data() / "model" / "content.html"));
    // No temporary file stays behind.
    for (const auto& e : std::filesystem::recursive_directory_iterator(Data())) {
        EXPECT_EQ(e.path().filename().string().find("pack~"), std::string::npos) << e.path();
    }
}

TEST_F(ResourcePack, AssetTableMatchesItsGroups) {
    int counts[6] = {};
    for (const MCPackAsset& a : PackAssets()) ++counts[a.TypeCode];
    EXPECT_EQ(counts[kPackImage], 67);
    EXPECT_EQ(counts[kPackCss], 11);
    EXPECT_EQ(counts[kPackScript], 8);
    EXPECT_EQ(counts[kPackModel], 9);
    EXPECT_EQ(PackEntryName(kPackModel, 131), L"MODEL/131");
    EXPECT_EQ(PackEntryName(kPackHtml, 602), L"RT_HTML/602");
    EXPECT_EQ(PackEntryName(9, 602), L"RT_HTML/602");
}

// The pack of the build: made from resources/pack/ by its manifest.
TEST_F(ResourcePack, BuiltPackHoldsTheManifestsAssets) {
    const std::string pack = std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll";
    ASSERT_TRUE(std::filesystem::exists(pack));
    EXPECT_EQ(std::system(("unzip -tqq '" + pack + "'").c_str()), 0);
    EXPECT_GE(GetPackVersion(Wide(pack)), 1);
    ExtractResourcePackAt(Wide(pack), Wide(Data(), true));
    const std::string source = std::string(TOMEL_SOURCE_DIR) + "/resources/pack/";
    EXPECT_EQ(ReadFile(Data() / "model" / "loading.html"), ReadFile(source + "model/loading.html"));
    EXPECT_EQ(ReadFile(Data() / "css" / "main.css"), ReadFile(source + "css/main.css"));
}

TEST_F(ResourcePack, InstallTakesOnlyAHigherVersion) {
    const std::string installed = MakePack("3", {{"MODEL/134", "v3"}});
    struct Case {
        const char* what;
        std::string installed;  // empty: no pack installed
        std::string candidate;
        bool takes;
    };
    const Case cases[] = {
        {"higher", installed, MakePack("4", {{"MODEL/134", "v4"}}), true},
        {"same version", installed, MakePack("3", {{"MODEL/134", "other 3"}}), false},
        {"lower", installed, MakePack("2", {{"MODEL/134", "v2"}}), false},
        {"installed without a version", MakeZip({{"MODEL/134", "old"}}),
         MakePack("1", {{"MODEL/134", "v1"}}), true},
        {"none installed", "", MakePack("1", {{"MODEL/134", "v1"}}), true},
        {"candidate with a climbing name", installed,
         MakePack("9", {{"MODEL/134", "v9"}, {"../../escape", "x"}}), false},
        {"candidate cut short", installed, MakePack("9", {{"MODEL/134", "v9"}}).substr(0, 60),
         false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Program());
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Program());
        std::filesystem::create_directories(Data());
        const auto packPath = Program() / "BookResource.dll";
        if (!c.installed.empty()) WriteFile(packPath, c.installed);
        const auto candidate = Data() / "candidate.dll";
        WriteFile(candidate, c.candidate);
        EXPECT_EQ(InstallResourcePackAt(Wide(candidate), Wide(packPath), Wide(Data(), true)),
                  c.takes)
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(candidate)) << c.what;
        EXPECT_EQ(ReadFile(packPath), c.takes ? c.candidate : c.installed) << c.what;
        const auto page = Data() / "model" / "loading.html";
        if (c.takes) {
            EXPECT_EQ(ReadFile(page), c.candidate.find("v4") != std::string::npos ? "v4" : "v1")
                << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(page)) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(dir_ / "escape")) << c.what;
        // Nothing is left beside the installed pack.
        EXPECT_LE(std::distance(std::filesystem::directory_iterator(Program()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.what;
    }
}

TEST_F(ResourcePack, InstallCheck) {
    const std::wstring program = Wide(Program(), true);
    const std::wstring data = Wide(Data(), true);
    EXPECT_FALSE(CheckInstallFilesAt(program, data)) << "no reader";
    WriteFile(Program() / "tomelreader", "reader");
    EXPECT_FALSE(CheckInstallFilesAt(program, data)) << "no database, no template";
    WriteFile(Program() / "idata.dll", "template database");
    EXPECT_FALSE(CheckInstallFilesAt(program, data)) << "no pack";
    EXPECT_EQ(ReadFile(Data() / "idata.dll"), "template database");
    WriteFile(Program() / "BookResource.dll", MakePack("1", {{"MODEL/139", "none"}}));
    WriteFile(Data() / "idata.dll", "the user's own database");
    EXPECT_TRUE(CheckInstallFilesAt(program, data));
    EXPECT_EQ(ReadFile(Data() / "idata.dll"), "the user's own database");
    EXPECT_EQ(ReadFile(Data() / "model" / "search_none.html"), "none");
}

}  // namespace
}  // namespace Korvane
