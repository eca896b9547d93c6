#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/Draw.h"
#include "platform/gui/Render.h"

namespace {

using namespace Korvane::platform;

// Channels may differ by one after blending (rounding).
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 1) {
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " != 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<Bitmap> Filled(int w, int h, std::uint32_t argb) {
    auto b = Bitmap::Create(w, h);
    DeviceContext dc(*b);
    dc.ClearRect({0, 0, w, h}, argb);
    return b;
}

TEST(Bitmap, CreationLimitsAndPixelAccess) {
    EXPECT_EQ(Bitmap::Create(0, 5), nullptr);
    EXPECT_EQ(Bitmap::Create(5, -1), nullptr);
    EXPECT_EQ(Bitmap::Create(20000, 1), nullptr);
    auto b = Bitmap::Create(3, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPixel(2, 1), 0u);
    b->SetPixel(2, 1, 0xFF123456u);
    b->SetPixel(3, 1, 0xFFFFFFFFu);  // outside: ignored
    EXPECT_EQ(b->GetPixel(2, 1), 0xFF123456u);
    EXPECT_EQ(b->GetPixel(-1, 0), 0u);
    // Top-down rows: row 1 starts one pitch after row 0.
    EXPECT_EQ(b->Bits()[b->Pitch() + 2], 0xFF123456u);
    auto c = b->Clone();
    EXPECT_EQ(c->GetPixel(2, 1), 0xFF123456u);
}

TEST(Fill, BlendsWithAlphaAndClearWritesExactly) {
    auto b = Filled(4, 4, 0xFFFFFFFFu);
    DeviceContext dc(*b);
    dc.FillRect({0, 0, 2, 4}, 0x80FF0000u);
    EXPECT_TRUE(Near(b->GetPixel(0, 0), 0xFFFF7F7Fu));
    EXPECT_EQ(b->GetPixel(2, 0), 0xFFFFFFFFu);
    dc.ClearRect({2, 0, 4, 4}, 0x80FF0000u);
    EXPECT_TRUE(Near(b->GetPixel(3, 3), 0x80800000u));  // premultiplied
    dc.FillRect({0, 0, 4, 4}, 0x00FF0000u);             // alpha 0 draws nothing
    EXPECT_TRUE(Near(b->GetPixel(0, 0), 0xFFFF7F7Fu));
}

TEST(Clip, RegionLimitsDrawingAndClipBoxFollowsIt) {
    auto b = Bitmap::Create(10, 10);
    DeviceContext dc(*b);
    Region clip(Rect{2, 2, 5, 5});
    clip.Union(Region(Rect{7, 7, 9, 9}));
    dc.SelectClip(&clip);
    EXPECT_EQ(dc.GetClipBox(), (Rect{2, 2, 9, 9}));
    dc.FillRect({0, 0, 10, 10}, 0xFF0000FFu);
    EXPECT_EQ(b->GetPixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(b->GetPixel(8, 8), 0xFF0000FFu);
    EXPECT_EQ(b->GetPixel(6, 6), 0u);
    dc.IntersectClipRect({0, 0, 4, 4});
    EXPECT_EQ(dc.GetClipBox(), (Rect{2, 2, 4, 4}));
    dc.SelectClip(nullptr);
    EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 10, 10}));
}

TEST(Region, RoundRectLeavesTheRightAndBottomEdgeOut) {
    Region r = Region::RoundRect(0, 0, 11, 11, 6, 6);  // covers 0..9
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 10, 10}));
    EXPECT_FALSE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({9, 9}));
    EXPECT_TRUE(r.Contains({5, 0}));
    EXPECT_TRUE(r.Contains({0, 5}));
    EXPECT_TRUE(r.Contains({9, 5}));
    EXPECT_FALSE(r.Contains({10, 5}));
    EXPECT_TRUE(
        Region::RoundRect(0, 0, 11, 11, 0, 0).Contains({0, 0}));  // no ellipse: square corners
    EXPECT_TRUE(Region::RoundRect(5, 5, 5, 9, 3, 3).IsEmpty());
    Region a(Rect{0, 0, 4, 4});
    a.Xor(Region(Rect{2, 2, 6, 6}));
    EXPECT_FALSE(a.Contains({3, 3}));
    EXPECT_TRUE(a.Contains({5, 5}));
    EXPECT_EQ(a, a);
}

