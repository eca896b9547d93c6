#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/ZRDataShare.h"
#include "platform/core/TestTempDir.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

std::string RunPython(const std::string& script, const std::string& argument) {
    const std::string file = argument + ".py";
    std::ofstream(file) << script;
    std::string output;
    if (FILE* pipe = popen(("python3 '" + file + "' '" + argument + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

// Reads the block with python's mmap and prints what each field holds.
const char kReadBlock[] = R"(
import mmap, sys
with open(sys.argv[1], 'r+b') as f:
    m = mmap.mmap(f.fileno(), 0)
    print(len(m))
    for slot in range(7):
        raw = m[slot * 510:(slot + 1) * 510]
        units = [raw[i:i + 2] for i in range(0, 510, 2)]
        n = units.index(b'\0\0')
        text = b''.join(units[:n]).decode('utf-16-le')
        rest_zero = all(b == 0 for b in raw[n * 2:])
        print(slot, n, rest_zero, text.encode('unicode_escape').decode('ascii'))
    print('flag', m[3570], 'filled', m[3571])
)";

TEST(ZRDataShareTest, ByteLayoutAsReadByAnotherProgram) {
    testing::TestTempDir dir;
    ZRDataShare share;
    ASSERT_TRUE(share.Open());
    EXPECT_FALSE(share.IsFilled());
    ZRDataShare::Texts texts{L"3",
                             L"12345",
                             L"",
                             std::wstring(300, L'\u4E66'),
                             L"Author \U0001F4D6",
                             std::wstring(253, L'a') + L"\U0001F4D6",
                             L"x"};
    ASSERT_TRUE(share.Set(texts, 0x5A));

    const std::string block = dir.N("runtime/qelvo/X_TomelReader");
    ASSERT_TRUE(fs::exists(block));
    const std::string expected =
        "3572\n"
        "0 1 True 3\n"
        "1 5 True 12345\n"
        "2 0 True \n"
        "3 254 True " +
        [] {
            std::string s;
            for (int i = 0; i < 254; ++i) s += "\\u4e66";
            return s;
        }() +
        "\n"
        "4 9 True Author \\U0001f4d6\n"
        "5 253 True " +
        std::string(253, 'a') +
        "\n"
        "6 1 True x\n"
        "flag 90 filled 1\n";
    EXPECT_EQ(RunPython(kReadBlock, block), expected);
}

TEST(ZRDataShareTest, ReaderGetsTheBookAndAnEmptyBlockGivesNothing) {
    testing::TestTempDir dir;
    ZRDataShare reader;
    ASSERT_TRUE(reader.Open());
    ZRDataShare::Texts texts;
    uint8_t flag = 7;
    EXPECT_FALSE(reader.Get(texts, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(texts[ZRDataShare::kSiteId], L"");

    {
        ZRDataShare main;
        ASSERT_TRUE(main.Open());
        ASSERT_TRUE(
            main.Set({L"site", L"story", L"", std::wstring(300, L'n'), L"author", L"", L""}, 1));
    }  // the main program's object goes; the block stays
    ASSERT_TRUE(reader.Get(texts, flag));
    EXPECT_EQ(texts[ZRDataShare::kSiteId], L"site");
    EXPECT_EQ(texts[ZRDataShare::kStoryId], L"story");
    EXPECT_TRUE(texts[ZRDataShare::kChapterId].empty());
    EXPECT_EQ(texts[ZRDataShare::kStoryName], std::wstring(254, L'n'));
    EXPECT_EQ(texts[ZRDataShare::kAuthor], L"author");
    EXPECT_EQ(flag, 1);

    // A later hand-over zeroes what the earlier one left.
    ZRDataShare again;
    ASSERT_TRUE(again.Open());
    ASSERT_TRUE(again.Set({L"s2", L"b2", L"c2", L"", L"", L"", L""}, 0));
    ASSERT_TRUE(reader.Get(texts, flag));
    EXPECT_EQ(texts[ZRDataShare::kStoryName], L"");
    EXPECT_EQ(texts[ZRDataShare::kChapterId], L"c2");
}

TEST(ZRDataShareTest, SlotsWithoutTerminatorAreReadToTheirEnd) {
    testing::TestTempDir dir;
    ZRDataShare share;
    ASSERT_TRUE(share.Open());
    const std::string block = dir.N("runtime/qelvo/X_TomelReader");
    RunPython(R"(
import mmap, sys
with open(sys.argv[1], 'r+b') as f:
    m = mmap.mmap(f.fileno(), 0)
    m[0:510] = 'A'.encode('utf-16-le') * 255
    m[510:1020] = 'B'.encode('utf-16-le') * 255
    m[3571] = 1
)",
              block);
    ZRDataShare::Texts texts;
    uint8_t flag = 9;
    ASSERT_TRUE(share.Get(texts, flag));
    EXPECT_EQ(texts[0], std::wstring(255, L'A'));
    EXPECT_EQ(texts[1], std::wstring(255, L'B'));
    EXPECT_EQ(flag, 0);

    ZRDataShare closed;
    EXPECT_FALSE(closed.Set(texts, 0));
    EXPECT_FALSE(closed.Get(texts, flag));
}

}  // namespace
}  // namespace Korvane
