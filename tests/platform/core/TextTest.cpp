#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Text.h"

using namespace Korvane::platform;

namespace {

std::string Hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// Runs python3's codecs as the outside oracle.
std::string PythonHex(const std::string& expr) {
    std::string cmd = "python3 -c \"import sys; sys.stdout.write(" + expr + ")\"";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

}  // namespace

TEST(TextUtf, RoundTripsEveryPlane) {
    const std::wstring text = L"a\u00e9\u4e2d\U0001F600z";
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ(Hex(utf8), "61c3a9e4b8adf09f98807a");
    EXPECT_EQ(Utf8ToWide(utf8), text);
    const std::u16string u16 = WideToUtf16(text);
    ASSERT_EQ(u16.size(), 6u);
    EXPECT_EQ(u16[3], 0xD83D);
    EXPECT_EQ(u16[4], 0xDE00);
    EXPECT_EQ(Utf16ToWide(u16), text);
    EXPECT_EQ(Utf16Length(text), 6u);
}

TEST(TextUtf, IllFormedInputBecomesReplacement) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"\x80"
         "A",
         L"\uFFFDA"},
        {"A\xE4\xBD", L"A\uFFFD"},                          // cut-off sequence at the end
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE4\xBD"
         "A",
         L"\uFFFDA"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << Hex(c.bytes);
    EXPECT_EQ(Utf16ToWide(u"\xD800x"), L"\uFFFDx");
}

TEST(TextCodePage, Gbk936MatchesPythonWithUnderscoreForUnmappable) {
    const std::wstring text = L"\u7b2c\u4e00\u7ae0 \u3000\u6e2c\u8a66\U0001F600\u00e9 ok";
    const std::string ours = WideToCodePage(936, text);
    const std::string oracle = PythonHex(
        "'\\u7b2c\\u4e00\\u7ae0 \\u3000\\u6e2c\\u8a66\\U0001F600\\u00e9 ok'"
        ".encode('cp936', errors='replace').replace(b'?', b'_').hex()");
    ASSERT_FALSE(oracle.empty()) << "python3 not available";
    EXPECT_EQ(Hex(ours), oracle);
    bool used = false;
    WideToCodePage(936, L"\U0001F600", '_', &used);
    EXPECT_TRUE(used);
}

TEST(TextCodePage, AnsiHoldsEveryCharacterAndGbkTextWithItsBytes) {
    // GBK text, Hangul, an emoji and a CJK letter outside the BMP, Latin
    // letters of both kinds, private use and the euro sign.
    const std::wstring text =
        L"\u7b2c\u4e8c\u7ae0 \ud55c\uae00\uc758 \ubc24\U0001F600\U00020BB7\u00e9\u00df\ue000\u20ac "
        L"ok";
    bool used = true;
    const std::string ours = WideToCodePage(kAnsiCodePage, text, '_', &used);
    EXPECT_FALSE(used);
    EXPECT_EQ(CodePageToWide(kAnsiCodePage, ours), text);
    const std::string oracle = PythonHex(
        "'\\u7b2c\\u4e8c\\u7ae0 \\ud55c\\uae00\\uc758 \\ubc24\\U0001F600\\U00020BB7\\u00e9"
        "\\u00df\\ue000\\u20ac ok'.encode('gb18030').hex()");
    ASSERT_FALSE(oracle.empty()) << "python3 not available";
    EXPECT_EQ(Hex(ours), oracle);
    // Every character of code page 936 has its bytes there.
    EXPECT_EQ(Hex(ours.substr(0, 7)), Hex(WideToCodePage(936, text.substr(0, 4))));
    // Four-byte characters: ASCII digits in their second and fourth bytes.
    EXPECT_EQ(Hex(WideToCodePage(kAnsiCodePage, L"\ud55c")), "83368433");
    // Code page 936 writes the euro sign as the byte 0x80: stored text reads as before.
    EXPECT_EQ(CodePageToWide(kAnsiCodePage, "\x80\xa2\xe3"), L"\u20ac\u20ac");
    // Only what is no character at all is replaced.
    WideToCodePage(kAnsiCodePage, std::wstring(1, static_cast<wchar_t>(0xD800)), '_', &used);
    EXPECT_TRUE(used);
}

