#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/core/ZRControl.h"
#include "ui/images/ZRResourceManager.h"
#include "ui/support/UiTestUtil.h"

namespace Korvane {
namespace {

using platform::Bitmap;
using platform::DeviceContext;
using platform::Rect;

struct AttrCase {
    const char* what;
    std::wstring list;
    std::function<void(ZRControl&)> check;
};

TEST(ControlAttributes, Table) {
    using namespace platform;
    const AttrCase cases[] = {
        {"align keywords are substrings, applied in order", L"align=\"vcenter\"",
         [](ZRControl& c) { EXPECT_EQ(DT_VCENTER | DT_CENTER, c.GetTextStyle()); }},
        {"vcen singleline leaves horizontal alignment",
         L"align=\"right\" align=\"vcen singleline\"",
         [](ZRControl& c) { EXPECT_EQ(DT_RIGHT | DT_VCENTER | DT_SINGLELINE, c.GetTextStyle()); }},
        {"wordbreak after singleline", L"align=\"singleline wordbreak\"",
         [](ZRControl& c) { EXPECT_EQ(DT_WORDBREAK, c.GetTextStyle()); }},
        {"ellipses", L"endellipsis=\"true\" pathellipsis=\"true\" pathellipsis=\"no\"",
         [](ZRControl& c) { EXPECT_EQ(DT_END_ELLIPSIS, c.GetTextStyle()); }},
        {"pos gives fixed place and size", L"pos=\"10,20,110,60\"",
         [](ZRControl& c) {
             EXPECT_EQ((ZRSize{10, 20}), c.GetFixedXY());
             EXPECT_EQ(100, c.GetFixedWidth());
             EXPECT_EQ(40, c.GetFixedHeight());
         }},
        {"short rectangle reads missing numbers as 0", L"padding=\"1,2\" cut=\"3\"",
         [](ZRControl& c) {
             EXPECT_EQ((Rect{1, 2, 0, 0}), c.GetPadding());
             EXPECT_EQ((Rect{3, 0, 0, 0}), c.GetCut());
         }},
        {"enabled only for exact true", L"enabled=\"True\"",
         [](ZRControl& c) { EXPECT_FALSE(c.IsEnabled()); }},
        {"flags setcursor notfocus", L"flags=\"setcursor notfocus\"",
         [](ZRControl& c) {
             EXPECT_TRUE(c.HasFlag(UIFLAG_SETCURSOR));
             EXPECT_FALSE(c.HasFlag(UIFLAG_FOCUSABLE));
             EXPECT_FALSE(c.HasFlag(UIFLAG_TABSTOP));
         }},
        {"notify and dispatch keywords",
         L"notify=\"click setfocus\" dispatch=\"lbuttondblclk activate\"",
         [](ZRControl& c) {
             EXPECT_TRUE(c.HasNotify(UINOTIFY_CLICK));
             EXPECT_TRUE(c.HasNotify(UINOTIFY_SETFOCUS));
             EXPECT_FALSE(c.HasNotify(UINOTIFY_KILLFOCUS));
             EXPECT_TRUE(c.HasDispatch(UIEVENT_DBLCLICK));
             EXPECT_TRUE(c.HasDispatch(UIEVENT_ACTIVATE));
             EXPECT_FALSE(c.HasDispatch(UIEVENT_BUTTONDOWN));
         }},
        {"float format, topmost also sets top", L"format=\"topmost center\"",
         [](ZRControl& c) {
             EXPECT_EQ(UIFLOAT_TOPMOST | UIFLOAT_TOP | UIFLOAT_CENTER, c.GetFloatFormat());
         }},
        {"colours with and without number sign; background skips blanks",
         L"normaltextcolor=\"FF1F6FB5\" hottextcolor=\"#FF1F6FB5\" hotbkcolor=\"  #FF010203\" "
         L"bordercolor=\"#80FF0000\"",
         [](ZRControl& c) {
             EXPECT_EQ(0xFF1F6FB5u, c.GetTextColor());
             EXPECT_EQ(0xFF1F6FB5u, c.GetHotTextColor());
             EXPECT_EQ(0xFF010203u, c.GetStateBkColor(1));
             EXPECT_EQ(0x80FF0000u, c.GetBorderColor());
         }},
        {"sizes ignore negatives", L"width=\"-5\" height=\"7\" minwidth=\"-1\" maxheight=\"30\"",
         [](ZRControl& c) {
             EXPECT_EQ(0, c.GetFixedWidth());
             EXPECT_EQ(7, c.GetFixedHeight());
             EXPECT_EQ(0, c.GetMinWidth());
             EXPECT_EQ(30, c.GetMaxHeight());
         }},
        {"texts, ids and small settings",
         L"name=\"ok\" text=\"确定\" tooltip=\"tip\" userdata=\"u\" tag=\"-3\" id=\"1001\" "
         L"shortcut=\"Xy\" tooltipdelaytime=\"500\" roundcorner=\"4,6\" bordersize=\"2\" "
         L"rowheight=\"18\"",
         [](ZRControl& c) {
             EXPECT_EQ(L"ok", c.GetName());
             EXPECT_EQ(L"确定", c.GetText());
             EXPECT_EQ(L"tip", c.GetToolTip());
             EXPECT_EQ(L"u", c.GetUserData());
             EXPECT_EQ(-3, c.GetTag());
             EXPECT_EQ(1001, c.GetId());
             EXPECT_EQ(L'X', c.GetShortcut());
             EXPECT_EQ(500, c.GetToolTipDelayTime());
             EXPECT_EQ((ZRSize{4, 6}), c.GetRoundCorner());
             EXPECT_EQ(2, c.GetBorderSize());
             EXPECT_EQ(18, c.GetRowHeight());
         }},
        {"booleans",
         L"caption=\"true\" capture=\"true\" spacereturn=\"true\" htmltext=\"true\" "
         L"customtooltip=\"true\" hasbeenhover=\"true\" float=\"true\" visible=\"false\"",
         [](ZRControl& c) {
             EXPECT_TRUE(c.IsCaption());
             EXPECT_TRUE(c.IsCapture());
             EXPECT_TRUE(c.IsSpaceReturn());
             EXPECT_TRUE(c.IsHtmlText());
             EXPECT_TRUE(c.IsCustomToolTip());
             EXPECT_TRUE(c.HasBeenHover());
             EXPECT_TRUE(c.IsFloat());
             EXPECT_FALSE(c.IsVisible());
         }},
        {"images and fonts by state",
         L"normalimage=\"n.png\" hotimage=\"h.png\" bknormalimage=\"bn.png\" "
         L"bkselectedimage=\"bs.png\" hotfont=\"big\" disabledtextpadding=\"1,1,1,1\"",
         [](ZRControl& c) {
             EXPECT_EQ(L"n.png", c.GetStatusImage(0));
             EXPECT_EQ(L"h.png", c.GetStatusImage(1));
             EXPECT_EQ(L"bn.png", c.GetBkImage(0));
             EXPECT_EQ(L"bs.png", c.GetBkImage(3));
             EXPECT_EQ(L"big", c.GetFontKey(1));
             EXPECT_EQ((Rect{1, 1, 1, 1}), c.GetTextPadding(4));
         }},
        {"two blanks stop the list after the first pair", L"name=\"a\"  text=\"b\"",
         [](ZRControl& c) {
             EXPECT_EQ(L"a", c.GetName());
             EXPECT_EQ(L"", c.GetText());
         }},
        {"a value without quotes is not applied", L"name=\"a\" text=b",
         [](ZRControl& c) {
             EXPECT_EQ(L"a", c.GetName());
             EXPECT_EQ(L"", c.GetText());
         }},
        {"unknown and wrongly cased names are ignored", L"Name=\"x\" glow=\"1\" tag=\"4\"",
         [](ZRControl& c) {
             EXPECT_EQ(L"", c.GetName());
             EXPECT_EQ(4, c.GetTag());
         }},
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZRControl control;
        control.ApplyAttributeList(c.list);
        c.check(control);
    }
}

TEST(ControlBasics, PositionsBitsAndStates) {
    ZRControl c;
    c.SetPos({10, 10, 5, 5});
    EXPECT_EQ((Rect{10, 10, 10, 10}), c.GetPos());
    EXPECT_TRUE(c.HasFlag(UIFLAG_FOCUSABLE));
    EXPECT_THROW(c.HasFlag(5), std::out_of_range);
    EXPECT_THROW(c.SetNotify(26, true), std::out_of_range);
    EXPECT_THROW(c.HasDispatch(20), std::out_of_range);
    EXPECT_EQ(&c, c.GetInterface(UICLASS_CONTROL));
    EXPECT_EQ(nullptr, c.GetInterface(UICLASS_CONTAINER));

    c.SetState(UISTATE_HOT | UISTATE_PUSHED);
    c.SetEnabled(false);
    EXPECT_EQ(0u, c.GetState());
    ZREventMsg e;
    EXPECT_FALSE(c.Activate(e));
    c.SetEnabled(true);
    c.SetVisible(false);
    EXPECT_FALSE(c.Activate(e));
    c.SetVisible(true);
    EXPECT_TRUE(c.Activate(e));

    // Hit testing honours the cut margins.
    c.SetPos({0, 0, 20, 20});
    c.SetCut({2, 2, 2, 2});
    ZRPoint inside{5, 5}, inCut{1, 1};
    auto proc = [](ZRControl* x, void*) -> ZRControl* { return x; };
    EXPECT_EQ(&c, c.FindControl(proc, &inside, UIFIND_HITTEST));
    EXPECT_EQ(nullptr, c.FindControl(proc, &inCut, UIFIND_HITTEST));
    c.SetEnabled(false);
    EXPECT_EQ(nullptr, c.FindControl(proc, &inside, UIFIND_ENABLED));
}

// Painting into a surface, checking pixels away from glyph edges.
class ControlPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = Bitmap::Create(120, 80);
        dc_ = std::make_unique<DeviceContext>(*surface_);
        dc_->ClearRect({0, 0, 120, 80}, 0xFFFFFFFF);
        control_.SetPos({10, 10, 110, 70});
    }
    void Paint() { control_.DoPaint(*dc_, {0, 0, 120, 80}); }
    std::uint32_t At(int x, int y) const { return surface_->GetPixel(x, y); }

