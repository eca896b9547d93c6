#include <gtest/gtest.h>

#include <random>

#include "platform/net/InflateHttpBody.h"
#include "support/TestServer.h"

using namespace Korvane::platform;
using tomel_test::GzipBytes;
using tomel_test::RawDeflateBytes;
using tomel_test::ZlibBytes;

namespace {

std::string Text(std::size_t size) {
    std::string s;
    std::mt19937 gen(7);
    while (s.size() < size) s += "chapter " + std::to_string(gen() % 1000) + " text\n";
    s.resize(size);
    return s;
}

bool Inflate(const std::string& in, HttpBodyCoding coding, std::string& out,
             std::size_t limit = kMaxHttpBody) {
    return InflateHttpBody(reinterpret_cast<const unsigned char*>(in.data()), in.size(), coding,
                           out, limit);
}

}  // namespace

TEST(InflateHttpBody, DecodesEveryWrappingOfEachCoding) {
    const std::string plain = Text(5000);
    struct Case {
        const char* name;
        std::string packed;
        HttpBodyCoding coding;
    } cases[] = {
        {"gzip as gzip", GzipBytes(plain), HttpBodyCoding::Gzip},
        {"zlib as gzip", ZlibBytes(plain), HttpBodyCoding::Gzip},
        {"raw deflate", RawDeflateBytes(plain), HttpBodyCoding::Deflate},
        {"zlib-wrapped deflate", ZlibBytes(plain), HttpBodyCoding::Deflate},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(Inflate(c.packed, c.coding, out)) << c.name;
        EXPECT_EQ(out, plain) << c.name;
    }
}

TEST(InflateHttpBody, GrowsPastTheFirstBufferForLargeBodies) {
    const std::string plain = Text(3 * kInitialInflateBuffer + 12345);
    std::string out;
    ASSERT_TRUE(Inflate(GzipBytes(plain), HttpBodyCoding::Gzip, out));
    EXPECT_EQ(out.size(), plain.size());
    EXPECT_EQ(out, plain);
}

// The size in a gzip trailer sizes the first buffer: the limit still holds
// to the byte, and a trailer that lies (too large, past the limit, too
// small) fails its check as before instead of taking the memory it names.
TEST(InflateHttpBody, TheStatedSizeSizesTheBufferAndNothingElse) {
    const std::string plain = Text(2 * kInitialInflateBuffer + 777);
    const auto size = static_cast<std::uint32_t>(plain.size());
    struct Case {
        std::uint32_t stated;
        bool decodes;
    } cases[] = {{size, true}, {size - 1, false}, {size * 3, false}, {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        std::string packed = GzipBytes(plain);
        for (int i = 0; i < 4; ++i) {
            packed[packed.size() - 4 + i] = static_cast<char>(c.stated >> (8 * i));
        }
        std::string out;
        EXPECT_EQ(Inflate(packed, HttpBodyCoding::Gzip, out), c.decodes) << c.stated;
        EXPECT_EQ(out, c.decodes ? plain : std::string()) << c.stated;
        if (!c.decodes) continue;
        EXPECT_FALSE(Inflate(packed, HttpBodyCoding::Gzip, out, plain.size() - 1));
        EXPECT_TRUE(Inflate(packed, HttpBodyCoding::Gzip, out, plain.size()));
        EXPECT_EQ(out, plain);
    }
}

TEST(InflateHttpBody, RefusesBodiesThatGrowPastTheLimit) {
    // About 64 KB of gzip that would grow to 65 MiB of zeros.
    const std::string bomb = GzipBytes(std::string(kMaxHttpBody + 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 200u * 1024u);
    std::string out;
    bool tooLarge = false;
    EXPECT_FALSE(InflateHttpBody(reinterpret_cast<const unsigned char*>(bomb.data()), bomb.size(),
                                 HttpBodyCoding::Gzip, out, kMaxHttpBody, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(out.empty());
}

TEST(InflateHttpBody, LimitIsInclusive) {
    const std::string plain = Text(1000);
    std::string out;
    EXPECT_TRUE(Inflate(GzipBytes(plain), HttpBodyCoding::Gzip, out, 1000));
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(Inflate(GzipBytes(plain), HttpBodyCoding::Gzip, out, 999));
    EXPECT_TRUE(out.empty());
}

TEST(InflateHttpBody, BadInputs) {
    std::string out = "left over";
    EXPECT_FALSE(Inflate("", HttpBodyCoding::Gzip, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Inflate("this is not compressed at all", HttpBodyCoding::Gzip, out));
    // A gzip stream with a broken middle.
    std::string broken = GzipBytes(Text(20000));
    for (std::size_t i = 20; i < 60; ++i) broken[i] = static_cast<char>(0xff);
    bool tooLarge = true;
    EXPECT_FALSE(InflateHttpBody(reinterpret_cast<const unsigned char*>(broken.data()),
                                 broken.size(), HttpBodyCoding::Gzip, out, kMaxHttpBody,
                                 &tooLarge));
    EXPECT_FALSE(tooLarge);
}

TEST(InflateHttpBody, TruncatedBodyGivesWhatWasDecoded) {
    const std::string plain = Text(100000);
    const std::string packed = GzipBytes(plain);
    std::string out;
    ASSERT_TRUE(Inflate(packed.substr(0, packed.size() / 2), HttpBodyCoding::Gzip, out));
    EXPECT_GT(out.size(), 0u);
    EXPECT_LT(out.size(), plain.size());
    EXPECT_EQ(out, plain.substr(0, out.size()));
}
