#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/zip/ZRCrc32.h"
#include "base/zip/ZRDeflate.h"

namespace Korvane {
namespace {

// Inflates a raw deflate stream with zlib; false when zlib rejects it or it
// does not end exactly at the end of the buffer.
bool RawInflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    out.clear();
    uint8_t buf[65536];
    int rc;
    do {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (rc == Z_OK);
    bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return ok;
}

std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& in, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, in.size()));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<uint8_t> RandomBytes(std::size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Text with words drawn from a small vocabulary: compressible, with matches
// at every distance and length.
std::vector<uint8_t> WordText(std::size_t n, uint32_t seed) {
    static const char* words[] = {"the ",
                                  "chapter ",
                                  "of ",
                                  "a ",
                                  "novel ",
                                  "reader ",
                                  "\xe7\xac\xac",
                                  "\xe7\xab\xa0 ",
                                  "book\n",
                                  "<p>",
                                  "</p>\r\n",
                                  "volume ",
                                  "1",
                                  "2",
                                  "3",
                                  "qelvo "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % (sizeof words / sizeof words[0])];
    s.resize(n);
    return {s.begin(), s.end()};
}

struct Sample {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<Sample> Samples() {
    std::vector<Sample> v;
    v.push_back({"empty", {}});
    v.push_back({"one byte", {'x'}});
    v.push_back({"two bytes", {'x', 'y'}});
    v.push_back({"three equal", {'a', 'a', 'a'}});
    v.push_back({"zeros 1 MiB", std::vector<uint8_t>(1 << 20, 0)});
    v.push_back({"random 100 KiB", RandomBytes(100000, 1)});
    v.push_back({"random 65535", RandomBytes(65535, 7)});
    v.push_back({"words 300 KiB", WordText(300000, 2)});
    v.push_back({"words 65534", WordText(65534, 3)});
    v.push_back({"words 65536", WordText(65536, 4)});
    // Incompressible stretch between compressible ones: stored blocks in the middle.
    auto mixed = WordText(50000, 5);
    auto noise = RandomBytes(40000, 6);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    auto tail = WordText(80000, 8);
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    v.push_back({"text noise text", mixed});
    // A period just longer than the window: no usable matches at first.
    auto period = RandomBytes(33000, 9);
    std::vector<uint8_t> repeated;
    for (int i = 0; i < 4; ++i) repeated.insert(repeated.end(), period.begin(), period.end());
    v.push_back({"period past the window", repeated});
    // Skewed symbol frequencies: code lengths beyond 15 bits before limiting.
    std::vector<uint8_t> fib;
    uint64_t a = 1, b = 1;
    for (int sym = 0; sym < 25; ++sym) {
        for (uint64_t k = 0; k < a && fib.size() < 400000; ++k) {
            fib.push_back(static_cast<uint8_t>(sym * 7 + 1));
        }
        uint64_t c = a + b;
        a = b;
        b = c;
    }
    std::shuffle(fib.begin(), fib.end(), std::mt19937(10));
    v.push_back({"fibonacci frequencies", fib});
    return v;
}

TEST(DeflateTest, InflatesBackByteForByteAndStaysCloseToZlib) {
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(DeflateBuffer(s.data.data(), s.data.size(), packed));
        std::vector<uint8_t> back;
        ASSERT_TRUE(RawInflate(packed, back));
        EXPECT_TRUE(back == s.data);
        auto reference = ZlibDeflate(s.data, 8);
        // Same algorithm family at the same setting: within a few bytes plus 3%.
        EXPECT_LE(packed.size(), reference.size() * 103 / 100 + 8) << "zlib " << reference.size();
    }
}

TEST(DeflateTest, EmptyInputIsOneFixedFinalBlock) {
    std::vector<uint8_t> packed;
    ASSERT_TRUE(DeflateBuffer(nullptr, 0, packed));
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x03, 0x00}));
}

TEST(DeflateTest, IncompressibleDataUsesStoredBlocks) {
    auto data = RandomBytes(20000, 11);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(DeflateBuffer(data.data(), data.size(), packed));
    // Header bits, alignment, LEN/NLEN: a few bytes more than the data.
    EXPECT_LE(packed.size(), data.size() + 5 * (data.size() / 16384 + 1));
    EXPECT_EQ(packed[0] & 0x06, 0x00) << "first block is stored";
}

TEST(DeflateTest, ReadAndWriteFailuresAreReported) {
    ZRDeflater deflater;
    auto data = WordText(100000, 12);
    std::size_t pos = 0;
    auto read = [&](uint8_t* buf, std::size_t want) -> long {
        std::size_t n = std::min(want, data.size() - pos);
        std::memcpy(buf, data.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    EXPECT_FALSE(deflater.Compress(read, [](const uint8_t*, std::size_t) { return false; }));
    EXPECT_FALSE(deflater.Error().empty());

    pos = 0;
    auto failingRead = [&](uint8_t* buf, std::size_t want) -> long {
        if (pos > 0) return -1;
        return read(buf, want);
    };
    EXPECT_FALSE(deflater.Compress(failingRead, [](const uint8_t*, std::size_t) { return true; }));

    // The same object compresses correctly again after a failure.
    pos = 0;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(deflater.Compress(read, [&](const uint8_t* p, std::size_t n) {
        packed.insert(packed.end(), p, p + n);
        return true;
    }));
    EXPECT_TRUE(deflater.Error().empty());
    EXPECT_EQ(deflater.CompressedSize(), packed.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(RawInflate(packed, back));
    EXPECT_TRUE(back == data);
}

TEST(Crc32Test, MatchesZlibForEveryLengthAndSplit) {
    auto data = RandomBytes(1000, 13);
    for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 63u, 1000u}) {
        uint32_t whole = UpdateCrc32(0, data.data(), len);
        EXPECT_EQ(whole, crc32(0, data.data(), static_cast<uInt>(len))) << len;
        std::size_t half = len / 3;
        EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, data.data(), half), data.data() + half, len - half),
                  whole)
            << len;
    }
    EXPECT_EQ(UpdateCrc32(0, "123456789", 9), 0xCBF43926u);
}

}  // namespace
}  // namespace Korvane
