#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <thread>

#include "base/Strings.h"
#include "base/StringsOracle.h"

namespace Korvane {
namespace {

using testing::BytesOfHex;
using testing::HexOf;
using testing::RunPython;

// Texts that cover ASCII, GBK Chinese, characters GBK lacks (Hangul, emoji,
// a character outside the BMP), Latin letters GBK holds and one it lacks.
const std::vector<std::wstring> kSamples = {
    L"",
    L"plain ASCII 123 ~!@#",
    L"\u7b2c\u4e00\u7ae0 \u5929\u4e0b",  // 第一章 天下
    L"\uac00\ud55c A",                   // Hangul
    L"smile \U0001F600 end",             // outside the BMP
    L"\u00e9\u00fc\u00df\u00b7",         // é ü ß ·
    L"\u3000\u3000\u201c\u201d\u2026",   // ideographic space, quotes, ellipsis
    L"\u9fa5\u4e02\ue000",               // end of CJK block, GBK extension, private use
};

TEST(StringsConversion, WideToAnsiMatchesPythonGb18030AndKeepsEveryCharacter) {
    std::vector<std::string> utf8;
    for (const auto& s : kSamples) utf8.push_back(WideToUtf8(s));
    bool ok = false;
    const auto lines = RunPython(std::string(testing::kPythonPrologue) +
                                     "for i in range(1, len(sys.argv)):\n"
                                     "    print(A(i).decode('utf-8').encode('gb18030').hex())\n",
                                 utf8, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), kSamples.size());
    for (std::size_t i = 0; i < kSamples.size(); ++i) {
        EXPECT_EQ(HexOf(WideToAnsi(kSamples[i])), lines[i]) << i;
        EXPECT_EQ(AnsiToWide(WideToAnsi(kSamples[i])), kSamples[i]) << i;
    }
    // Windows code page 936 writes the euro sign as 0x80, GB18030 as A2 E3:
    // both read as the euro sign.
    EXPECT_EQ(WideToAnsi(L"\u20ac"), "\xa2\xe3");
    EXPECT_EQ(AnsiToWide("\x80"), L"\u20ac");
    EXPECT_EQ(AnsiToWide("\xa2\xe3"), L"\u20ac");
}

TEST(StringsConversion, AnsiToWideMatchesPythonCp936) {
    // Valid GBK, ASCII, and GBK text ending in a lone lead byte.
    const std::vector<std::string> inputs = {"", "abc", BytesOfHex("b5dad2bbd5c2"),
                                             BytesOfHex("41b5da42"), BytesOfHex("d6d0cec4")};
    bool ok = false;
    const auto lines = RunPython(std::string(testing::kPythonPrologue) +
                                     "for i in range(1, len(sys.argv)):\n"
                                     "    print(A(i).decode('cp936').encode('utf-8').hex())\n",
                                 inputs, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(HexOf(WideToUtf8(AnsiToWide(inputs[i]))), lines[i]) << i;
    }
}

TEST(StringsConversion, BadAnsiBytesAreReplacedNotTruncated) {
    // A lead byte followed by a byte that cannot trail it, and a cut character.
    const std::wstring w = AnsiToWide(BytesOfHex("41ff42b5"));
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w.front(), L'A');
    EXPECT_NE(w.find(L'B'), std::wstring::npos);
    EXPECT_EQ(w.back(), L'\uFFFD');
}

TEST(StringsConversion, AbsentInputsAndNulHandling) {
    EXPECT_EQ(AnsiToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), L"ab");
    bool ok = true;
    EXPECT_EQ(MultiByteToWide(nullptr, kCodePageUtf8, &ok), L"");
    EXPECT_FALSE(ok);
    EXPECT_EQ(MultiByteToWide("\xe4\xb8\xad", kCodePageUtf8, &ok), L"\u4e2d");
    EXPECT_TRUE(ok);
    EXPECT_EQ(MultiByteToWide("abc", 12345, &ok), L"");
    EXPECT_FALSE(ok);
}