    uitest::TempDir dir_;
    std::unique_ptr<Bitmap> surface_;
    std::unique_ptr<DeviceContext> dc_;
    ZRControl control_;
};

TEST_F(ControlPaintTest, BackgroundColourByState) {
    control_.ApplyAttributeList(L"normalbkcolor=\"#FF0000FF\" pushedbkcolor=\"#FF00FF00\"");
    Paint();
    EXPECT_EQ(0xFF0000FFu, At(50, 40));
    EXPECT_EQ(0xFFFFFFFFu, At(5, 5));
    // Hot without a hot colour falls back to the normal colour.
    control_.SetState(UISTATE_HOT);
    Paint();
    EXPECT_EQ(0xFF0000FFu, At(50, 40));
    control_.SetState(UISTATE_HOT | UISTATE_PUSHED);
    Paint();
    EXPECT_EQ(0xFF00FF00u, At(50, 40));
    // Outside the update rectangle nothing is painted.
    dc_->ClearRect({0, 0, 120, 80}, 0xFFFFFFFF);
    control_.DoPaint(*dc_, {0, 0, 5, 5});
    EXPECT_EQ(0xFFFFFFFFu, At(50, 40));
}

TEST_F(ControlPaintTest, BorderWithAlphaAndRoundCorners) {
    control_.ApplyAttributeList(L"bordercolor=\"#80FF0000\" bordersize=\"2\"");
    Paint();
    const std::uint32_t edge = At(10, 40);
    EXPECT_EQ(0xFFu, edge >> 24);
    EXPECT_NEAR(255, static_cast<int>((edge >> 16) & 0xFF), 1);
    EXPECT_NEAR(127, static_cast<int>(edge & 0xFF), 2);
    EXPECT_EQ(0xFFFFFFFFu, At(50, 40));

    dc_->ClearRect({0, 0, 120, 80}, 0xFFFFFFFF);
    ZRControl round;
    round.SetPos({10, 10, 110, 70});
    round.ApplyAttributeList(L"normalbkcolor=\"#FF000000\" roundcorner=\"20,20\"");
    round.DoPaint(*dc_, {0, 0, 120, 80});
    EXPECT_EQ(0xFFFFFFFFu, At(10, 10));
    EXPECT_EQ(0xFFFFFFFFu, At(109, 69));
    EXPECT_EQ(0xFF000000u, At(60, 10));
    EXPECT_EQ(0xFF000000u, At(60, 40));
}

