#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

#include "ui/images/ZRImageDraw.h"
#include "ui/images/ZRImageString.h"
#include "ui/support/UiTestUtil.h"

namespace Korvane {
namespace {

using platform::Bitmap;
using platform::DeviceContext;
using platform::Rect;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kMagenta = 0xFFFF00FF;

// Channel-wise comparison with a tolerance for rounding in blends.
::testing::AssertionResult Near(std::uint32_t expected, std::uint32_t actual, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((expected >> shift) & 0xFF),
                  b = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return ::testing::AssertionFailure()
                   << std::hex << "expected 0x" << expected << " got 0x" << actual;
        }
    }
    return ::testing::AssertionSuccess();
}

class ImageDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = Bitmap::Create(240, 120);
        dc_ = std::make_unique<DeviceContext>(*surface_);
        dc_->ClearRect({0, 0, 240, 120}, kWhite);
        ZRResourceManager::Instance().RemoveAllImages();
    }
    void TearDown() override { ZRResourceManager::Instance().RemoveAllImages(); }

    std::wstring Png(const std::string& name, int w, int h, const std::vector<std::uint32_t>& px) {
        const std::wstring path = dir_.File(name);
        uitest::WritePng(path, w, h, px);
        return path;
    }
    // 40 x 20: columns 0-9 red, 10-29 green, 30-39 blue.
    std::wstring Bands() {
        std::vector<std::uint32_t> px(40 * 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) px[y * 40 + x] = x < 10 ? kRed : (x < 30 ? kGreen : kBlue);
        }
        return Png("bands.png", 40, 20, px);
    }
    std::uint32_t At(int x, int y) const { return surface_->GetPixel(x, y); }
    bool Draw(const Rect& pos, const std::wstring& image, const std::wstring& modify = L"") {
        return DrawImageString(dc_.get(), pos, {0, 0, 240, 120}, image, modify);
    }

    uitest::TempDir dir_;
    std::unique_ptr<Bitmap> surface_;
    std::unique_ptr<DeviceContext> dc_;
};

TEST_F(ImageDrawTest, ObtainingTheImage) {
    const std::wstring bands = Bands();
    // A null context only loads and caches.
    EXPECT_TRUE(DrawImageString(nullptr, {0, 0, 10, 10}, {0, 0, 10, 10}, bands, L""));
    EXPECT_TRUE(ZRResourceManager::Instance().IsNamedImageCached(bands));
    EXPECT_FALSE(Draw({0, 0, 10, 10}, dir_.File("missing.png")));
    // A bare name mixed with pairs is no file.
    EXPECT_FALSE(Draw({0, 0, 10, 10}, bands + L" fade='100'"));
    EXPECT_EQ(kWhite, At(5, 5));
    // The file key with a modifier, and the whole-string form.
    EXPECT_TRUE(Draw({0, 0, 40, 20}, L"file='" + bands + L"'", L"fade='255'"));
    EXPECT_EQ(kRed, At(2, 2));
}

