#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "TempFiles.h"
#include "base/Md5.h"
#include "base/Strings.h"
#include "base/StringsOracle.h"

namespace Korvane {
namespace {

std::wstring HexOfBytes(const std::string& bytes) {
    Md5Digest digest{};
    return Md5HexOfBuffer(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()), digest);
}

TEST(Md5, Rfc1321Vectors) {
    struct Case {
        std::string input;
        const wchar_t* digest;
    };
    const Case cases[] = {
        {"a", L"0CC175B9C0F1B6A831C399E269772661"},
        {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", L"C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         L"D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexOfBytes(c.input), c.digest) << c.input;
}

// Lengths around the 55/56/64-byte padding boundaries, fed in odd pieces,
// against python's hashlib.
TEST(Md5, BlockBoundariesAndPiecewiseUpdates) {
    std::vector<std::string> inputs;
    std::mt19937 random(11);
    for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(random());
        inputs.push_back(s);
    }
    bool ok = false;
    const auto lines = testing::RunPython(
        std::string(testing::kPythonPrologue) +
            "import hashlib\n"
            "for i in range(1, len(sys.argv)): print(hashlib.md5(A(i)).hexdigest().upper())\n",
        inputs, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::wstring expected(lines[i].begin(), lines[i].end());
        EXPECT_EQ(HexOfBytes(inputs[i]), expected) << inputs[i].size();
        Md5Context context;
        for (std::size_t at = 0, step = 1; at < inputs[i].size(); at += step, step = step * 2 + 1) {
            Md5Update(context, inputs[i].data() + at, std::min(step, inputs[i].size() - at));
        }
        Md5Digest digest{};
        Md5Final(context, digest);
        EXPECT_EQ(DigestToHex(digest), expected) << inputs[i].size();
    }
}

TEST(Md5, StringsHashTheirUtf8Bytes) {
    // md5("中文") over UTF-8, and a character outside the BMP as four bytes.
    EXPECT_EQ(Md5HexOfString(L"\u4e2d\u6587"), HexOfBytes("\xe4\xb8\xad\xe6\x96\x87"));
    EXPECT_EQ(Md5HexOfString(L"\U0001F600"), HexOfBytes("\xf0\x9f\x98\x80"));
    EXPECT_EQ(Md5HexOfString(L"abc"), L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5HexOfString(L""), std::wstring(32, L'0'));
}

TEST(Md5, AbsentOrEmptyBufferLeavesTheDigest) {
    Md5Digest digest{};
    digest[0] = 0xAB;
    Md5OfBuffer(nullptr, 10, digest);
    Md5OfBuffer("x", 0, digest);
    Md5OfBuffer("x", -1, digest);
    EXPECT_EQ(DigestToHex(digest), L"AB" + std::wstring(30, L'0'));
}

using Md5File = tomel_test::TempFiles;

TEST_F(Md5File, WholeFileEmptyAndMissing) {
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 300);
    EXPECT_EQ(Md5HexOfFile(Write("big.bin", big)), HexOfBytes(big));
    EXPECT_EQ(Md5HexOfFile(Write("\xe4\xb8\xad.txt", "abc")), L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5HexOfFile(Write("empty.txt", "")), L"");
    EXPECT_EQ(Md5HexOfFile(Utf8StringToWide((dir_ / "missing").string())), L"");
    EXPECT_EQ(Md5HexOfFile(Utf8StringToWide(dir_.string())), L"");
    EXPECT_EQ(Md5HexOfFile(L""), L"");
    Md5Digest digest{};
    EXPECT_FALSE(Md5OfFile(L"", digest));
}

}  // namespace
}  // namespace Korvane