TEST_F(ControlPaintTest, BrokenImagesAreClearedAndTheNextOneIsTried) {
    const std::wstring good = dir_.File("g.png");
    uitest::WritePng(good, 1, 1, {0xFF00FF00});
    control_.ApplyAttributeList(L"normalbkcolor=\"#FF0000FF\" normalimage=\"" +
                                dir_.File("missing.png") + L"\" hotimage=\"" +
                                dir_.File("missing2.png") + L"\" bkhotimage=\"" + good + L"\"");
    control_.SetState(UISTATE_HOT);
    Paint();
    EXPECT_EQ(L"", control_.GetStatusImage(1));
    EXPECT_EQ(L"", control_.GetStatusImage(0));
    EXPECT_EQ(0xFF00FF00u, At(50, 40));  // the hot background image
    control_.SetState(0);
    dc_->ClearRect({0, 0, 120, 80}, 0xFFFFFFFF);
    Paint();
    EXPECT_EQ(0xFF0000FFu, At(50, 40));
}

TEST_F(ControlPaintTest, AnimationStateMovesTheNormalImageSource) {
    // 2 x 1: red, blue. The animation state picks the blue half.
    const std::wstring img = dir_.File("rb.png");
    uitest::WritePng(img, 2, 1, {0xFFFF0000, 0xFF0000FF});
    control_.ApplyAttributeList(L"normalimage=\"file='" + img + L"'\"");
    Paint();
    EXPECT_EQ(0xFFFF0000u, At(20, 40));
    control_.AnimationState() = L"source='1,0,2,1'";
    Paint();
    EXPECT_EQ(0xFF0000FFu, At(20, 40));
    EXPECT_EQ(L"file='" + img + L"'", control_.GetStatusImage(0))
        << "the stored string is not changed";
}

