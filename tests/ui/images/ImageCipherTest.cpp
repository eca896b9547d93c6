#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "ui/images/ZRImageCipher.h"
#include "ui/support/UiTestUtil.h"

namespace Korvane {
namespace {

// Published vector (GOST R 34.12-2015 / RFC 8891, 64-bit block cipher with
// that standard's boxes): key ffeeddcc...fcfdfeff, plaintext fedcba9876543210,
// ciphertext 4ee901e5c2d8ca3d. That standard writes blocks big-endian; the
// block here is read as two little-endian words, so the bytes are reversed.
TEST(ImageCipher, PublishedTestVector) {
    const std::uint32_t key[8] = {0xffeeddcc, 0xbbaa9988, 0x77665544, 0x33221100,
                                  0xf0f1f2f3, 0xf4f5f6f7, 0xf8f9fafb, 0xfcfdfeff};
    const std::uint8_t plain[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe};
    const std::uint8_t expected[8] = {0x3d, 0xca, 0xd8, 0xc2, 0xe5, 0x01, 0xe9, 0x4e};
    // The embedded setting carries that standard's boxes.
    std::uint8_t out[8] = {};
    ASSERT_TRUE(ImageCipherTransform(8, key, plain, out, true));
    EXPECT_EQ(0, std::memcmp(out, expected, 8));
    std::uint8_t back[8] = {};
    ASSERT_TRUE(ImageCipherTransform(8, key, out, back, false));
    EXPECT_EQ(0, std::memcmp(back, plain, 8));
}

TEST(ImageCipher, RoundTripLeavesTailInClearAndHasNoChaining) {
    ImageCipherKey key;
    ImageCipherSetKey(key);
    bool anyNonZero = false;
    for (auto k : key) anyNonZero |= k != 0;
    EXPECT_TRUE(anyNonZero) << "the embedded key setting was not found";

    std::vector<std::uint8_t> data(8 * 4 + 5);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Blocks 0 and 2 are equal.
    std::copy(data.begin(), data.begin() + 8, data.begin() + 16);
    std::vector<std::uint8_t> enc(data.size()), dec(data.size());
    ASSERT_TRUE(ImageCipherTransform(static_cast<std::uint32_t>(data.size()), key, data.data(),
                                     enc.data(), true));
    EXPECT_NE(0, std::memcmp(enc.data(), data.data(), 8));
    EXPECT_EQ(0, std::memcmp(enc.data(), enc.data() + 16, 8));
    EXPECT_EQ(0, std::memcmp(enc.data() + 32, data.data() + 32, 5));
    ASSERT_TRUE(ImageCipherTransform(static_cast<std::uint32_t>(enc.size()), key, enc.data(),
                                     dec.data(), false));
    EXPECT_EQ(data, dec);
}

TEST(ImageCipher, ShortInputs) {
    ImageCipherKey key;
    ImageCipherSetKey(key);
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    std::uint8_t out[5] = {};
    EXPECT_TRUE(ImageCipherTransform(5, key, five, out, true));
    EXPECT_EQ(0, std::memcmp(out, five, 5));
    EXPECT_FALSE(ImageCipherTransform(3, key, five, out, true));
    EXPECT_FALSE(ImageCipherTransform(5, key, nullptr, out, true));
    EXPECT_FALSE(ImageCipherTransform(5, key, five, nullptr, true));
}

TEST(ImageCipher, ReaderDeciphersFilesAndRejectsMissingOrEmpty) {
    uitest::TempDir dir;
    ImageCipherKey key;
    ImageCipherSetKey(key);
    std::vector<std::uint8_t> plain(29);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(200 - i);
    std::vector<std::uint8_t> enc(plain.size());
    ASSERT_TRUE(ImageCipherTransform(static_cast<std::uint32_t>(plain.size()), key, plain.data(),
                                     enc.data(), true));
    const std::wstring good = dir.Write("a.png", enc);
    const std::wstring empty = dir.Write("empty.png", {});
    const std::wstring tiny = dir.Write("tiny.png", {1, 2, 3});

    std::vector<std::uint8_t> out = {42};
    EXPECT_FALSE(ReadEncryptedImageFile(dir.File("missing.png"), out));
    EXPECT_FALSE(ReadEncryptedImageFile(empty, out));
    EXPECT_FALSE(ReadEncryptedImageFile(tiny, out));
    EXPECT_EQ(std::vector<std::uint8_t>{42}, out);
    ASSERT_TRUE(ReadEncryptedImageFile(good, out));
    EXPECT_EQ(plain, out);
}

TEST(ImageCipher, SettingParser) {
    const std::string keyPart = "[Key]\nK0=1\nK1=2\nK2=3\nK3=4\nK4=5\nK5=6\nK6=7\nK7=FFFFFFFF\n";
    std::string boxPart = "[SBox]\n";
    for (int i = 0; i < 8; ++i) boxPart += "S" + std::to_string(i) + "=0123456789ABCDEF\n";
    ZRImageCipherSettings s;
    ASSERT_TRUE(ParseImageCipherSettings("; comment\n" + keyPart + boxPart, s));
    EXPECT_EQ(1u, s.key[0]);
    EXPECT_EQ(0xFFFFFFFFu, s.key[7]);
    EXPECT_EQ(15, s.sbox[3][15]);

    struct Case {
        const char* what;
        std::string text;
    };
    const Case bad[] = {
        {"no boxes", keyPart},
        {"no key", boxPart},
        {"short box", keyPart + boxPart + "S2=0123\n"},
        {"bad hex in key", "[Key]\nK0=XYZ\n" + keyPart.substr(6) + boxPart},
        {"key word too long", keyPart + "[Key]\nK3=123456789\n" + boxPart},
    };
    for (const Case& c : bad) {
        ZRImageCipherSettings untouched;
        untouched.key[0] = 77;
        EXPECT_FALSE(ParseImageCipherSettings(c.text, untouched)) << c.what;
        EXPECT_EQ(77u, untouched.key[0]) << c.what;
    }
}

}  // namespace
}  // namespace Korvane
