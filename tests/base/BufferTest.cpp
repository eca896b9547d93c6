#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/ZRBuffer.h"

namespace Korvane {
namespace {

TEST(ZRBufferTest, ResizeKeepsTheLeadingBytesAndZeroFreesTheBlock) {
    ZRBuffer<unsigned char> buffer;
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Data(), nullptr);
    ASSERT_TRUE(buffer.Resize(6));
    std::memcpy(buffer.Data(), "abcdef", 6);
    ASSERT_TRUE(buffer.Resize(3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), 3), "abc");
    ASSERT_TRUE(buffer.Resize(5));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), 3), "abc");
    unsigned char* same = buffer.Data();
    ASSERT_TRUE(buffer.Resize(5));
    EXPECT_EQ(buffer.Data(), same);
    ASSERT_TRUE(buffer.Resize(0));
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_TRUE(buffer.Empty());
}

TEST(ZRBufferTest, SizesThatWouldWrapAreRefusedAndLeaveTheBufferAlone) {
    ZRBuffer<unsigned char> bytes;
    ASSERT_TRUE(bytes.Assign(reinterpret_cast<const unsigned char*>("xyz"), 3));
    EXPECT_FALSE(bytes.Resize(std::numeric_limits<std::size_t>::max()));
    EXPECT_FALSE(bytes.Append(reinterpret_cast<const unsigned char*>("q"),
                              std::numeric_limits<std::size_t>::max()));
    EXPECT_EQ(bytes.Size(), 3u);
    EXPECT_EQ(std::memcmp(bytes.Data(), "xyz", 3), 0);

    ZRBuffer<uint32_t> words;
    EXPECT_FALSE(words.Resize(std::numeric_limits<std::size_t>::max() / 2));
    EXPECT_EQ(words.Size(), 0u);
    EXPECT_FALSE(bytes.Assign(nullptr, 2));
    EXPECT_FALSE(bytes.Append(nullptr, 2));
}

TEST(ZRBufferTest, AppendAssignAndCopiesIncludingFromItself) {
    ZRBuffer<unsigned char> buffer;
    ASSERT_TRUE(buffer.Append(reinterpret_cast<const unsigned char*>("ab"), 2));
    ASSERT_TRUE(buffer.Append(buffer.Data(), 2));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), buffer.Size()), "abab");
    ASSERT_TRUE(buffer.Assign(buffer.Data() + 1, 2));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), buffer.Size()), "ba");

    ZRBuffer<unsigned char> copy(buffer);
    copy[0] = 'z';
    EXPECT_EQ(buffer[0], 'b');
    ZRBuffer<unsigned char> moved(std::move(copy));
    EXPECT_EQ(moved.Size(), 2u);
    EXPECT_EQ(copy.Size(), 0u);
    buffer = moved;
    EXPECT_EQ(buffer[0], 'z');
}

}  // namespace
}  // namespace Korvane
