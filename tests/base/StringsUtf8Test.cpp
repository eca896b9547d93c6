#include <gtest/gtest.h>

#include "base/StringsOracle.h"
#include "base/Utf8.h"

namespace Korvane {
namespace {

TEST(Utf8Encode, EveryCodePointAsPythonWritesIt) {
    const std::wstring text = L"A\u00e9\u4e2d\uFFFF\U0001F600\U0010FFFF";
    std::string out = "stale";
    ASSERT_TRUE(EncodeUtf8(out, text));
    bool ok = false;
    const auto lines = testing::RunPython(
        "print('A\\u00e9\\u4e2d\\uffff\\U0001F600\\U0010FFFF'.encode('utf-8').hex())", {}, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(testing::HexOf(out), lines[0]);
}

TEST(Utf8Encode, SurrogatesAndBadValues) {
    std::string out;
    // A pair carried over from UTF-16 becomes one four-byte sequence.
    const wchar_t pair[] = {0xD83D, 0xDE00};
    ASSERT_TRUE(EncodeUtf8(out, pair, 2));
    EXPECT_EQ(out, "\xf0\x9f\x98\x80");
    const wchar_t lone[] = {L'a', 0xDC00, L'b', 0xD800};
    ASSERT_TRUE(EncodeUtf8(out, lone, 4));
    EXPECT_EQ(out,
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");
    const wchar_t tooBig[] = {static_cast<wchar_t>(0x110000)};
    ASSERT_TRUE(EncodeUtf8(out, tooBig, 1));
    EXPECT_EQ(out, "\xef\xbf\xbd");
}

TEST(Utf8Encode, NullTextAndLengths) {
    std::string out = "stale";
    EXPECT_FALSE(EncodeUtf8(out, nullptr, 3));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_TRUE(EncodeUtf8(out, L"abc", 0));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(EncodeUtf8(out, L"a\0b", 3));
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(Utf8Decode, Table) {
    struct Case {
        const char* name;
        std::string bytes;
        bool result;
        std::wstring appended;
    };
    const Case cases[] = {
        {"empty", "", true, L""},
        {"ascii", "Ab1", true, L"Ab1"},
        {"two three four", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", true, L"\u00e9\u4e2d\U0001F600"},
        {"cut three-byte sequence", "\xe4\xbd", true, L""},
        {"cut after text", "ab\xf0\x9f\x98", true, L"ab"},
        {"cut lead then non-continuation", "\xe4\x41", false, L""},
        {"continuation in lead position", "\x80\x41", false, L""},
        {"missing continuation", "\x41\x80", false, L"A"},
        {"bad continuation mid text", "x\xe4\x41\x41", false, L"x"},
        {"F5 lead", "a\xf5\x80\x80\x80", false, L"a"},
        {"FF byte", "\xff", false, L""},
        {"U+FFFE decodes",
         "\xef\xbf\xbe"
         "a",
         true,
         L"\uFFFE"
         L"a"},
        {"U+FFFF decodes",
         "\xef\xbf\xbf"
         "a",
         true,
         L"\uFFFF"
         L"a"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true, L"\U0010FFFF"},
        {"above U+10FFFF", "z\xf4\x90\x80\x80", false, L"z"},
        {"overlong slash", "a\xc0\xaf", false, L"a"},
        {"overlong three-byte", "\xe0\x80\xaf", false, L""},
        {"encoded surrogate", "\xed\xa0\x80", false, L""},
        {"embedded NUL", std::string("a\0b", 3), true, std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        std::wstring out = L">";
        EXPECT_EQ(DecodeUtf8(c.bytes.data(), c.bytes.size(), out), c.result) << c.name;
        EXPECT_EQ(out, L">" + c.appended) << c.name;
    }
}

TEST(Utf8Decode, NulTerminatedAndAbsent) {
    std::wstring out;
    EXPECT_FALSE(DecodeUtf8(nullptr, 0, out));
    EXPECT_FALSE(DecodeUtf8Z(nullptr, out));
    EXPECT_TRUE(DecodeUtf8Z("\xe4\xb8\xad\0\x41", out));
    EXPECT_EQ(out, L"\u4e2d");
}

TEST(Utf8Decode, AgreesWithPythonOnValidText) {
    bool ok = false;
    const auto lines = testing::RunPython(
        "import random\n"
        "r = random.Random(7)\n"
        "for _ in range(200):\n"
        "    s = ''.join(chr(r.choice([r.randrange(0x20, 0x7f), r.randrange(0xa0, 0xd800),\n"
        "                              r.randrange(0xe000, 0x10000), r.randrange(0x10000, "
        "0x110000)]))\n"
        "                for _ in range(r.randrange(0, 12)))\n"
        "    print(s.encode('utf-8').hex(), ''.join('%08x' % ord(c) for c in s))\n",
        {}, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& line : lines) {
        const auto blank = line.find(' ');
        const std::string bytes = testing::BytesOfHex(line.substr(0, blank));
        const std::string points = line.substr(blank + 1);
        std::wstring expected;
        for (std::size_t i = 0; i + 8 <= points.size(); i += 8) {
            expected.push_back(static_cast<wchar_t>(std::stoul(points.substr(i, 8), nullptr, 16)));
        }
        std::wstring out;
        ASSERT_TRUE(DecodeUtf8(bytes.data(), bytes.size(), out)) << line;
        EXPECT_EQ(out, expected) << line;
        std::string back;
        EncodeUtf8(back, out);
        EXPECT_EQ(back, bytes);
    }
}

}  // namespace
}  // namespace Korvane