TEST_F(ImageDrawTest, DestinationRules) {
    struct Case {
        const char* what;
        std::wstring image;
        Rect pos;
        Rect filled;  // expected drawn box
    };
    const Case cases[] = {
        {"whole control", L"res='131' restype='PNG'", {10, 10, 50, 50}, {10, 10, 50, 50}},
        {"dest box",
         L"res='131' restype='PNG' dest='3,3,55,55'",
         {10, 10, 110, 110},
         {13, 13, 65, 65}},
        {"measured from the right",
         L"res='131' restype='PNG' dest='0,5,20,25' right='true'",
         {10, 10, 110, 60},
         {90, 15, 110, 35}},
        {"dest right and bottom 0 reach the edges",
         L"res='131' restype='PNG' dest='4,6,0,0'",
         {10, 10, 60, 50},
         {14, 16, 60, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dc_->ClearRect({0, 0, 240, 120}, kWhite);
        ASSERT_TRUE(Draw(c.pos, c.image));
        const Rect& f = c.filled;
        EXPECT_EQ(kBlue, At(f.left, f.top));
        EXPECT_EQ(kWhite, At(f.left - 1, f.top + 1));
        EXPECT_EQ(kWhite, At(f.left + 1, f.top - 1));
        // The resource's magenta pixel fills the bottom-right quarter.
        EXPECT_EQ(kMagenta, At(f.right - 1, f.bottom - 1));
        EXPECT_EQ(kWhite, At(f.right, f.bottom - 2));
        EXPECT_EQ(kWhite, At(f.right - 2, f.bottom));
    }
}

TEST_F(ImageDrawTest, SourceAndNinePartStretch) {
    const std::wstring bands = Bands();
    // Source: only the red part, stretched over the control.
    ASSERT_TRUE(Draw({0, 0, 100, 20}, L"file='" + bands + L"' source='0,0,10,20'"));
    EXPECT_EQ(kRed, At(0, 0));
    EXPECT_EQ(kRed, At(99, 19));

    // Plain stretch by 5: red covers 0-49.
    dc_->ClearRect({0, 0, 240, 120}, kWhite);
    ASSERT_TRUE(Draw({0, 0, 200, 20}, L"file='" + bands + L"'"));
    EXPECT_EQ(kRed, At(45, 10));
    EXPECT_EQ(kGreen, At(55, 10));

    // Corners 10 left and right keep the bands' edges unstretched.
    dc_->ClearRect({0, 0, 240, 120}, kWhite);
    ASSERT_TRUE(Draw({0, 0, 200, 20}, L"file='" + bands + L"' corner='10,0,10,0'"));
    EXPECT_EQ(kRed, At(0, 10));
    EXPECT_EQ(kRed, At(9, 10));
    EXPECT_EQ(kGreen, At(10, 10));
    EXPECT_EQ(kGreen, At(189, 10));
    EXPECT_EQ(kBlue, At(190, 10));
    EXPECT_EQ(kBlue, At(199, 10));

    // With hole the centre part stays unpainted.
    dc_->ClearRect({0, 0, 240, 120}, kWhite);
    ASSERT_TRUE(Draw({0, 0, 200, 20}, L"file='" + bands + L"' corner='10,0,10,0' hole='true'"));
    EXPECT_EQ(kRed, At(5, 10));
    EXPECT_EQ(kWhite, At(100, 10));
    EXPECT_EQ(kBlue, At(195, 10));
}

TEST_F(ImageDrawTest, PaintRectangleLimitsOneToOneCopies) {
    const std::wstring bands = Bands();
    ASSERT_TRUE(DrawImageString(dc_.get(), {0, 0, 40, 20}, {0, 0, 20, 20}, bands, L""));
    EXPECT_EQ(kGreen, At(15, 5));
    EXPECT_EQ(kWhite, At(25, 5));
    // A destination outside the paint rectangle draws nothing but succeeds.
    EXPECT_TRUE(DrawImageString(dc_.get(), {100, 0, 140, 20}, {0, 0, 20, 20}, bands, L""));
    EXPECT_EQ(kWhite, At(110, 5));
}

TEST_F(ImageDrawTest, MaskFadeAndAlphaClose) {
    const std::wstring img = Png("mask.png", 2, 1, {kRed, kMagenta});
    ASSERT_TRUE(Draw({0, 0, 2, 1}, L"file='" + img + L"' mask='#FFFF00FF'"));
    EXPECT_EQ(kRed, At(0, 0));
    EXPECT_EQ(kWhite, At(1, 0));

    const std::wstring solid = Png("red.png", 1, 1, {kRed});
    ASSERT_TRUE(Draw({0, 10, 10, 20}, L"file='" + solid + L"' fade='128'"));
    EXPECT_TRUE(Near(0xFFFF7F7F, At(5, 15)));
    // 300 keeps its low byte: 44.
    ASSERT_TRUE(Draw({20, 10, 30, 20}, L"file='" + solid + L"' fade='300'"));
    EXPECT_TRUE(Near(0xFFFFD3D3, At(25, 15)));

    // alphaClose draws a translucent image opaque, without changing the
    // shared record.
    const std::wstring half = Png("half.png", 1, 1, {0x80FF0000});
    ASSERT_TRUE(Draw({40, 10, 50, 20}, L"file='" + half + L"' alphaClose='true' fade='10'"));
    EXPECT_TRUE(Near(0x80800000, At(45, 15))) << "copied as it is, not blended";
    EXPECT_TRUE(GetCachedImage(half, 0, false)->hasAlpha);
    ASSERT_TRUE(Draw({60, 10, 70, 20}, L"file='" + half + L"'"));
    EXPECT_TRUE(Near(0xFFFF7F7F, At(65, 15)));
}

TEST_F(ImageDrawTest, RoundClipKeepsCornersOut) {
    const std::wstring solid = Png("blue.png", 1, 1, {kBlue});
    ASSERT_TRUE(Draw({10, 10, 70, 70}, L"file='" + solid + L"' round='30'"));
    EXPECT_EQ(kWhite, At(10, 10));
    EXPECT_EQ(kWhite, At(69, 69));
    EXPECT_EQ(kBlue, At(40, 40));
    EXPECT_EQ(kBlue, At(40, 10));
    // The clip is restored afterwards.
    ASSERT_TRUE(Draw({100, 10, 110, 20}, L"file='" + solid + L"'"));
    EXPECT_EQ(kBlue, At(100, 10));
}

TEST_F(ImageDrawTest, ReflectionFadesTowardsTheBottom) {
    // 1 x 10: rows from black to red; the reflection starts with the last row.
    std::vector<std::uint32_t> px;
    for (int i = 0; i < 10; ++i) px.push_back(i == 9 ? kRed : 0xFF000000u);
    const std::wstring img = Png("col.png", 1, 10, px);
    auto rec = GetCachedImage(img, 0, false);
    ASSERT_TRUE(rec);
    auto refl = ReflectImage({0, 0, 1, 10}, *rec);
    ASSERT_TRUE(refl);
    EXPECT_EQ(10, refl->Height());
    const std::uint32_t top = refl->GetPixel(0, 0);
    // r = 9, ramp = floor(229.5 * 8 / 9) = 204, factor = floor(229.5 * 204 * 255 / 65025) / 255 =
    // 183 / 255.
    EXPECT_EQ(183u, (top >> 16) & 0xFF);
    EXPECT_EQ(183u, top >> 24);
    EXPECT_EQ(0u, refl->GetPixel(0, 9));
    // Shorter destination: fewer rows.
    EXPECT_EQ(4, ReflectImage({0, 0, 1, 4}, *rec)->Height());
}

TEST_F(ImageDrawTest, RotationSwapsSidesAndRecentres) {
    const std::wstring img = Png("wide.png", 4, 2, std::vector<std::uint32_t>(8, kRed));
    auto rec = GetCachedImage(img, 0, false);
    Rect dest{10, 10, 14, 12};
    auto rot = RotateImage(dest, *rec, 90.0);
    ASSERT_TRUE(rot);
    EXPECT_EQ(2, rot->Width());
    EXPECT_EQ(4, rot->Height());
    EXPECT_EQ((Rect{11, 9, 13, 13}), dest);
    EXPECT_TRUE(Near(kRed, rot->GetPixel(1, 2), 3));
    // Drawn through the string: the rotated image at its own size, centred
    // where the unrotated one would start.
    ASSERT_TRUE(Draw({50, 50, 70, 70}, L"file='" + img + L"' rotate='90'"));
    EXPECT_TRUE(Near(kRed, At(51, 49), 3));
    EXPECT_TRUE(Near(kRed, At(52, 52), 3));
    EXPECT_EQ(kWhite, At(50, 50));
    EXPECT_EQ(kWhite, At(53, 50));
    EXPECT_EQ(kWhite, At(60, 60));
}

TEST_F(ImageDrawTest, RegionImageCutsTheImage) {
    const std::wstring img = Png("green.png", 4, 4, std::vector<std::uint32_t>(16, kGreen));
    // The region image marks the left half with pure red (0xAABBGGRR: 0xFF0000FF).
    std::vector<std::uint32_t> rgn(16, kWhite);
    for (int y = 0; y < 4; ++y) rgn[y * 4] = rgn[y * 4 + 1] = kRed;
    const std::wstring rgnFile = Png("rgn.png", 4, 4, rgn);
    ASSERT_TRUE(
        Draw({0, 0, 4, 4}, L"file='" + img + L"' rgnimage='" + rgnFile + L"' rgnmask='#FF0000FF'"));
    EXPECT_EQ(kWhite, At(0, 1));
    EXPECT_EQ(kWhite, At(1, 2));
    EXPECT_EQ(kGreen, At(2, 1));
    EXPECT_EQ(kGreen, At(3, 3));
    // A region image of another size draws nothing (and is no failure).
    dc_->ClearRect({0, 0, 240, 120}, kWhite);
    EXPECT_TRUE(
        Draw({0, 0, 8, 8}, L"file='" + img + L"' dest='0,0,3,3' rgnimage='" + rgnFile + L"'"));
    EXPECT_EQ(kWhite, At(1, 1));
}

TEST_F(ImageDrawTest, WindowShapeFromTransparentCorners) {
    // 6 x 6 image whose top-left 2 x 2 and bottom-right pixel are transparent.
    std::vector<std::uint32_t> px(36, kBlue);
    px[0] = px[1] = px[6] = px[7] = 0;
    px[35] = 0;
    const std::wstring img = Png("shape.png", 6, 6, px);
    auto region = CreateRegionFromImage(L"file='" + img + L"' corner='2,2,2,2'", 100, 50);
    ASSERT_TRUE(region);
    EXPECT_FALSE(region->Contains({0, 0}));
    EXPECT_FALSE(region->Contains({1, 1}));
    EXPECT_TRUE(region->Contains({2, 0}));
    EXPECT_TRUE(region->Contains({50, 25}));
    EXPECT_FALSE(region->Contains({99, 49}));  // moved to the window's corner
    EXPECT_TRUE(region->Contains({98, 49}));
    EXPECT_TRUE(region->Contains({99, 0}));
    EXPECT_FALSE(CreateRegionFromImage(L"file='" + img + L"'", 100, 50));
    EXPECT_FALSE(CreateRegionFromImage(L"file='missing.png' corner='2,2,2,2'", 100, 50));
}

TEST_F(ImageDrawTest, OutOfRangeNumbersStayInsideTheImage) {
    const std::wstring bands = Bands();
    const wchar_t* odd[] = {
        L"source='-50,-50,400,400'",
        L"source='30,0,10,20'",
        L"corner='100,100,100,100'",
        L"corner='-5,-5,-5,-5'",
        L"dest='-1000,-1000,5000,5000'",
        L"source='35,15,45,25' corner='3,3,3,3'",
        L"round='-4'",
        L"rotate='1e300'",
        L"dest='0,0,1,1' reverse='true'",
    };
    for (const wchar_t* extra : odd) {
        SCOPED_TRACE(std::string(extra, extra + std::wcslen(extra)));
        EXPECT_TRUE(Draw({10, 10, 110, 60}, L"file='" + bands + L"' " + extra));
    }
}

TEST_F(ImageDrawTest, ColourFill) {
    DrawColor(*dc_, {0, 0, 10, 10}, 0x00FF0000, false);
    EXPECT_EQ(kWhite, At(5, 5));
    DrawColor(*dc_, {0, 0, 10, 10}, kRed, false);
    EXPECT_EQ(kRed, At(5, 5));
    DrawColor(*dc_, {20, 0, 30, 10}, 0x800000FF, false);
    EXPECT_TRUE(Near(0xFF7F7FFF, At(25, 5)));
}

}  // namespace
}  // namespace Korvane