TEST(StringsConversion, WideToMultiByteReplacementRules) {
    constexpr unsigned kGbk = 936;
    const std::wstring text = L"a\uac00\U0001F600b";
    EXPECT_EQ(WideToMultiByte(kGbk, text), "a__b");
    EXPECT_EQ(WideToMultiByte(kCodePageUtf8, text),
              "a\xea\xb0\x80\xf0\x9f\x98\x80"
              "b");
    EXPECT_EQ(HexOf(WideToMultiByte(kCodePageAnsi, text)), "618237cf359439fc3662");

    bool used = false, ok = false;
    EXPECT_EQ(ConvertWideToMultiByte(text, kGbk, '#', &used, &ok), "a##b");
    EXPECT_TRUE(used);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ConvertWideToMultiByte(text, kGbk, 0, &used, &ok), "a??b");
    EXPECT_EQ(ConvertWideToMultiByte(text, kCodePageAnsi, '#', &used, &ok),
              WideToMultiByte(kCodePageAnsi, text));
    EXPECT_FALSE(used);
    EXPECT_EQ(WideToMultiByteRaw(L"\u4e2d", kCodePageAnsi, 0, &used, &ok), "\xd6\xd0");
    EXPECT_FALSE(used);
    EXPECT_EQ(ConvertWideToMultiByte(text, 4242, '_', &used, &ok), "");
    EXPECT_FALSE(ok);
}

TEST(StringsConversion, Utf8RoundTripOutsideTheBmp) {
    const std::wstring text = L"\u4e2d\U0001F600\U00010348x";
    EXPECT_EQ(WideToUtf8(text), "\xe4\xb8\xad\xf0\x9f\x98\x80\xf0\x90\x8d\x88x");
    EXPECT_EQ(Utf8StringToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(text.data(), 1), "\xe4\xb8\xad");
    // Bad bytes inside a UTF-8 body are replaced, the rest is kept.
    EXPECT_EQ(Utf8StringToWide("a\xff"
                               "b"),
              L"a\uFFFDb");
}

