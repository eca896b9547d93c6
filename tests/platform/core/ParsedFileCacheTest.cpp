#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempDir.h"
#include "platform/core/ParsedFileCache.h"

using namespace Korvane;

// Without a file the value for an absent file is given and nothing is
// opened or parsed; with one, its parse.
TEST(ParsedFileCache, AnAbsentFileIsNeitherOpenedNorParsed) {
    Korvane::testing::TestTempDir dir;
    const std::string path = (dir.Path() / "store.txt").string();
    platform::ParsedFileCache<std::string> cache(2);
    int parses = 0;
    auto parse = [&] {
        ++parses;
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto absent = [] { return std::string("<none>"); };

    EXPECT_EQ(*cache.Get(path, parse, absent), "<none>");
    EXPECT_EQ(parses, 0);

    std::ofstream(path) << "a=1";
    EXPECT_EQ(*cache.Get(path, parse, absent), "a=1");
    EXPECT_EQ(parses, 1);

    std::filesystem::remove(path);
    EXPECT_EQ(*cache.Get(path, parse, absent), "<none>");
    EXPECT_EQ(parses, 1);
    // Without a value for an absent file, the parse decides.
    EXPECT_EQ(*cache.Get(path, parse), "");
    EXPECT_EQ(parses, 2);
}
