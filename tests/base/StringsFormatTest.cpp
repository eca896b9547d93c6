#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "TempFiles.h"
#include "base/Strings.h"

namespace Korvane {
namespace {

std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// Integer and floating conversions agree with the C library's printf for
// every combination of flags, width and precision.
TEST(StringsFormat, NumbersAgreeWithCPrintf) {
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "#0", "+ "};
    const char* widths[] = {"", "1", "9"};
    const char* precisions[] = {"", ".0", ".3"};
    const int ints[] = {0, 1, -1, 42, -987, INT_MIN, INT_MAX};
    const double doubles[] = {0.0, 1.5, -2.25, 1e10, 123.456, -1e-5};
    int checked = 0;
    for (const char* f : flags) {
        for (const char* w : widths) {
            for (const char* p : precisions) {
                for (char conv : std::string("diuoxX")) {
                    const std::string fmt = std::string("%") + f + w + p + conv;
                    for (int v : ints) {
                        char expected[128];
                        std::snprintf(expected, sizeof expected, fmt.c_str(), v);
                        EXPECT_EQ(FormatString(Widen(fmt).c_str(), v), Widen(expected))
                            << fmt << " " << v;
                        const std::string fmt64 = std::string("%") + f + w + p + "ll" + conv;
                        const long long big = static_cast<long long>(v) * 3000000011LL;
                        std::snprintf(expected, sizeof expected, fmt64.c_str(), big);
                        EXPECT_EQ(FormatString(Widen(fmt64).c_str(), big), Widen(expected))
                            << fmt64 << " " << big;
                        ++checked;
                    }
                }
                for (char conv : std::string("feEgG")) {
                    const std::string fmt = std::string("%") + f + w + p + conv;
                    for (double v : doubles) {
                        char expected[128];
                        std::snprintf(expected, sizeof expected, fmt.c_str(), v);
                        EXPECT_EQ(FormatString(Widen(fmt).c_str(), v), Widen(expected))
                            << fmt << " " << v;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(StringsFormat, WindowsStringAndCharacterRules) {
    const std::string gbk = "\xd6\xd0\xce\xc4";  // 中文 in code page 936
    struct Case {
        std::wstring got;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {FormatString(L"[%s]", L"wide \u4e2d"), L"[wide \u4e2d]"},
        {FormatString(L"[%ls|%ws]", std::wstring(L"a"), std::wstring_view(L"b")), L"[a|b]"},
        {FormatString(L"[%S|%hs]", gbk, "x"), L"[\u4e2d\u6587|x]"},
        {FormatString(L"[%c%C%lc%hc]", L'\u4e2d', 'A', L'b', 'c'), L"[\u4e2dAbc]"},
        {FormatString(L"[%5s|%-5s|%.2s|%5.1s]", L"ab", L"ab", L"abc", L"xyz"),
         L"[   ab|ab   |ab|    x]"},
        {FormatString(L"[%s|%S]", static_cast<const wchar_t*>(nullptr),
                      static_cast<const char*>(nullptr)),
         L"[(null)|(null)]"},
        {FormatString(L"%s", nullptr), L"(null)"},
        {FormatString(L"100%%"), L"100%"},
        {FormatString(L"%*d|%-*d|%.*d", 4, 7, -4, 7, 3, 7), L"   7|7   |007"},
        {FormatString(L"%d", 5000000000LL), L"705032704"},  // a Windows int takes the low 32 bits
        {FormatString(L"%I64d|%lld", 5000000000LL, -5000000000LL), L"5000000000|-5000000000"},
        {FormatString(L"%u|%ld|%hd|%hhu", -1, 4294967295u, 65537, 257), L"4294967295|-1|1|1"},
        {FormatString(L"%Iu|%zu|%d", std::size_t{123}, std::size_t{4}, true), L"123|4|1"},
        {FormatString(L"%d.%d.%d.%d", 2, 59, 0, 199), L"2.59.0.199"},
        {FormatString(L"%p", reinterpret_cast<const void*>(0xABCDEF)), L"0000000000ABCDEF"},
        {FormatString(L"%04x|%#X|%#o", 0xab, 255, 8), L"00ab|0XFF|010"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    enum class Color { Red = 3 };
    EXPECT_EQ(FormatString(L"%d", Color::Red), L"3");
}

TEST(StringsFormat, InvalidFormatsClearTheTarget) {
    struct Case {
        const char* name;
        std::wstring got;
    };
    auto run = [](auto... args) {
        std::wstring target = L"old";
        FormatString(target, args...);
        return target;
    };
    const Case cases[] = {
        {"narrow argument for %s", run(L"%s", std::string("x"))},
        {"wide argument for %S", run(L"%S", L"x")},
        {"missing argument", run(L"%d %d", 1)},
        {"string for %d", run(L"%d", L"1")},
        {"integer for %f", run(L"%f", 1)},
        {"%n", run(L"ab%n", 0)},
        {"unknown conversion", run(L"%k", 1)},
        {"format ends inside a conversion", run(L"50%", 1)},
        {"width argument not an integer", run(L"%*d", 1.0, 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, L"") << c.name;
}

TEST(StringsFormat, TargetRules) {
    std::wstring target = L"keep";
    FormatString(target, L"");
    EXPECT_EQ(target, L"keep");
    FormatString(target, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(target, L"keep");
    FormatString(target, std::wstring(L"%d-%s"), 1, L"x");
    EXPECT_EQ(target, L"1-x");
    // Extra arguments are ignored, as printf does.
    FormatString(target, L"%d", 1, 2, 3);
    EXPECT_EQ(target, L"1");
}

TEST(StringsFormat, LongTextsAndTheSizeBound) {
    const std::wstring longText(5000, L'\u4e2d');
    std::wstring target;
    FormatString(target, L"<%s>", longText);
    EXPECT_EQ(target, L"<" + longText + L">");
    const std::wstring exactly1024(1024, L'x');
    FormatString(target, exactly1024.c_str());
    EXPECT_EQ(target, exactly1024);

    // A text longer than the bound is never half-built: the target is empty.
    target = L"old";
    FormatString(target, L"%*d", static_cast<int>(kMaxFormattedLength) + 1, 1);
    EXPECT_EQ(target, L"");
    target = L"old";
    FormatString(target, L"%*d", static_cast<int>(kMaxFormattedLength), 1);
    EXPECT_EQ(target.size(), kMaxFormattedLength);
    target = L"old";
    FormatString(target, L"%.2000000000d", 1);
    EXPECT_EQ(target, L"");
}

// Widths and precisions far beyond the usual, checked against the C library
// where the text is within bounds.
TEST(StringsFormat, LargeFloatingWidthsAndPrecisions) {
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* format;
        int width;
        int precision;
        double value;
    };
    const Case cases[] = {
        {"%0*.*f", 5000, 1, -1.5},  {"%-*.*e", 5000, 3, 12345.678}, {"%*.*f", 5000, 2, kInf},
        {"%0*.*f", 5000, 2, -kInf}, {"%+0*.*g", 6000, 4, 2.5},      {"%*.*g", 10, 1000, 0.1},
        {"%#*.*g", 10, 900, 0.1},   {"%*.*f", 1, 3000, 1.0 / 3},
    };
    for (const auto& c : cases) {
        std::vector<char> expected(20000);
        std::snprintf(expected.data(), expected.size(), c.format, c.width, c.precision, c.value);
        const std::wstring format(c.format, c.format + std::strlen(c.format));
        EXPECT_EQ(FormatString(format.c_str(), c.width, c.precision, c.value),
                  Widen(expected.data()))
            << c.format;
    }
    const int tooLong = static_cast<int>(kMaxFormattedLength) + 1;
    EXPECT_EQ(FormatString(L"%*f", tooLong, 1.5), L"");
    EXPECT_EQ(FormatString(L"%.*f", tooLong, 1.5), L"");
    EXPECT_EQ(FormatString(L"%.*e", 2000000000, 1.5), L"");

    wchar_t buffer[8];
    const FormatArg args[] = {FormatArg(1.0)};
    EXPECT_EQ(FormatIntoBuffer(8, buffer, L"%.3000f", args), 1);
    EXPECT_EQ(std::wstring(buffer), L"1.00000");
}

TEST(StringsFormat, FormatIntoBuffer) {
    wchar_t buffer[8];
    const FormatArg args[] = {FormatArg(L"abcdef")};
    EXPECT_EQ(FormatIntoBuffer(8, buffer, L"%s!", args), 0);
    EXPECT_EQ(std::wstring(buffer), L"abcdef!");
    EXPECT_EQ(FormatIntoBuffer(7, buffer, L"%s!", args), 1);
    EXPECT_EQ(std::wstring(buffer), L"abcdef");
    EXPECT_EQ(FormatIntoBuffer(1, buffer, L"%s", args), 1);
    EXPECT_EQ(std::wstring(buffer), L"");
    EXPECT_EQ(FormatIntoBuffer(8, buffer, L"%d", args), -1);
    EXPECT_EQ(std::wstring(buffer), L"");
    EXPECT_EQ(FormatIntoBuffer(0, buffer, L"x", {}), -1);
    // A huge width is cut at the buffer, not built first.
    const FormatArg wide[] = {FormatArg(2000000000), FormatArg(5)};
    EXPECT_EQ(FormatIntoBuffer(8, buffer, L"%*d", wide), 1);
    EXPECT_EQ(std::wstring(buffer), L"       ");
}

// Numbers print with '.' even when LC_NUMERIC uses a comma: a German locale
// is compiled into the test's folder, so the test needs no installed locale.
class CommaLocaleFormat : public tomel_test::TempFiles {};

TEST_F(CommaLocaleFormat, NumbersKeepTheDot) {
    const std::string folder = dir_.string();
    const std::string build =
        "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' 2>/dev/null";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
    ::setenv("LOCPATH", folder.c_str(), 1);
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(switched);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::wstring fixed = FormatString(L"%.2f|%-9.1f|", 1234.5, -0.25);
    const std::wstring exponent = FormatString(L"%e|%+G", 1.5, 2.5e-7);
    const std::wstring general = FormatString(L"%#g|%010.3f", 2.0, 3.14159);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(fixed, L"1234.50|-0.2     |");
    EXPECT_EQ(exponent, L"1.500000e+00|+2.5E-07");
    EXPECT_EQ(general, L"2.00000|000003.142");
}

}  // namespace
}  // namespace Korvane
