#include <gtest/gtest.h>

#include "base/CommandLine.h"

namespace Korvane {
namespace {

using Args = std::vector<std::wstring>;

TEST(CommandLine, OptionsAndValues) {
    struct Case {
        const char* name;
        Args args;
        std::vector<std::pair<std::wstring, std::wstring>> options;  // name and value, in map order
    };
    const Case cases[] = {
        {"flags", {L"-restart", L"-sethome"}, {{L"restart", L""}, {L"sethome", L""}}},
        {"colon and equals",
         {L"-siteid:12", L"-bookid=34"},
         {{L"bookid", L"34"}, {L"siteid", L"12"}}},
        {"value with blanks stays whole", {L"-search=two words"}, {{L"search", L"two words"}}},
        {"quoted value",
         {L"-search=\"two words\"", L"-x"},
         {{L"search", L"two words"}, {L"x", L""}}},
        {"open quote runs to the end", {L"-search=\"abc"}, {{L"search", L"abc"}}},
        {"marker characters inside a value",
         {L"-url=http://a/b-c?d=e"},
         {{L"url", L"http://a/b-c?d=e"}}},
        {"name lower-cased, value kept", {L"-SEARCH=MiXeD"}, {{L"search", L"MiXeD"}}},
        {"empty value", {L"-categoryid="}, {{L"categoryid", L""}}},
        {"free text keeps case",
         {L"  Some Book ", L"-read"},
         {{L"Some Book", L""}, {L"read", L""}}},
        {"first one wins", {L"-siteid=1", L"-SiteID=2"}, {{L"siteid", L"1"}}},
        {"lone marker and empty names ignored", {L"-", L"-=x", L""}, {}},
        {"an absolute path is free text", {L"/home/u/book.txt"}, {{L"/home/u/book.txt", L""}}},
        {"empty line", {}, {}},
    };
    for (const auto& c : cases) {
        ZRCommandLine line(c.args);
        std::vector<std::pair<std::wstring, std::wstring>> got;
        for (const auto& [name, value] : line.GetOptions()) got.emplace_back(name, value.text);
        EXPECT_EQ(got, c.options) << c.name;
    }
}

TEST(CommandLine, Lookups) {
    ZRCommandLine line(Args{L"-search=\u4e2d \u6587", L"-READ", L"-siteid:7"});
    for (const wchar_t* name :
         {L"search", L"-search", L"/search", L"-Search=", L"SEARCH:", L"search "}) {
        EXPECT_EQ(line.GetValue(name), L"\u4e2d \u6587") << name;
    }
    ASSERT_NE(line.FindOption(L"/read"), nullptr);
    EXPECT_EQ(line.FindOption(L"-read")->kind, ZROptionValue::kMarker);
    EXPECT_EQ(line.FindOption(L"-siteid")->kind, ZROptionValue::kColon);
    EXPECT_EQ(line.FindOption(L"search")->kind, ZROptionValue::kEquals);
    EXPECT_EQ(line.GetValue(L"-read"), L"");
    EXPECT_EQ(line.FindOption(L"-bookid"), nullptr);
    EXPECT_EQ(line.GetValue(L"-bookid"), L"");
    EXPECT_EQ(line.FindOption(L"--read"), nullptr);

    ZRCommandLine empty;
    EXPECT_EQ(empty.FindOption(L"-read"), nullptr);
    EXPECT_EQ(empty.GetValue(L""), L"");
}

TEST(CommandLine, FromArgv) {
    const char* argv[] = {"/usr/bin/tomel", "-search=\xe4\xb8\xad x", "-restart", nullptr};
    ZRCommandLine line(3, argv);
    EXPECT_EQ(line.GetValue(L"-search"), L"\u4e2d x");
    EXPECT_NE(line.FindOption(L"-restart"), nullptr);
    EXPECT_EQ(line.GetOptions().size(), 2u);  // the program itself is no option
    EXPECT_EQ(line.GetText(), L"-search=\u4e2d x -restart");

    // Parsing again replaces everything.
    const char* other[] = {"tomel", "-sethome"};
    EXPECT_TRUE(line.Parse(2, other));
    EXPECT_EQ(line.FindOption(L"-restart"), nullptr);
    EXPECT_NE(line.FindOption(L"-sethome"), nullptr);
    EXPECT_FALSE(line.Parse(0, nullptr));
    EXPECT_TRUE(line.GetOptions().empty());
}

}  // namespace
}  // namespace Korvane
