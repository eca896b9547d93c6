#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/TestTempDir.h"

namespace Korvane::platform {
namespace {

using testing::TestTempDir;

const char kFixture[] =
    "; settings\n"
    "orphan=before any section\n"
    "[General]\n"
    "  MaxTask =  7  \n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mismatch=\"abc'\n"
    "Empty=\n"
    "NoEquals\n"
    "a=b=c\n"
    ";Commented=1\n"
    "dup=first\n"
    "dup=second\n"
    "\n"
    "[ Spaced Section ]\n"
    "k = v\n"
    "[Numbers]\n"
    "neg=-12\n"
    "plus=+5\n"
    "junk=12abc\n"
    "text=abc\n"
    "big=99999999999\n"
    "small=-99999999999\n"
    "quoted=\"42\"\n"
    "empty=\n";

TEST(IniReadTest, ProfileRulesForSingleValues) {
    TestTempDir dir;
    dir.Write("set.ini", kFixture);
    const std::wstring path = dir.W("set.ini");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* fallback;
        std::size_t buffer;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"general", L"MAXTASK", L"d", kIniMaxChars, L"7"},
        {L"General", L"Quoted", L"d", kIniMaxChars, L"  spaced  "},
        {L"General", L"Single", L"d", kIniMaxChars, L"x"},
        {L"General", L"Mismatch", L"d", kIniMaxChars, L"\"abc'"},
        {L"General", L"Empty", L"d", kIniMaxChars, L""},
        {L"General", L"NoEquals", L"d", kIniMaxChars, L""},
        {L"General", L"a", L"d", kIniMaxChars, L"b=c"},
        {L"General", L"dup", L"d", kIniMaxChars, L"first"},
        {L"General", L";Commented", L"d", kIniMaxChars, L"d"},
        {L"General", L"orphan", L"d", kIniMaxChars, L"d"},
        {L"General", L"missing", L"def  ", kIniMaxChars, L"def"},
        {L"Nowhere", L"MaxTask", L"fallback", kIniMaxChars, L"fallback"},
        {L"Spaced Section", L"k", L"d", kIniMaxChars, L"v"},
        {L"General", L"Quoted", L"d", 5, L"  sp"},
        {L"General", L"missing", L"abcdef", 4, L"abc"},
        {L"General", L"MaxTask", L"d", 0, L""},
        {L"General", L"MaxTask", L"d", 1, L""},
        {L"General", L"", L"d", kIniMaxChars, L"d"},
        {L" General ", L"\tMaxTask ", L"d", kIniMaxChars, L"7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniGetString(path, c.section, c.key, c.fallback, c.buffer), c.expected)
            << "[" << std::string(c.section, c.section + wcslen(c.section)) << "] "
            << std::string(c.key, c.key + wcslen(c.key)) << " buffer " << c.buffer;
    }
    EXPECT_EQ(IniGetString(dir.W("absent.ini"), L"General", L"MaxTask", L"none"), L"none");
}

TEST(IniReadTest, EveryReadSeesTheFileAsItIsNow) {
    // Another program may rewrite the settings in place at any moment, with
    // the same size and within one tick of the file clock.
    TestTempDir dir;
    const std::wstring path = dir.W("set.ini");
    dir.Write("set.ini", "[General]\nDownloadDir=/aaaa\n");
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/aaaa");
    dir.Write("set.ini", "[General]\nDownloadDir=/bbbb\n");
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/bbbb");
    // Quiet long enough for the parsed file to be kept, then changed in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/bbbb");
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/bbbb");
    dir.Write("set.ini", "[General]\nDownloadDir=/cccc\n");
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/cccc");
    ASSERT_TRUE(IniWriteString(path, L"General", L"DownloadDir", L"/dddd"));
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L""), L"/dddd");
    std::remove(dir.N("set.ini").c_str());
    EXPECT_EQ(IniGetString(path, L"General", L"DownloadDir", L"gone"), L"gone");
}

TEST(IniReadTest, IntegersTakeTheLeadingNumber) {
    TestTempDir dir;
    dir.Write("set.ini", kFixture);
    const std::wstring path = dir.W("set.ini");
    struct Case {
        const wchar_t* key;
        int expected;
    };
    const Case cases[] = {
        {L"neg", -12},       {L"plus", 5},    {L"junk", 12}, {L"text", 0},     {L"big", INT_MAX},
        {L"small", INT_MIN}, {L"quoted", 42}, {L"empty", 0}, {L"missing", 77},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniGetInt(path, L"numbers", c.key, 77), c.expected)
            << std::string(c.key, c.key + wcslen(c.key));
    }
    EXPECT_EQ(IniGetInt(dir.W("absent.ini"), L"numbers", L"neg", -3), -3);
}

