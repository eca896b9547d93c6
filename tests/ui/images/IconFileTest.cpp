#include <gtest/gtest.h>

#include "ui/images/ZRIconFile.h"
#include "ui/images/ZRImageDraw.h"
#include "ui/support/UiTestUtil.h"

namespace Korvane {
namespace {

void Put16(std::vector<unsigned char>& v, unsigned x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& v, unsigned x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// One 2 x 2 bitmap entry. Rows are stored bottom-up; pixels are B, G, R(, A).
std::vector<unsigned char> IconFile(int bpp, const std::vector<unsigned char>& colours,
                                    const std::vector<unsigned char>& mask) {
    std::vector<unsigned char> dib;
    Put32(dib, 40);
    Put32(dib, 2);
    Put32(dib, 4);  // height doubled
    Put16(dib, 1);
    Put16(dib, static_cast<unsigned>(bpp));
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    dib.insert(dib.end(), colours.begin(), colours.end());
    dib.insert(dib.end(), mask.begin(), mask.end());
    std::vector<unsigned char> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 1);
    file.insert(file.end(), {2, 2, 0, 0});
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(bpp));
    Put32(file, static_cast<unsigned>(dib.size()));
    Put32(file, 22);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

TEST(IconFile, AlphaAndMaskEntries) {
    // 32-bit with alpha: bottom row red (opaque), transparent; top row blue, half green.
    const auto withAlpha =
        IconFile(32, {0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 128},
                 std::vector<unsigned char>(8, 0));
    auto a = DecodeIconFile(withAlpha.data(), withAlpha.size(), 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(0xFF0000FFu, a->GetPixel(0, 0));
    EXPECT_EQ(0x80008000u, a->GetPixel(1, 0));
    EXPECT_EQ(0xFFFF0000u, a->GetPixel(0, 1));
    EXPECT_EQ(0u, a->GetPixel(1, 1));

    // 24-bit with an AND mask: the set bit makes the pixel transparent.
    // Colour rows are padded to 4 bytes; mask rows are 4 bytes each.
    const auto withMask = IconFile(24, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},
                                   {0x40, 0, 0, 0, 0x00, 0, 0, 0});
    auto m = DecodeIconFile(withMask.data(), withMask.size(), 16);
    ASSERT_TRUE(m);
    EXPECT_EQ(0xFF0000FFu, m->GetPixel(0, 0));
    EXPECT_EQ(0xFFFF0000u, m->GetPixel(0, 1));
    EXPECT_EQ(0u, m->GetPixel(1, 1));

    // Damaged files are refused without reading past their end.
    auto cut = withMask;
    cut.resize(30);
    EXPECT_FALSE(DecodeIconFile(cut.data(), cut.size(), 0));
    auto badOffset = withMask;
    badOffset[18] = 0xFF;
    EXPECT_FALSE(DecodeIconFile(badOffset.data(), badOffset.size(), 0));
    const unsigned char notIcon[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(DecodeIconFile(notIcon, sizeof notIcon, 0));
}

TEST(IconFile, ImageStringsFallBackToIcons) {
    uitest::TempDir dir;
    const auto ico = IconFile(32, {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255},
                              std::vector<unsigned char>(8, 0));
    const std::wstring path = dir.Write("app.ico", ico);
    auto surface = platform::Bitmap::Create(20, 20);
    platform::DeviceContext dc(*surface);
    // Without the icon key the file is simply not an image.
    EXPECT_FALSE(
        DrawImageString(&dc, {0, 0, 20, 20}, {0, 0, 20, 20}, L"file='" + path + L"'", L""));
    ASSERT_TRUE(DrawImageString(&dc, {0, 0, 20, 20}, {0, 0, 20, 20},
                                L"file='" + path + L"' icon='true' iconsize='8'", L""));
    EXPECT_EQ(0xFFFF0000u, surface->GetPixel(10, 10));
    ZRImagePtr cached = GetCachedImage(path, 0, false);
    ASSERT_TRUE(cached);
    EXPECT_EQ(8, cached->width);
    ZRResourceManager::Instance().RemoveImage(path);
}

}  // namespace
}  // namespace Korvane