TEST(StringsConversion, DecodeByCharset) {
    const std::string utf8 = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
    const std::string gbk = "\xd6\xd0\xce\xc4";
    EXPECT_EQ(DecodeByCharset(L"UTF-8", utf8), L"\u4e2d\u6587");
    // An ill-formed byte is replaced and decoding goes on.
    EXPECT_EQ(DecodeByCharset(L"utf-8", utf8 + "\x80zz"), L"\u4e2d\u6587\ufffdzz");
    for (const wchar_t* name : {L"gbk", L"gb2312", L"", L"utf8"}) {
        EXPECT_EQ(DecodeByCharset(name, gbk), L"\u4e2d\u6587") << name;
    }
    EXPECT_EQ(DecodeByCharset(L"gbk", std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(DecodeByCharset(L"utf-8", std::string("ab\0cd", 5)), std::wstring(L"ab\0cd", 5));
}

TEST(StringsConversion, EscapeUnicodeWritesUtf16Units) {
    EXPECT_EQ(EscapeUnicode(L""), "");
    EXPECT_EQ(EscapeUnicode(L"A\u4e2d\U0001F600"), "\\u0041\\u4e2d\\ud83d\\ude00");
    // For a script literal the plain characters stay and quotes cannot end it.
    EXPECT_EQ(EscapeUnicodeExceptPlain(L"aZ9 _.-'\"\\\u4e2d\U0001F600"),
              L"aZ9 _.-\\u0027\\u0022\\u005c\\u4e2d\\ud83d\\ude00");
}

TEST(StringsConversion, JsonUtf8ToAnsi) {
    EXPECT_EQ(JsonUtf8ToAnsi("{ \"name\" : \"\xe4\xb8\xad\" ,\n \"list\": [1, 2.5, true, null] }"),
              "{\"list\":[1,2.5,true,null],\"name\":\"\xd6\xd0\"}");
    // An escaped character outside GBK comes out in its four bytes.
    EXPECT_EQ(JsonUtf8ToAnsi("[\"\\uac00x\"]"), "[\"\x82\x37\xcf\x35x\"]");
    EXPECT_EQ(JsonUtf8ToAnsi("{\"a\": "), "");
    EXPECT_EQ(JsonUtf8ToAnsi(""), "");
}

TEST(StringsNumbers, DecimalTexts) {
    EXPECT_EQ(IntToWString(0), L"0");
    EXPECT_EQ(IntToWString(-42), L"-42");
    EXPECT_EQ(IntToWString(INT32_MIN), L"-2147483648");
    EXPECT_EQ(UIntToWString(UINT32_MAX), L"4294967295");
    EXPECT_EQ(Int64ToWString(INT64_MIN), L"-9223372036854775808");
    EXPECT_EQ(Int64ToWString(INT64_MAX), L"9223372036854775807");
    EXPECT_EQ(UInt64ToWString(UINT64_MAX), L"18446744073709551615");
    wchar_t buffer[21];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    UInt64ToDecimalChars(buffer, UINT64_MAX);
    EXPECT_EQ(std::wstring(buffer), L"18446744073709551615");
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(StringsCompare, CompareNoCase) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    };
    const Case cases[] = {
        {L"", L"", 0},
        {L"Search", L"sEARCH", 0},
        {L"abc", L"abcd", -1},
        {L"abcd", L"abc", 1},
        {L"abd", L"ABC", 1},
        {L"\u00c4RGER", L"\u00e4rger", 0},  // Latin-1 letters fold
        {L"\u0416", L"\u0436", 0},          // Cyrillic
        {L"\u4e2d", L"\u4e2d", 0},
        {L"a", L"B", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << L" / " << c.b;
    }
    EXPECT_EQ(CompareNoCase(L"Ab", L"aC"), L'b' - L'c');
    // Both stop at a shared NUL.
    EXPECT_EQ(CompareNoCase(std::wstring(L"ab\0x", 4), std::wstring(L"AB\0y", 4)), 0);
    EXPECT_NE(CompareWString(L"Ab", L"ab"), 0);
    EXPECT_EQ(CompareWString(L"ab", L"ab"), 0);
    EXPECT_LT(CompareWString(L"ab", L"abc"), 0);
}

TEST(StringsCompare, CompareNoCaseN) {
    EXPECT_EQ(CompareNoCaseN(L"HomePage", L"homepageX", 8), 0);
    EXPECT_NE(CompareNoCaseN(L"HomePage", L"homepageX", 9), 0);
    EXPECT_EQ(CompareNoCaseN(L"ab", L"AB", 100), 0);  // both end before n
    EXPECT_LT(CompareNoCaseN(L"ab", L"ABc", 100), 0);
    EXPECT_EQ(CompareNoCaseN(L"x", L"y", 0), 0);
    EXPECT_EQ(CompareNoCaseN(nullptr, L"", 5), 0);
}

TEST(StringsSearch, FindNoCase) {
    struct Case {
        const wchar_t* text;
        const wchar_t* part;
        std::size_t start;
        std::size_t expected;
    };
    const Case cases[] = {
        {L"Hello World", L"WORLD", 0, 6},
        {L"aXbXc", L"x", 2, 3},
        {L"aXbXc", L"x", 4, kNotFound},
        {L"abc", L"", 1, 1},
        {L"abc", L"", 3, 3},
        {L"abc", L"a", 9, kNotFound},
        {L"\u00c4\u00e4", L"\u00e4\u00c4", 0, 0},
        {L"abc", L"abcd", 0, kNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindNoCase(c.text, c.part, c.start), c.expected) << c.text << L" " << c.part;
    }
}

TEST(StringsSearch, ReplaceAll) {
    std::wstring s = L"aaa";
    ReplaceAll(s, L"a", L"aa");
    EXPECT_EQ(s, L"aaaaaa");
    s = L"a\r\nb\r\n";
    ReplaceAll(s, L"\r\n", L"");
    EXPECT_EQ(s, L"ab");
    s = L"abc";
    ReplaceAll(s, L"", L"x");
    EXPECT_EQ(s, L"abc");
    s = L"Tab tab TAB";
    ReplaceAll(s, L"tab", L"-");
    EXPECT_EQ(s, L"Tab - TAB");
}

TEST(StringsSearch, ReplaceAllNoCase) {
    std::wstring s = L"Tab tab TAB";
    ReplaceAllNoCase(s, L"tab", L"-");
    EXPECT_EQ(s, L"- - -");
    // Inserted text that matches again is not searched again.
    s = L"xAx";
    ReplaceAllNoCase(s, L"a", L"Aa");
    EXPECT_EQ(s, L"xAax");
    s = L"&NBSP;a&nbsp;";
    ReplaceAllNoCase(s, L"&nbsp;", L" ");
    EXPECT_EQ(s, L" a ");
}

TEST(StringsEdit, MakeLowerAndTrim) {
    std::wstring s = L"ABC\u00c4\u4e2d";
    MakeLower(s);
    EXPECT_EQ(s, L"abc\u00e4\u4e2d");

    struct Case {
        const wchar_t* text;
        const wchar_t* set;
        const wchar_t* left;
        const wchar_t* right;
    };
    const Case cases[] = {
        {L" \t a b \r\n", kTrimBlanks, L"a b \r\n", L" \t a b"},
        {L"\r\n\t ", kTrimBlanks, L"", L""},
        {L"", kTrimBlanks, L"", L""},
        {L"/data/x//\\", kTrimSlashes, L"data/x//\\", L"/data/x"},
        {L" keep ", L"", L" keep ", L" keep "},
    };
    for (const auto& c : cases) {
        std::wstring l = c.text, r = c.text;
        TrimLeft(l, c.set);
        TrimRight(r, c.set);
        EXPECT_EQ(l, c.left) << c.text;
        EXPECT_EQ(r, c.right) << c.text;
    }
    s = L" x ";
    TrimLeft(s, nullptr);
    TrimRight(s, nullptr);
    EXPECT_EQ(s, L" x ");
}

TEST(StringsEdit, Substrings) {
    const std::wstring s = L"abcdef";
    EXPECT_EQ(GetMid(s, 2, 100), L"cdef");
    EXPECT_EQ(GetMid(s, 2, -1), L"cdef");
    EXPECT_EQ(GetMid(s, 2), L"cdef");
    EXPECT_EQ(GetMid(s, 2, 2), L"cd");
    EXPECT_EQ(GetMid(s, 2, 0), L"");
    EXPECT_EQ(GetMid(s, 6, 1), L"");
    EXPECT_EQ(GetMid(s, -1, 2), L"");
    EXPECT_EQ(GetMid(s, static_cast<std::ptrdiff_t>(std::wstring::npos), 2), L"");
    EXPECT_EQ(GetLeft(s, 3), L"abc");
    EXPECT_EQ(GetLeft(s, 10), L"abcdef");
    EXPECT_EQ(GetLeft(s, -1), L"");
    EXPECT_EQ(GetRight(L"abc", 10), L"abc");
    EXPECT_EQ(GetRight(s, 2), L"ef");
    EXPECT_EQ(GetRight(s, 0), L"");
    EXPECT_EQ(GetRight(s, -2), L"");
    EXPECT_EQ(GetLeft(L"", 2), L"");
}

TEST(StringsGuid, VersionFourAsPythonReadsIt) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        const std::wstring id = NewGuidString();
        ASSERT_EQ(id.size(), 36u);
        for (wchar_t c : id) {
            EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || c == L'-') << id;
        }
        ids.push_back(WideToUtf8(id));
    }
    bool ok = false;
    const auto lines =
        RunPython(std::string(testing::kPythonPrologue) +
                      "import uuid\n"
                      "for i in range(1, len(sys.argv)):\n"
                      "    s = A(i).decode()\n"
                      "    u = uuid.UUID(s)\n"
                      "    print(u.version == 4 and u.variant == uuid.RFC_4122 and str(u) == s)\n",
                  ids, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), ids.size());
    for (const auto& l : lines) EXPECT_EQ(l, "True");
}

TEST(StringsGuid, UniqueAcrossThreads) {
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::vector<std::wstring>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(NewGuidString());
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::wstring> all;
    for (const auto& v : made) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace Korvane