TEST(IniReadTest, SectionsKeysAndNamesAsLists) {
    TestTempDir dir;
    dir.Write("set.ini", kFixture);
    const std::wstring path = dir.W("set.ini");
    const std::vector<std::wstring> general{L"MaxTask=7",  L"Quoted=\"  spaced  \"",
                                            L"Single='x'", L"Mismatch=\"abc'",
                                            L"Empty=",     L"NoEquals",
                                            L"a=b=c",      L"dup=first",
                                            L"dup=second"};
    EXPECT_EQ(IniGetSection(path, L"GENERAL"), general);
    EXPECT_EQ(IniGetSection(path, L"Nowhere"), std::vector<std::wstring>{});
    EXPECT_EQ(IniGetSectionNames(path),
              (std::vector<std::wstring>{L"General", L"Spaced Section", L"Numbers"}));
    EXPECT_EQ(IniGetKeyNames(path, L"spaced section"), std::vector<std::wstring>{L"k"});

    // "MaxTask=7\0" takes 10 units and the final terminator 1; of a buffer of
    // 16 that leaves 5 units for the cut entry with its own terminator.
    EXPECT_EQ(IniGetSection(path, L"General", 16),
              (std::vector<std::wstring>{L"MaxTask=7", L"Quot"}));
    EXPECT_EQ(IniGetSection(path, L"General", 11), std::vector<std::wstring>{L"MaxTask=7"});
    EXPECT_EQ(IniGetSection(path, L"General", 1), std::vector<std::wstring>{});
}

