#include <gtest/gtest.h>

#include <functional>

#include "ui/images/ZRImageString.h"

namespace Korvane {
namespace {

using platform::Rect;

struct ParseCase {
    const char* what;
    std::wstring image;
    std::wstring modify;
    std::function<void(const ZRImageSettings&)> check;
};

TEST(ImageString, ParseTable) {
    const ParseCase cases[] = {
        {"bare name is the file", L"skin/bg.png", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(L"skin/bg.png", s.name);
             EXPECT_TRUE(s.resType.empty());
             EXPECT_EQ(255, s.fade);
         }},
        {"resource with dest", L"res='131' restype='PNG' dest='3,3,55,55'", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(L"131", s.name);
             EXPECT_EQ(L"PNG", s.resType);
             EXPECT_EQ((Rect{3, 3, 55, 55}), s.dest);
         }},
        {"file and res share a slot, the later wins", L"file='a.png' res='7'", L"",
         [](const ZRImageSettings& s) { EXPECT_EQ(L"7", s.name); }},
        {"mixed bare name and pairs finds no file", L"a.png mask='#FFFF00FF'", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(L"a.png mask='#FFFF00FF'", s.name);
             EXPECT_EQ(0u, s.mask);
         }},
        {"pair without closing apostrophe stops, earlier pairs stay",
         L"file='x.png' hole='true' fade='12", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(L"x.png", s.name);
             EXPECT_TRUE(s.hole);
             EXPECT_EQ(255, s.fade);
         }},
        {"fade keeps the low byte", L"file='x.png' fade='300'", L"",
         [](const ZRImageSettings& s) { EXPECT_EQ(44, s.fade); }},
        {"colours with and without number sign", L"file='x' mask='#FFFF00FF' rgnmask='FF0000FF'",
         L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(0xFFFF00FFu, s.mask);
             EXPECT_EQ(0xFF0000FFu, s.rgnMask);
         }},
        {"booleans only for exact true",
         L"file='x' encrypt='True' hole='true' reverse='1' right='true'", L"",
         [](const ZRImageSettings& s) {
             EXPECT_FALSE(s.encrypt);
             EXPECT_TRUE(s.hole);
             EXPECT_FALSE(s.reverse);
             EXPECT_TRUE(s.right);
         }},
        {"empty value is skipped", L"file='x' fade='' corner='1,2,3,4'", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(255, s.fade);
             EXPECT_EQ((Rect{1, 2, 3, 4}), s.corner);
         }},
        {"unknown keys skipped, case-sensitive", L"file='x' Fade='10' glow='1' source='0,0,14,12'",
         L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(255, s.fade);
             EXPECT_EQ((Rect{0, 0, 14, 12}), s.source);
         }},
        {"any single separator, short lists read as zero", L"file='x' dest='1;2 3x4' corner='5,6'",
         L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ((Rect{1, 2, 3, 4}), s.dest);
             EXPECT_EQ((Rect{5, 6, 0, 0}), s.corner);
         }},
        {"two blanks end the parse", L"file='x'  fade='10'", L"",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(L"x", s.name);
             EXPECT_EQ(255, s.fade);
         }},
        {"modify string overrides", L"file='x' fade='10' source='0,0,1,1'",
         L"fade='20' rotate='12.5'",
         [](const ZRImageSettings& s) {
             EXPECT_EQ(20, s.fade);
             EXPECT_DOUBLE_EQ(12.5, s.rotate);
             EXPECT_EQ((Rect{0, 0, 1, 1}), s.source);
         }},
        {"remaining keys",
         L"file='x' icon='true' iconsize='16' alphaClose='true' round='6' rgnimage='r.png' "
         L"rgnrestype='PNG' rolltext='-4'",
         L"",
         [](const ZRImageSettings& s) {
             EXPECT_TRUE(s.icon);
             EXPECT_EQ(16, s.iconSize);
             EXPECT_TRUE(s.alphaClose);
             EXPECT_EQ(6, s.round);
             EXPECT_EQ(L"r.png", s.rgnImage);
             EXPECT_EQ(L"PNG", s.rgnResType);
             EXPECT_EQ(-4, s.rollText);
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(ParseImageSettings(c.image, c.modify));
    }
}