TEST(TextCodePage, DecodingReplacesBadBytesAndKeepsTheRest) {
    const std::string gbk = "\xb5\xda\xd2\xbb\xd5\xc2";  // 第一章
    EXPECT_EQ(CodePageToWide(kAnsiCodePage, gbk), L"\u7b2c\u4e00\u7ae0");
    EXPECT_EQ(CodePageToWide(kAnsiCodePage,
                             "a\xff"
                             "b\xb5"),
              L"a\uFFFDb\uFFFD");
    // A four-byte character cut short.
    EXPECT_EQ(CodePageToWide(kAnsiCodePage, "\x83\x36\x84"), L"\uFFFD6\uFFFD");
    EXPECT_EQ(CodePageToWide(kAnsiCodePage,
                             "a\x80"
                             "b"),
              L"a\u20acb");
    EXPECT_EQ(CodePageToWide(kUtf8CodePage, "\xe4\xb8\xad"), L"\u4e2d");
    bool ok = true;
    EXPECT_TRUE(CodePageToWide(12345, "x", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(IsCodePageAvailable(12345));
    EXPECT_TRUE(IsCodePageAvailable(936));
}

TEST(TextCodePage, LongTextIsNeverTruncated) {
    std::wstring text;
    for (int i = 0; i < 100000; ++i) text += (i % 7 == 0) ? L'\U0001F600' : L'\u4e2d';
    const std::size_t emojis = 100000u / 7 + 1;
    const std::string gbk = WideToCodePage(936, text);
    EXPECT_EQ(gbk.size(), emojis + (100000u - emojis) * 2);
    EXPECT_EQ(CodePageToWide(936, gbk).size(), text.size());
    const std::string ansi = WideToGbk(text);
    EXPECT_EQ(ansi.size(), emojis * 4 + (100000u - emojis) * 2);
    EXPECT_EQ(GbkToWide(ansi), text);
}

TEST(TextCodePage, AnsiCharactersAreWalkedWhole) {
    struct Case {
        std::string bytes;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xb5\xda", 2},          // 第
        {"\x81\x40", 2},          // a trail byte that is an ASCII letter's
        {"\x83\x36\x84\x33", 4},  // 한
        {"\x95\x34\xb2\x35", 4},  // U+20BB7, outside the BMP
        {"\x83\x36\x84", 1},      // cut short
        {"\x83\x36"
         "a",
         1},              // no lead byte third
        {"\x81\x7f", 1},  // no trail byte
        {"\x81", 1},
        {"\x80\x40", 1},
        {"\xff\x40", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(AnsiCharLength(c.bytes, 0), c.length) << Hex(c.bytes);
    // Walking by lengths keeps to character starts: the digits inside 한
    // are never taken for characters of their own.
    const std::string text = WideToCodePage(kAnsiCodePage, L"3\ud55c\u7b2c3");
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += AnsiCharLength(text, i)) starts.push_back(i);
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 5, 7}));
}

TEST(TextFold, SimpleLowerCasing) {
    struct Case {
        wchar_t in, out;
    } cases[] = {{L'A', L'a'},           {L'z', L'z'},           {L'\u00c9', L'\u00e9'},
                 {L'\u00d7', L'\u00d7'}, {L'\u0391', L'\u03b1'}, {L'\u0416', L'\u0436'},
                 {L'\u0401', L'\u0451'}, {L'\uff21', L'\uff41'}, {L'\u4e2d', L'\u4e2d'},
                 {L'\u0178', L'\u00ff'}};
    for (const auto& c : cases) EXPECT_EQ(FoldCase(c.in), c.out) << static_cast<int>(c.in);
}

TEST(TextHex, DigitValuesOfBothCasesAndNothingElse) {
    // Full-width digits and letters are not digits of a number.
    struct Case {
        wchar_t in;
        int value;
    } cases[] = {{L'0', 0},  {L'9', 9},  {L'a', 10},  {L'f', 15},      {L'A', 10},
                 {L'F', 15}, {L'g', -1}, {L'G', -1},  {L'/', -1},      {L':', -1},
                 {L'@', -1}, {L'`', -1}, {L'\0', -1}, {L'\uff10', -1}, {L'\uff41', -1}};
    for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.in), c.value) << static_cast<int>(c.in);
    // A negative byte passed as a char is no digit either.
    EXPECT_EQ(HexDigitValue(static_cast<char>(0xE6)), -1);
}