struct BorderCase {
    const char* name;
    std::uint32_t colour;
    int pen;
    std::uint32_t edge;  // expected pixel on the frame over white
};

class Border : public ::testing::TestWithParam<BorderCase> {};

TEST_P(Border, FrameInsideTheRectangleWithItsAlpha) {
    const auto& c = GetParam();
    auto b = Filled(20, 20, 0xFFFFFFFFu);
    DeviceContext dc(*b);
    DrawBorder(dc, {2, 2, 18, 18}, c.pen, c.colour);
    EXPECT_TRUE(Near(b->GetPixel(2, 2), c.edge));
    EXPECT_TRUE(Near(b->GetPixel(2 + c.pen - 1, 10), c.edge));
    EXPECT_TRUE(Near(b->GetPixel(17, 10), c.edge));
    EXPECT_EQ(b->GetPixel(2 + c.pen, 10), 0xFFFFFFFFu);  // inside the frame
    EXPECT_EQ(b->GetPixel(1, 10), 0xFFFFFFFFu);          // outside the rectangle
    EXPECT_EQ(b->GetPixel(18, 10), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, Border,
                         ::testing::Values(BorderCase{"Opaque", 0xFFFF0000u, 1, 0xFFFF0000u},
                                           BorderCase{"HalfRed", 0x80FF0000u, 2, 0xFFFF7F7Fu},
                                           BorderCase{"Invisible", 0x00FF0000u, 3, 0xFFFFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Border, TranslucentBorderOnATransparentSurfaceCarriesItsAlpha) {
    auto b = Bitmap::Create(10, 10);
    DeviceContext dc(*b);
    DrawBorder(dc, {0, 0, 10, 10}, 1, 0x80FF0000u);
    EXPECT_TRUE(Near(b->GetPixel(0, 5), 0x80800000u));
    EXPECT_EQ(b->GetPixel(5, 5), 0u);
}

TEST(Border, RoundBorderSkipsTheCorners) {
    auto b = Filled(20, 20, 0xFFFFFFFFu);
    DeviceContext dc(*b);
    DrawRoundBorder(dc, {0, 0, 20, 20}, 1, 8, 8, 0x80000000u);
    EXPECT_EQ(b->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b->GetPixel(19, 19), 0xFFFFFFFFu);
    EXPECT_TRUE(Near(b->GetPixel(10, 0), 0xFF7F7F7Fu));
    EXPECT_TRUE(Near(b->GetPixel(19, 10), 0xFF7F7F7Fu));
    EXPECT_EQ(b->GetPixel(10, 10), 0xFFFFFFFFu);
}

struct RoundClipCase {
    const char* name;
    int w, h;
    bool topCut, bottomCut;
};

class RoundClip : public ::testing::TestWithParam<RoundClipCase> {};

TEST_P(RoundClip, RoundsTheAskedCornersAndRestores) {
    const auto& c = GetParam();
    auto b = Bitmap::Create(30, 30);
    DeviceContext dc(*b);
    ZRRenderClip clip;
    GenerateRoundClip(dc, {0, 0, 30, 30}, c.w, c.h, clip);
    dc.FillRect({0, 0, 30, 30}, 0xFF00FF00u);
    EXPECT_EQ(b->GetPixel(0, 0) == 0, c.topCut);
    EXPECT_EQ(b->GetPixel(29, 0) == 0, c.topCut);
    EXPECT_EQ(b->GetPixel(0, 29) == 0, c.bottomCut);
    EXPECT_EQ(b->GetPixel(29, 29) == 0, c.bottomCut);
    EXPECT_EQ(b->GetPixel(15, 15), 0xFF00FF00u);
    RestoreClip(clip);
    dc.FillRect({0, 0, 30, 30}, 0xFF0000FFu);
    EXPECT_EQ(b->GetPixel(0, 0), 0xFF0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundClip,
                         ::testing::Values(RoundClipCase{"All", 6, 6, true, true},
                                           RoundClipCase{"TopOnly", 6, 0, true, false},
                                           RoundClipCase{"BottomOnly", 0, 6, false, true},
                                           RoundClipCase{"None", 0, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clip, GenerateClipNarrowsAndRestoreBringsBackTheOldBox) {
    auto b = Bitmap::Create(10, 10);
    DeviceContext dc(*b);
    dc.IntersectClipRect({1, 1, 9, 9});
    ZRRenderClip clip;
    GenerateClip(dc, {5, 5, 20, 20}, clip);
    EXPECT_EQ(dc.GetClipBox(), (Rect{5, 5, 9, 9}));
    RestoreClip(clip);
    EXPECT_EQ(dc.GetClipBox(), (Rect{1, 1, 9, 9}));
}

TEST(Blit, StretchIsNearestNeighbourWithPaddedEdges) {
    auto src = Bitmap::Create(3, 1);
    src->SetPixel(0, 0, 0xFFFF0000u);
    src->SetPixel(1, 0, 0xFF00FF00u);
    src->SetPixel(2, 0, 0xFF0000FFu);
    auto dst = Bitmap::Create(6, 2);
    DeviceContext dc(*dst);
    dc.StretchBlt({0, 0, 6, 1}, *src, {0, 0, 3, 1});
    const std::uint32_t row[] = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u,
                                 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst->GetPixel(x, 0), row[x]) << x;
    // One source pixel stretched: its neighbours never bleed in.
    dc.StretchBlt({0, 1, 6, 2}, *src, {1, 0, 2, 1});
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst->GetPixel(x, 1), 0xFF00FF00u) << x;
}

TEST(Blit, AlphaBlendWithAndWithoutPerPixelAlpha) {
    auto src = Bitmap::Create(2, 1);
    src->SetPixel(0, 0, 0x00000000u);  // transparent
    src->SetPixel(1, 0, 0x80800000u);  // half red, premultiplied
    auto dst = Filled(2, 2, 0xFF0000FFu);
    DeviceContext dc(*dst);
    dc.AlphaBlend({0, 0, 2, 1}, *src, {0, 0, 2, 1}, 255, true);
    EXPECT_EQ(dst->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_TRUE(Near(dst->GetPixel(1, 0), 0xFF80007Fu));
    // Without per-pixel alpha the colour bytes count as opaque.
    dc.AlphaBlend({0, 1, 2, 2}, *src, {0, 0, 2, 1}, 255, false);
    EXPECT_EQ(dst->GetPixel(0, 1), 0xFF000000u);
    EXPECT_EQ(dst->GetPixel(1, 1), 0xFF800000u);
    // BitBlt copies bytes, alpha included.
    dc.BitBlt(0, 0, 2, 1, *src, 0, 0);
    EXPECT_EQ(dst->GetPixel(0, 0), 0u);
}

TEST(AlphaRepair, PrimeThenFixMarksUntouchedPixelsTransparent) {
    // B, G, R, A bytes: a pixel left as primed, one whose alpha a drawing
    // call cleared, and a tail byte that is not a whole pixel.
    std::uint8_t px[] = {0, 0, 0, 0, 10, 20, 30, 0, 7};
    PrimeAlpha(sizeof px, px);
    EXPECT_EQ(px[3], 1);
    EXPECT_EQ(px[7], 1);
    px[4] = 40;
    px[7] = 0;  // "drawn"
    FixAlphaAfterGdi(sizeof px, px);
    const std::uint8_t expected[] = {0, 0, 0, 0, 40, 20, 30, 255, 7};
    for (std::size_t i = 0; i < sizeof px; ++i) EXPECT_EQ(px[i], expected[i]) << i;
}

TEST(MemoryDib, RefusesAFilledRecordAndFreesItself) {
    ZRMemoryDIB dib;
    ASSERT_TRUE(MakeMemoryDIB(dib, 4, 3));
    EXPECT_EQ(dib.bitmap->Width(), 4);
    EXPECT_FALSE(MakeMemoryDIB(dib, 2, 2));
    FreeMemoryDIB(dib);
    EXPECT_EQ(dib.bitmap, nullptr);
    EXPECT_FALSE(MakeMemoryDIB(dib, 0, 3));
}

}  // namespace
