#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Base64.h"

namespace Korvane {
namespace {

std::string Decoded(const std::string& text, std::size_t length = 0, std::size_t outSize = 64) {
    std::string out(outSize + 8, '\x7f');  // guard bytes after the output
    const std::size_t n = ZRBase64::Decode(text.c_str(), length,
                                           reinterpret_cast<unsigned char*>(out.data()), outSize);
    EXPECT_LT(n, outSize);
    EXPECT_EQ(out[n], '\0');
    for (std::size_t i = outSize; i < out.size(); ++i) {
        EXPECT_EQ(out[i], '\x7f') << "written past the output";
    }
    return out.substr(0, n);
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {{"", ""},
                          {"Zg==", "f"},
                          {"Zm8=", "fo"},
                          {"Zm9v", "foo"},
                          {"Zm9vYg==", "foob"},
                          {"Zm9vYmE=", "fooba"},
                          {"Zm9vYmFy", "foobar"}};
    for (const auto& c : cases) EXPECT_EQ(Decoded(c.text), c.bytes) << c.text;
}

TEST(Base64, FinalGroupsWithoutFillAndBinary) {
    EXPECT_EQ(Decoded("Zm9vYg"), "foob");
    EXPECT_EQ(Decoded("Zm9vYmE"), "fooba");
    EXPECT_EQ(Decoded("Z"), "");
    EXPECT_EQ(Decoded("+/+/"), "\xfb\xff\xbf");
    EXPECT_EQ(Decoded("AAEC"), std::string("\0\1\2", 3));
}

TEST(Base64, StopsAtCharactersOutsideTheAlphabet) {
    EXPECT_EQ(Decoded("Zm9v!YmFy"), "foo");
    EXPECT_EQ(Decoded("Zm9v\r\nYmFy"), "foo");
    EXPECT_EQ(Decoded("Zm9=YmFy"), "fo");
    EXPECT_EQ(Decoded("Zm-_"), "f");  // URL-safe letters are not in the alphabet
}

TEST(Base64, LengthArgument) {
    EXPECT_EQ(Decoded("Zm9vYmFy", 4), "foo");
    EXPECT_EQ(Decoded("Zm9vYmFy", 0), "foobar");
}

TEST(Base64, NeverWritesPastTheOutput) {
    EXPECT_EQ(Decoded("Zm9vYmFy", 0, 4), "foo");  // three bytes and the NUL
    EXPECT_EQ(Decoded("Zm9vYmFy", 0, 1), "");
    EXPECT_EQ(ZRBase64::Decode("Zm9v", 0, nullptr, 10), 0u);
    unsigned char one = 0x55;
    EXPECT_EQ(ZRBase64::Decode("Zm9v", 0, &one, 0), 0u);
    EXPECT_EQ(one, 0x55);
    EXPECT_EQ(ZRBase64::Decode(nullptr, 0, &one, 1), 0u);
    EXPECT_EQ(one, 0);
}

TEST(Base64, WorkBuffers) {
    ZRBase64 holder;
    EXPECT_EQ(holder.input(), nullptr);
    holder.AllocateWork();
    ASSERT_NE(holder.input(), nullptr);
    ASSERT_NE(holder.output(), nullptr);
    std::memset(holder.input(), 'A', ZRBase64::kWorkSize);
    EXPECT_EQ(ZRBase64::Decode("Zm9v", 0, holder.output(), ZRBase64::kWorkSize), 3u);
}

}  // namespace
}  // namespace Korvane