TEST(ImageString, SingleKeyReaders) {
    // Keys are found anywhere, also inside a longer key name.
    EXPECT_EQ(0xFF0000FFu, ImageStringGetMask(L"file='a' rgnmask='#FF0000FF'"));
    EXPECT_EQ(L"BMP", ImageStringGetResType(L"rgnrestype='BMP'"));
    EXPECT_EQ(131, ImageStringGetRes(L"res='131' restype='PNG'"));
    EXPECT_EQ(L"PNG", ImageStringGetResType(L"res='131' restype='PNG'"));
    EXPECT_EQ(L"a b.png", ImageStringGetFile(L"file='a b.png'"));
    EXPECT_TRUE(ImageStringGetEncrypt(L"file='a' encrypt='true'"));
    EXPECT_EQ((Rect{1, 2, 3, 4}), ImageStringGetCorner(L"corner='1,2,3,4'"));
    EXPECT_EQ((Rect{0, 0, 14, 12}),
              ImageStringGetSource(L"source='0,0,14,12"));  // value runs to the end
    EXPECT_DOUBLE_EQ(-30.25, ImageStringGetRotate(L"rotate='-30.25'"));
    EXPECT_EQ(7, ImageStringGetRollText(L"rolltext='7'"));
    // Absent or empty values leave the defaults.
    EXPECT_EQ(0, ImageStringGetRes(L"bare.png"));
    EXPECT_EQ(0u, ImageStringGetMask(L"mask=''"));
    EXPECT_EQ(Rect{}, ImageStringGetSource(L""));

    ZRImageModifier m;
    ParseImageModifier(L"round='4,9'", kImageKeyRound, m);
    EXPECT_EQ(4, m.round[0]);
    EXPECT_EQ(9, m.round[1]);
    ZRImageModifier none;
    ParseImageModifier(L"fade='3'", kImageKeyCount, none);  // bad index: nothing
    EXPECT_EQ(0, none.number);
}

TEST(ImageString, SettersReplaceOrAppend) {
    std::wstring s = L"res='5' restype='PNG'";
    ImageStringSetSource(s, {14, 0, 28, 12});
    EXPECT_EQ(L"res='5' restype='PNG' source='14,0,28,12'", s);
    ImageStringSetSource(s, {0, 0, 14, 12});
    EXPECT_EQ(L"res='5' restype='PNG' source='0,0,14,12'", s);

    std::wstring roll;
    ImageStringSetRollText(roll, 3);
    EXPECT_EQ(L"rolltext='3'", roll);
    ImageStringSetRollText(roll, 0);
    EXPECT_EQ(L"rolltext='0'", roll);

    std::wstring rot = L"rotate='1.000000' fade='9'";
    ImageStringSetRotate(rot, 90.5);
    EXPECT_EQ(L"rotate='90.500000' fade='9'", rot);
    // A pair whose closing apostrophe is missing is replaced to the end.
    std::wstring broken = L"fade='9' rolltext='12";
    ImageStringSetRollText(broken, 4);
    EXPECT_EQ(L"fade='9' rolltext='4'", broken);
}

TEST(ImageString, ValueReaders) {
    EXPECT_EQ(-12, ParseDecimalPrefix(L"  -12px"));
    EXPECT_EQ(0, ParseDecimalPrefix(L"abc"));
    EXPECT_EQ(2147483647, ParseDecimalPrefix(L"99999999999"));
    EXPECT_EQ(0xFF1F6FB5u, ParseHexColor(L"#FF1F6FB5"));
    EXPECT_EQ(0xFF1F6FB5u, ParseHexColor(L"FF1F6FB5"));
    EXPECT_EQ(0xABu, ParseHexColor(L"#abz1"));
}

}  // namespace
}  // namespace Korvane