TEST(IniReadTest, EncodingsAndLineEndings) {
    TestTempDir dir;
    // "书名" in GBK, no byte-order mark.
    dir.Write("gbk.ini", "[Book]\r\nName=\xCA\xE9\xC3\xFB\r\n");
    EXPECT_EQ(IniGetString(dir.W("gbk.ini"), L"book", L"name", L""), L"\u4E66\u540D");
    dir.Write("utf8.ini", "\xEF\xBB\xBF[Book]\nName=\xE4\xB9\xA6 \xF0\x9F\x93\x96\n");
    EXPECT_EQ(IniGetString(dir.W("utf8.ini"), L"Book", L"Name", L""), L"\u4E66 \U0001F4D6");
    // UTF-16LE with a byte-order mark: "[S]\nk=\u00E9"
    std::string utf16("\xFF\xFE", 2);
    for (char16_t unit : std::u16string(u"[S]\r\nk=\u00E9\r\n")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    dir.Write("utf16.ini", utf16);
    EXPECT_EQ(IniGetString(dir.W("utf16.ini"), L"s", L"K", L""), L"\u00E9");
    ASSERT_TRUE(IniWriteString(dir.W("utf16.ini"), L"S", L"n", L"\u4E2D"));
    std::string expected("\xFF\xFE", 2);
    for (char16_t unit : std::u16string(u"[S]\r\nk=\u00E9\r\nn=\u4E2D\r\n")) {
        expected += static_cast<char>(unit & 0xFF);
        expected += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(dir.Read("utf16.ini"), expected);
}

TEST(IniWriteTest, CreatesUpdatesAndInsertsKeepingOtherLines) {
    TestTempDir dir;
    const std::wstring path = dir.W("set.ini");
    ASSERT_TRUE(IniWriteString(path, L"General", L"MaxTask", L"5"));
    EXPECT_EQ(dir.Read("set.ini"), "[General]\nMaxTask=5\n");
    struct stat st {};
    ASSERT_EQ(stat(dir.N("set.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    dir.Write("set.ini",
              "; keep me\r\n"
              "[General]\r\n"
              "  MaxTask = 5 ; not a comment\r\n"
              "TimeOut=30\r\n"
              "\r\n"
              "[WindowExtomel]\r\n"
              "Left=1\r\n");
    ASSERT_TRUE(IniWriteString(path, L" general ", L" maxtask\t", L"8"));
    ASSERT_TRUE(IniWriteString(path, L"GENERAL", L"RunUpdate", L"1"));
    ASSERT_TRUE(IniWriteString(path, L"general", L"channel", L"1"));
    EXPECT_EQ(dir.Read("set.ini"),
              "; keep me\r\n"
              "[General]\r\n"
              "MaxTask=8\r\n"
              "TimeOut=30\r\n"
              "RunUpdate=1\r\n"
              "channel=1\r\n"
              "\r\n"
              "[WindowExtomel]\r\n"
              "Left=1\r\n");
    ASSERT_TRUE(IniWriteString(path, L"WindowExReader", L"Top", L"-4"));
    EXPECT_EQ(IniGetInt(path, L"windowexreader", L"top", 0), -4);
    EXPECT_EQ(dir.Read("set.ini").substr(dir.Read("set.ini").find("[WindowExtomel]")),
              "[WindowExtomel]\r\nLeft=1\r\n\r\n[WindowExReader]\r\nTop=-4\r\n");
}

TEST(IniWriteTest, DeletesKeysAndSections) {
    TestTempDir dir;
    const std::wstring path = dir.W("scroll.ini");
    dir.Write("scroll.ini",
              "[a.txt]\nHScroll=0\nVScroll=10\n[b.txt]\nVScroll=3\n[A.TXT]\nVScroll=4\n");
    ASSERT_TRUE(IniDeleteKey(path, L"A.txt", L"hscroll"));
    ASSERT_TRUE(IniDeleteKey(path, L"A.txt", L"missing"));
    EXPECT_EQ(dir.Read("scroll.ini"),
              "[a.txt]\nVScroll=10\n[b.txt]\nVScroll=3\n[A.TXT]\nVScroll=4\n");
    ASSERT_TRUE(IniDeleteSection(path, L"a.TXT"));
    EXPECT_EQ(dir.Read("scroll.ini"), "[b.txt]\nVScroll=3\n");
    EXPECT_TRUE(IniDeleteSection(dir.W("absent.ini"), L"x"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "absent.ini"));
}

TEST(IniWriteTest, RefusesTextsThatWouldChangeTheFileStructure) {
    TestTempDir dir;
    const std::wstring path = dir.W("set.ini");
    dir.Write("set.ini", "[General]\nDownloadDir=/books\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"General", L"DownloadDir", L"/x\n[General]\nMaxTask=99"},
        {L"General", L"DownloadDir", L"/x\rMaxTask=99"},
        {L"General", L"Max=Task", L"1"},
        {L"General", L"[Evil]", L"1"},
        {L"General", L";x", L"1"},
        {L"Gen\neral", L"k", L"1"},
        {L"", L"k", L"1"},
        {L"General", L"  ", L"1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IniWriteString(path, c.section, c.key, c.value));
    }
    EXPECT_EQ(dir.Read("set.ini"), "[General]\nDownloadDir=/books\n");
}

TEST(IniWriteTest, SectionNamedAfterAFileTitleWithBrackets) {
    TestTempDir dir;
    const std::wstring path = dir.W("Scroll.ini");
    for (const wchar_t* title : {L"book [1]", L"a]b", L"[x]", L";not a comment"}) {
        ASSERT_TRUE(IniWriteString(path, title, L"VScroll", L"120"));
        EXPECT_EQ(IniGetInt(path, title, L"VScroll", 0), 120);
    }
    EXPECT_EQ(IniGetSectionNames(path),
              (std::vector<std::wstring>{L"book [1]", L"a]b", L"[x]", L";not a comment"}));
}

TEST(IniWriteTest, ConcurrentWritersLoseNoKey) {
    TestTempDir dir;
    const std::wstring path = dir.W("set.ini");
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(k);
                EXPECT_TRUE(IniWriteString(path, L"General", key, std::to_wstring(k)));
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    EXPECT_EQ(IniGetKeyNames(path, L"General").size(), static_cast<std::size_t>(kThreads * kKeys));
    EXPECT_EQ(IniGetInt(path, L"General", L"k3_24", -1), 24);
}

TEST(IniWriteTest, UnreadableFileIsLeftAlone) {
    TestTempDir dir;
    std::filesystem::create_directory(dir.Path() / "set.ini");
    EXPECT_FALSE(IniWriteString(dir.W("set.ini"), L"General", L"k", L"v"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "set.ini"));
    EXPECT_FALSE(IniWriteString(dir.W("no/such/folder/set.ini"), L"General", L"k", L"v"));
}

}  // namespace
}  // namespace Korvane::platform
