#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/http/HttpBodyCollector.h"

using namespace Korvane;

namespace {

std::string Text(const ZRBuffer<unsigned char>& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// The body of an answer that announced `announced` bytes and brought `data`,
// taken from a collector of its own.
ZRBuffer<unsigned char> Collect(std::size_t announced, const std::string& data) {
    HttpBodyCollector collector;
    collector.Expect(announced);
    EXPECT_TRUE(collector.Append(data.data(), data.size()));
    ZRBuffer<unsigned char> body;
    EXPECT_TRUE(collector.Take(body));
    return body;
}

}  // namespace

TEST(HttpBodyCollector, KeepsEveryByteWhateverTheAnnouncedLength) {
    struct Case {
        const char* name;
        std::size_t announced;  // 0: none
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {"exactly as announced", 10, {"0123", "456789"}},
        {"fewer than announced", 10, {"0123"}},
        {"more than announced", 4, {"0123", "456", "789"}},
        {"overflow inside one chunk", 5, {"012", "3456789"}},
        {"nothing announced", 0, {"abc", "def", "ghi"}},
        {"announced length not trusted", HttpBodyCollector::kMaxBody + 1, {"ab"}},
        {"empty body", 0, {}},
        {"announced but empty", 8, {}},
    };
    for (const auto& c : cases) {
        HttpBodyCollector collector;
        collector.Expect(c.announced);
        std::string expected;
        for (const auto& chunk : c.chunks) {
            ASSERT_TRUE(collector.Append(chunk.data(), chunk.size())) << c.name;
            expected += chunk;
            EXPECT_EQ(collector.Size(), expected.size()) << c.name;
        }
        ZRBuffer<unsigned char> body;
        body.Assign(reinterpret_cast<const unsigned char*>("old"), 3);
        ASSERT_TRUE(collector.Take(body)) << c.name;
        EXPECT_EQ(Text(body), expected) << c.name;
        EXPECT_EQ(collector.Size(), 0u) << c.name;
        // Taken once: the next answer starts from nothing.
        ASSERT_TRUE(collector.Take(body)) << c.name;
        EXPECT_EQ(body.Size(), 0u) << c.name;
    }
}

TEST(HttpBodyCollector, ClearStartsANewAnswer) {
    HttpBodyCollector collector;
    collector.Expect(6);
    ASSERT_TRUE(collector.Append("abc", 3));
    collector.Clear();
    collector.Expect(2);
    ASSERT_TRUE(collector.Append("xy", 2));
    ZRBuffer<unsigned char> body;
    ASSERT_TRUE(collector.Take(body));
    EXPECT_EQ(Text(body), "xy");
}

// A body never grows past the cap, whether it announced its length or not;
// up to the cap every byte is kept.
TEST(HttpBodyCollector, RefusesABodyPastTheCap) {
    const std::size_t cap = HttpBodyCollector::kMaxBody;
    const std::string chunk(1024 * 1024, 'x');
    for (const std::size_t announced : {std::size_t{0}, cap, std::size_t{1000}}) {
        HttpBodyCollector collector;
        collector.Expect(announced);
        for (std::size_t n = 0; n < cap / chunk.size(); ++n) {
            ASSERT_TRUE(collector.Append(chunk.data(), chunk.size())) << announced;
        }
        EXPECT_FALSE(collector.Append("y", 1)) << announced;
        EXPECT_EQ(collector.Size(), cap) << announced;
        ZRBuffer<unsigned char> body;
        ASSERT_TRUE(collector.Take(body));
        ASSERT_EQ(body.Size(), cap);
        EXPECT_EQ(body[cap - 1], 'x');
    }
    HttpBodyCollector collector;
    ASSERT_TRUE(collector.Append("ab", 2));
    EXPECT_FALSE(collector.Append(chunk.data(), cap - 1));
    EXPECT_EQ(collector.Size(), 2u);
}

// A block a thread gave back serves that thread's next body of about its
// size, holding only the new body's bytes; other threads and much smaller
// bodies get blocks of their own.
TEST(HttpBodyCollector, ABlockGivenBackServesTheNextBodyOfItsSizeOnItsThread) {
    constexpr std::size_t kSize = 256 * 1024;
    ZRBuffer<unsigned char> given = Collect(kSize, std::string(kSize, 'o'));
    const unsigned char* const block = given.Data();
    HttpBodyCollector::Recycle(std::move(given));
    EXPECT_EQ(given.Size(), 0u);

    // Another thread and a body of a fifth of the size do not take it: the
    // block is still held, so their blocks are elsewhere.
    const unsigned char* elsewhere = nullptr;
    std::thread([&] { elsewhere = Collect(kSize, "x").Data(); }).join();
    EXPECT_NE(elsewhere, block);
    EXPECT_NE(Collect(kSize / 5, "s").Data(), block);

    // The next body of its size on this thread does.
    const std::string again(kSize, 'n');
    ZRBuffer<unsigned char> body = Collect(kSize, again);
    EXPECT_EQ(body.Data(), block);
    EXPECT_EQ(Text(body), again);

    // A reused block carries none of the old bytes, also when the body is
    // shorter than announced.
    HttpBodyCollector::Recycle(std::move(body));
    EXPECT_EQ(Text(Collect(kSize - 1000, "new")), "new");
}
