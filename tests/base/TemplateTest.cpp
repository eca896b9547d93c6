#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "TempFiles.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"

namespace Korvane {
namespace {

TEST(TextHelpers, SmallTexts) {
    EXPECT_EQ(MakeSafeFileName(L"a\\b/c:d*e?f\"g<h>i|j\u4e66"), L"a b c d e f g h i j\u4e66");
    EXPECT_EQ(LoadResourceText(987654321u), "");
}

TEST(TextHelpers, DateAndTimeTexts) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const long long stamp = std::stoll(WideToUtf8(GetUnixTimeText()));
    EXPECT_LE(std::llabs(stamp - static_cast<std::int32_t>(now)), 5);
    EXPECT_TRUE(std::regex_match(WideToUtf8(GetTodayText()), std::regex("\\d{4}-\\d{2}-\\d{2}")));
    EXPECT_TRUE(std::regex_match(WideToUtf8(GetNowText()),
                                 std::regex("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}")));
    EXPECT_EQ(GetNowText().substr(0, 10), GetTodayText());
}

using TextFiles = tomel_test::TempFiles;

TEST_F(TextFiles, ThreeEncodingsGiveTheSameText) {
    const std::wstring expected = L"\u7b2c\u4e00\u7ae0 Title\r\n\u6b63\u6587";
    const std::string utf8 =
        "\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0 Title\r\n\xe6\xad\xa3\xe6\x96\x87";
    std::string utf16 = "\xff\xfe";
    for (wchar_t c : expected) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    EXPECT_EQ(ReadTextFile(Write("u8.txt", "\xef\xbb\xbf" + utf8)), expected);
    EXPECT_EQ(ReadTextFile(Write("u16.txt", utf16)), expected);
    EXPECT_EQ(ReadTextFile(Write("ansi.txt", WideToAnsi(expected))), expected);
}

TEST_F(TextFiles, EdgesOfEachEncoding) {
    // UTF-16 beyond the BMP, a NUL unit ending the text, an odd last byte.
    EXPECT_EQ(ReadTextFile(Write("pair.txt", std::string("\xff\xfe\x3d\xd8\x00\xde"
                                                         "a\0\0\0b\0",
                                                         12))),
              L"\U0001F600a");
    EXPECT_EQ(ReadTextFile(Write("odd.txt", std::string("\xff\xfe"
                                                        "a\0b",
                                                        5))),
              L"a");
    EXPECT_EQ(ReadTextFile(Write("nul.txt", std::string("ab\0cd", 5))), L"ab");
    EXPECT_EQ(ReadTextFile(Write("bom.txt", "\xef\xbb\xbf")), L"");
    EXPECT_EQ(ReadTextFile(Write("badu8.txt",
                                 "\xef\xbb\xbf"
                                 "ab\xff"
                                 "cd")),
              L"ab");
    // EF BB without BF is GBK text, not a byte-order mark.
    EXPECT_EQ(ReadTextFile(Write("gbk.txt", "\xef\xbb\xb0\xa1")), AnsiToWide("\xef\xbb\xb0\xa1"));
    EXPECT_EQ(ReadTextFile(Write("empty.txt", "")), L"");
    EXPECT_EQ(ReadTextFile(Utf8StringToWide((dir_ / "missing.txt").string())), L"");
    EXPECT_EQ(ReadTextFile(L""), L"");
}

TEST_F(TextFiles, CachedPageCompleteness) {
    const std::string header = "<!--\r\nSiteID=1\r\nStoryID=2\r\nSiteName=site-->";
    struct Case {
        const char* name;
        std::string content;
        bool complete;
    };
    const Case cases[] = {
        {"with text", header + "\r\n<p>\xd5\xfd\xce\xc4</p>\r\n", true},
        {"blank body", header + " \r\n\t\r\n", false},
        {"no SiteName field", "<!--\r\nSiteID=1-->\r\ntext", false},
        {"header never closed", "<!--\r\nSiteName=site\r\ntext", false},
        {"arrow before the field does not count", "<!-- x -->\r\nSiteName=x-->", false},
        {"empty file", "", false},
        // The test reads only the first bytes where it can: it agrees with
        // the whole decoded page in every case.
        {"text after a NUL byte only", header + std::string(" \0text", 6), false},
        {"NUL inside the header", std::string("<!--\0SiteName=x-->text", 23), false},
        {"double-byte text right after the header", header + "\xd5\xfd", true},
        {"a double-byte character hides no arrow", "<!--SiteName=x\xd5-->", false},
        {"UTF-8 page", "\xef\xbb\xbf" + header + "\xe6\xad\xa3", true},
        {"UTF-16 page",
         std::string("\xff\xfe<\0!\0-\0-\0S\0i\0t\0e\0N\0a\0m\0e\0=\0-\0-\0>\0x\0", 36), true},
        {"blank UTF-16 page",
         std::string("\xff\xfe<\0!\0-\0-\0S\0i\0t\0e\0N\0a\0m\0e\0=\0-\0-\0>\0 \0", 36), false},
        {"text after 40,000 blanks", header + std::string(40000, ' ') + "x", true},
        {"header field after 20,000 bytes of text",
         std::string(20000, 'a') + "<!--SiteName=x-->" + std::string(3000, '\n') + "\xd5\xfd",
         true},
        {"header cut short at the end of the bytes read", std::string(16383, ' ') + "\xd5", false},
        {"a lead byte without its trail byte", "<!--SiteName=x--> \x81 ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCachedPageComplete(Write("page.html", c.content)), c.complete) << c.name;
    }
    EXPECT_FALSE(IsCachedPageComplete(Utf8StringToWide((dir_ / "none.html").string())));
}

}  // namespace
}  // namespace Korvane