TEST_F(ControlPaintTest, TextUsesTheStateColourAndPadding) {
    control_.ApplyAttributeList(
        L"text=\"\x2588\x2588\x2588\" normaltextcolor=\"#FF000000\" hottextcolor=\"#FFFF0000\" "
        L"normaltextpadding=\"0,0,0,0\" hottextpadding=\"60,0,0,0\" align=\"singleline\" "
        L"normalfont=\"nosuchfont\"");
    Paint();
    // Full blocks: the top-left of the text area is covered in black.
    bool sawBlack = false;
    for (int x = 10; x < 40; ++x) sawBlack |= At(x, 18) == 0xFF000000u;
    EXPECT_TRUE(sawBlack);
    dc_->ClearRect({0, 0, 120, 80}, 0xFFFFFFFF);
    control_.SetState(UISTATE_HOT);
    Paint();
    bool sawRedRight = false, sawAnyLeft = false;
    for (int x = 10; x < 70; ++x) sawAnyLeft |= At(x, 18) != 0xFFFFFFFFu;
    for (int x = 70; x < 110; ++x) sawRedRight |= At(x, 18) == 0xFFFF0000u;
    EXPECT_FALSE(sawAnyLeft);
    EXPECT_TRUE(sawRedRight);
}

}  // namespace
}  // namespace Korvane
