// Scroll-bar geometry, values, mouse handling with its repeat timer and drag,
// and painting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Draw.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRLayouts.h"
#include "ui/images/ZRResourceManager.h"
#include "ui/support/ContainerTestUtil.h"
#include "ui/support/ContainerWindow.h"

namespace Korvane {
namespace {

using containertest::Box;

// --- geometry -------------------------------------------------------------------

struct GeometryCase {
    const char* name;
    bool horizontal;
    ZRRect pos;
    int fixedWidth, fixedHeight;
    bool show1, show2;
    int range, value;
    ZRRect inset;
    ZRRect button1, button2, thumb;
};

TEST(ScrollbarGeometry, PartsFromSizeRangeAndPosition) {
    const GeometryCase cases[] = {
        {"vertical, middle",
         false,
         {0, 0, 16, 200},
         16,
         0,
         true,
         true,
         100,
         50,
         {},
         {0, 0, 16, 16},
         {0, 184, 16, 200},
         {0, 44, 16, 156}},
        {"vertical placed in the window",
         false,
         {300, 40, 316, 240},
         16,
         0,
         true,
         true,
         100,
         50,
         {},
         {300, 40, 316, 56},
         {300, 224, 316, 240},
         {300, 84, 316, 196}},
        {"long range, short thumb",
         false,
         {0, 0, 16, 200},
         16,
         0,
         true,
         true,
         10000,
         0,
         {},
         {0, 0, 16, 16},
         {0, 184, 16, 200},
         {0, 16, 16, 19}},
        {"long range at the end",
         false,
         {0, 0, 16, 200},
         16,
         0,
         true,
         true,
         10000,
         10000,
         {},
         {0, 0, 16, 16},
         {0, 184, 16, 200},
         {0, 181, 16, 184}},
        {"minimum thumb length",
         false,
         {0, 0, 16, 200},
         16,
         30,
         true,
         true,
         10000,
         0,
         {},
         {0, 0, 16, 16},
         {0, 184, 16, 200},
         {0, 16, 16, 46}},
        {"minimum longer than the track is pulled back to the end",
         false,
         {0, 0, 16, 60},
         16,
         40,
         true,
         true,
         10,
         0,
         {},
         {0, 0, 16, 16},
         {0, 44, 16, 60},
         {0, 4, 16, 44}},
        {"no range, no thumb",
         false,
         {0, 0, 16, 200},
         16,
         0,
         true,
         true,
         0,
         0,
         {},
         {0, 0, 16, 16},
         {0, 184, 16, 200},
         {}},
        {"buttons hidden",
         false,
         {0, 0, 16, 100},
         16,
         0,
         false,
         false,
         100,
         100,
         {},
         {0, 0, 0, 0},
         {0, 100, 0, 100},
         {0, 50, 16, 100}},
        {"inset on the left",
         false,
         {0, 0, 27, 200},
         16,
         0,
         true,
         true,
         100,
         0,
         {11, 0, 0, 0},
         {11, 0, 27, 16},
         {11, 184, 27, 200},
         {11, 16, 27, 128}},
        {"vertical too short",
         false,
         {0, 0, 16, 20},
         16,
         0,
         true,
         true,
         100,
         0,
         {},
         {0, 0, 16, 10},
         {0, 10, 16, 20},
         {}},
        {"horizontal, middle",
         true,
         {0, 0, 200, 16},
         0,
         16,
         true,
         true,
         100,
         50,
         {},
         {0, 0, 16, 16},
         {184, 0, 200, 16},
         {44, 0, 156, 16}},
        {"horizontal too short",
         true,
         {0, 0, 20, 16},
         0,
         16,
         true,
         true,
         100,
         0,
         {},
         {0, 0, 10, 16},
         {10, 0, 20, 16},
         {}},
        {"horizontal too short, second button hidden",
         true,
         {0, 0, 20, 16},
         0,
         16,
         true,
         false,
         100,
         0,
         {},
         {0, 0, 10, 16},
         {20, 0, 20, 0},
         {}},
        {"horizontal, minimum thumb length",
         true,
         {0, 0, 200, 16},
         40,
         16,
         true,
         true,
         10000,
         10000,
         {},
         {0, 0, 16, 16},
         {184, 0, 200, 16},
         {144, 0, 184, 16}},
    };
    for (const GeometryCase& c : cases) {
        ZRScrollbar bar;
        bar.SetHorizontal(c.horizontal);
        bar.SetFixedWidth(c.fixedWidth);
        bar.SetFixedHeight(c.fixedHeight);
        bar.SetShowButton1(c.show1);
        bar.SetShowButton2(c.show2);
        bar.SetBarInset(c.inset);
        bar.SetScrollRange(c.range);
        bar.SetScrollPos(c.value);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.GetButton1Rect(), c.button1) << c.name;
        EXPECT_EQ(bar.GetButton2Rect(), c.button2) << c.name;
        EXPECT_EQ(bar.GetThumbRect(), c.thumb) << c.name;
    }
}

TEST(ScrollbarGeometry, HugeRangesDoNotOverflow) {
    ZRScrollbar bar;
    bar.SetScrollRange(2000000000);
    bar.SetScrollPos(1999999999);
    bar.SetPos({0, 0, 16, 2000});
    const ZRRect t = bar.GetThumbRect();
    EXPECT_GE(t.top, 16);
    EXPECT_LE(t.bottom, 1984);
}

// --- values -----------------------------------------------------------------------

TEST(ScrollbarValues, AttributesClampAndOrientation) {
    ZRScrollbar bar;
    EXPECT_FALSE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetFixedHeight(), 0);
    EXPECT_EQ(bar.GetScrollRange(), 100);
    EXPECT_EQ(bar.GetLineSize(), 8);
    EXPECT_EQ(bar.GetClass(), UICLASS_SCROLLBAR);
    EXPECT_EQ(bar.GetInterface(UICLASS_SCROLLBAR), &bar);
    EXPECT_EQ(bar.GetInterface(UICLASS_CONTROL), &bar);
    EXPECT_EQ(bar.GetInterface(UICLASS_CONTAINER), nullptr);

    bar.SetAttribute(L"value", L"500");
    EXPECT_EQ(bar.GetScrollPos(), 100);
    bar.SetAttribute(L"value", L"-3");
    EXPECT_EQ(bar.GetScrollPos(), 0);
    bar.SetAttribute(L"value", L"70");
    bar.SetAttribute(L"range", L"40");
    EXPECT_EQ(bar.GetScrollPos(), 40);
    bar.SetAttribute(L"range", L"-9");
    EXPECT_EQ(bar.GetScrollRange(), 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    bar.SetAttribute(L"linesize", L"21");
    EXPECT_EQ(bar.GetLineSize(), 21);
    bar.SetAttribute(L"showbutton1", L"false");
    bar.SetAttribute(L"showbutton2", L"yes");
    EXPECT_FALSE(bar.GetShowButton1());
    EXPECT_FALSE(bar.GetShowButton2());
    bar.SetAttribute(L"inset", L"11,0,2,3");
    EXPECT_EQ(bar.GetBarInset(), (ZRRect{11, 0, 2, 3}));
    bar.SetAttribute(L"width", L"12");  // reaches the control base
    EXPECT_EQ(bar.GetFixedWidth(), 12);

    bar.SetAttribute(L"hor", L"true");
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetFixedWidth(), 0);
    EXPECT_EQ(bar.GetFixedHeight(), 16);
    bar.SetAttribute(L"hor", L"false");
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetFixedHeight(), 0);
    // A size already given is kept.
    ZRScrollbar thin;
    thin.SetFixedHeight(9);
    thin.SetHorizontal(true);
    EXPECT_EQ(thin.GetFixedHeight(), 9);
    EXPECT_EQ(thin.GetFixedWidth(), 16);
}

TEST(ScrollbarValues, OrientationChangeAsksTheOwnerForALayout) {
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    c.SetPos({0, 0, 50, 50});
    ASSERT_FALSE(c.IsUpdateNeeded());
    c.GetVerticalScrollBar()->SetHorizontal(true);
    EXPECT_TRUE(c.IsUpdateNeeded());
}

// --- events without a window ---------------------------------------------------------

ZREventMsg At(int code, int x, int y, platform::WParam wParam = 0) {
    ZREventMsg e;
    e.code = code;
    e.x = x;
    e.y = y;
    e.wParam = wParam;
    return e;
}

void Tick(ZRScrollbar& bar, int count = 1) {
    for (int i = 0; i < count; ++i) {
        ZREventMsg e = At(UIEVENT_TIMER, 0, 0, UISCROLLBAR_TIMERID);
        bar.HandleEvent(e);
    }
}

TEST(ScrollbarMouse, HeldButtonStepsAtPressThenRepeatsFromTheSixthTick) {
    ZRScrollbar bar;
    bar.SetScrollRange(1000);
    bar.SetPos({0, 0, 16, 200});
    ZREventMsg down = At(UIEVENT_BUTTONDOWN, 8, 190);
    bar.HandleEvent(down);
    EXPECT_EQ(bar.GetScrollPos(), 8);
    EXPECT_TRUE(bar.GetButton2State() & UISTATE_PUSHED);
    for (int tick = 1; tick <= 5; ++tick) {
        Tick(bar);
        EXPECT_EQ(bar.GetScrollPos(), 8) << "tick " << tick;
    }
    Tick(bar);
    EXPECT_EQ(bar.GetScrollPos(), 16);
    Tick(bar, 3);
    EXPECT_EQ(bar.GetScrollPos(), 40);
    ZREventMsg up = At(UIEVENT_BUTTONUP, 8, 190);
    bar.HandleEvent(up);
    EXPECT_FALSE(bar.GetButton2State() & UISTATE_PUSHED);
    EXPECT_EQ(bar.GetRepeatTicks(), 0);

    // The first button steps back by the line size.
    ZREventMsg back = At(UIEVENT_BUTTONDOWN, 8, 4);
    bar.HandleEvent(back);
    EXPECT_EQ(bar.GetScrollPos(), 32);
}

TEST(ScrollbarMouse, RailPressesPageByTheBarLengthWithoutOwner) {
    ZRScrollbar bar;
    bar.SetScrollRange(1000);
    bar.SetPos({0, 0, 16, 200});
    ZREventMsg below = At(UIEVENT_BUTTONDOWN, 8, 150);
    bar.HandleEvent(below);
    EXPECT_EQ(bar.GetScrollPos(), 200);
    ZREventMsg up = At(UIEVENT_BUTTONUP, 8, 150);
    bar.HandleEvent(up);
    const int thumbTop = bar.GetThumbRect().top;
    ZREventMsg above = At(UIEVENT_BUTTONDOWN, 8, thumbTop - 1);
    bar.HandleEvent(above);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST(ScrollbarMouse, OwnerReceivesTheSteps) {
    ZRVerticalLayout list;
    list.EnableScrollBar(true, false);
    for (int i = 0; i < 20; ++i) list.Add(new Box({.height = 50}));
    list.SetPos({0, 0, 100, 200});
    ZRScrollbar* bar = list.GetVerticalScrollBar();
    bar->SetLineSize(30);
    ZREventMsg button2 = At(UIEVENT_BUTTONDOWN, 90, 195);
    bar->HandleEvent(button2);
    EXPECT_EQ(list.GetScrollPos().cy, 30);
    EXPECT_EQ(list.GetItemAt(0)->GetPos().top, -30);
    ZREventMsg up = At(UIEVENT_BUTTONUP, 90, 195);
    bar->HandleEvent(up);
    ZREventMsg rail = At(UIEVENT_BUTTONDOWN, 90, 150);
    bar->HandleEvent(rail);
    EXPECT_EQ(list.GetScrollPos().cy, 230);
}

TEST(ScrollbarMouse, DraggingWithHiddenButtonsMapsTheTrackToTheRange) {
    ZRScrollbar bar;
    bar.SetShowButton1(false);
    bar.SetShowButton2(false);
    bar.SetScrollRange(100);
    bar.SetPos({0, 0, 16, 100});  // thumb 50 long: track 50
    ASSERT_EQ(bar.GetThumbRect(), (ZRRect{0, 0, 16, 50}));
    ZREventMsg down = At(UIEVENT_BUTTONDOWN, 8, 10);
    bar.HandleEvent(down);
    EXPECT_EQ(bar.GetThumbState() & (UISTATE_PUSHED | UISTATE_CAPTURED),
              UISTATE_PUSHED | UISTATE_CAPTURED);
    ZREventMsg move = At(UIEVENT_MOUSEMOVE, 8, 35);
    bar.HandleEvent(move);
    EXPECT_EQ(bar.GetScrollPos(), 0);  // moves on the next tick
    Tick(bar);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    EXPECT_EQ(bar.GetThumbRect(), (ZRRect{0, 25, 16, 75}));
    // Offsets are from the press point, not from the last move.
    move = At(UIEVENT_MOUSEMOVE, 8, 60);
    bar.HandleEvent(move);
    Tick(bar);
    EXPECT_EQ(bar.GetScrollPos(), 100);
    move = At(UIEVENT_MOUSEMOVE, 8, 500);
    bar.HandleEvent(move);
    Tick(bar);
    EXPECT_EQ(bar.GetScrollPos(), 100);
    move = At(UIEVENT_MOUSEMOVE, 8, 0);
    bar.HandleEvent(move);
    Tick(bar);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    ZREventMsg up = At(UIEVENT_BUTTONUP, 8, 0);
    bar.HandleEvent(up);
    EXPECT_EQ(bar.GetThumbState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
}

TEST(ScrollbarMouse, DragOfAnOwnedBarScrollsTheOwner) {
    ZRVerticalLayout list;
    list.EnableScrollBar(true, false);
    list.Add(new Box({.height = 400}));
    list.SetPos({0, 0, 100, 200});  // range 200; bar 200 high, thumb 168 * 200 / 400 = 84
    ZRScrollbar* bar = list.GetVerticalScrollBar();
    ASSERT_EQ(bar->GetThumbRect(), (ZRRect{84, 16, 100, 100}));
    ZREventMsg down = At(UIEVENT_BUTTONDOWN, 90, 20);
    bar->HandleEvent(down);
    ZREventMsg move = At(UIEVENT_MOUSEMOVE, 90, 62);  // 42 of a track of 84: half the range
    bar->HandleEvent(move);
    Tick(*bar);
    EXPECT_EQ(list.GetScrollPos().cy, 100);
    EXPECT_EQ(list.GetItemAt(0)->GetPos().top, -100);
}

TEST(ScrollbarMouse, HotStatesAndDisabling) {
    ZRScrollbar bar;
    bar.SetPos({0, 0, 16, 200});
    ZREventMsg enter = At(UIEVENT_MOUSEENTER, 8, 100);  // on the thumb (44..156)
    bar.HandleEvent(enter);
    EXPECT_TRUE(bar.GetButton1State() & UISTATE_HOT);
    EXPECT_TRUE(bar.GetButton2State() & UISTATE_HOT);
    EXPECT_TRUE(bar.GetThumbState() & UISTATE_HOT);
    ZREventMsg off = At(UIEVENT_MOUSEMOVE, 8, 170);
    bar.HandleEvent(off);
    EXPECT_FALSE(bar.GetThumbState() & UISTATE_HOT);
    ZREventMsg on = At(UIEVENT_MOUSEMOVE, 8, 60);
    bar.HandleEvent(on);
    EXPECT_TRUE(bar.GetThumbState() & UISTATE_HOT);
    ZREventMsg leave = At(UIEVENT_MOUSELEAVE, 50, 50);
    bar.HandleEvent(leave);
    EXPECT_EQ(bar.GetButton1State() | bar.GetButton2State() | bar.GetThumbState(), 0u);

    bar.HandleEvent(enter);
    ZREventMsg down = At(UIEVENT_BUTTONDOWN, 8, 4);
    bar.HandleEvent(down);
    bar.SetEnabled(false);
    EXPECT_EQ(bar.GetButton1State() | bar.GetButton2State() | bar.GetThumbState(), 0u);
    // A disabled bar ignores presses.
    const int before = bar.GetScrollPos();
    ZREventMsg again = At(UIEVENT_BUTTONDOWN, 8, 190);
    bar.HandleEvent(again);
    EXPECT_EQ(bar.GetScrollPos(), before);
    EXPECT_EQ(bar.GetButton2State(), 0u);
}

// --- painting ---------------------------------------------------------------------

struct Surface {
    Surface(int w, int h) : bitmap(platform::Bitmap::Create(w, h)), dc(*bitmap) {
        dc.ClearRect({0, 0, w, h}, 0xFFFFFFFFu);
    }
    std::uint32_t At(int x, int y) const { return bitmap->GetPixel(x, y); }
    std::unique_ptr<platform::Bitmap> bitmap;
    platform::DeviceContext dc;
};

std::wstring SolidImage(const std::wstring& name, std::uint32_t argb) {
    auto rec = std::make_shared<ZRImageRecord>();
    rec->bitmap = platform::Bitmap::Create(4, 4);
    rec->width = rec->height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) rec->bitmap->SetPixel(x, y, argb);
    }
    rec->bitmap->MarkDirty();
    ZRResourceManager::Instance().AddImageByName(name, rec);
    return name;
}

TEST(ScrollbarPaint, OutlinesWithoutImages) {
    ZRScrollbar bar;
    bar.SetPos({10, 0, 26, 200});
    Surface s(40, 200);
    bar.DoPaint(s.dc, {0, 0, 40, 200});
    const std::uint32_t outline = UISCROLLBAR_OUTLINE_COLOR;
    // Both buttons and the thumb (16..128) have 2-pixel frames.
    for (ZRPoint p : {ZRPoint{10, 0}, ZRPoint{11, 8}, ZRPoint{25, 15}, ZRPoint{18, 199},
                      ZRPoint{10, 16}, ZRPoint{25, 127}, ZRPoint{18, 17}}) {
        EXPECT_EQ(s.At(p.x, p.y), outline) << p.x << "," << p.y;
    }
    // Inside the frames and on the rail between them: nothing.
    for (ZRPoint p :
         {ZRPoint{18, 8}, ZRPoint{18, 30}, ZRPoint{18, 100}, ZRPoint{18, 170}, ZRPoint{5, 100}}) {
        EXPECT_EQ(s.At(p.x, p.y), 0xFFFFFFFFu) << p.x << "," << p.y;
    }
}

TEST(ScrollbarPaint, StateImagesFallBackToNormal) {
    const std::wstring green = SolidImage(L"containers-test-green", 0xFF00FF00u);
    const std::wstring blue = SolidImage(L"containers-test-blue", 0xFF0000FFu);
    const std::wstring red = SolidImage(L"containers-test-red", 0xFFFF0000u);
    ZRScrollbar bar;
    bar.SetAttribute(L"bknormalimage", red);
    bar.SetAttribute(L"thumbnormalimage", green);
    bar.SetAttribute(L"thumbhotimage", L"containers-test-missing");
    bar.SetAttribute(L"button1normalimage", green);
    bar.SetAttribute(L"button1hotimage", blue);
    bar.SetPos({0, 0, 16, 200});
    ZREventMsg enter = At(UIEVENT_MOUSEENTER, 8, 100);
    bar.HandleEvent(enter);
    Surface s(16, 200);
    bar.DoPaint(s.dc, {0, 0, 16, 200});
    EXPECT_EQ(s.At(8, 8), 0xFF0000FFu);                  // hot first button
    EXPECT_EQ(s.At(8, 100), 0xFF00FF00u);                // hot thumb image missing: the normal one
    EXPECT_EQ(s.At(8, 150), 0xFFFF0000u);                // background below the thumb (16..128)
    EXPECT_EQ(s.At(0, 184), UISCROLLBAR_OUTLINE_COLOR);  // second button: no image

    // Disabled: the disabled background image wins when it draws.
    bar.SetAttribute(L"bkdisabledimage", blue);
    bar.SetEnabled(false);
    Surface d(16, 200);
    bar.DoPaint(d.dc, {0, 0, 16, 200});
    EXPECT_EQ(d.At(8, 150), 0xFF0000FFu);
    EXPECT_EQ(d.At(8, 8), 0xFF00FF00u);  // no disabled button image: the normal one
}

TEST(ScrollbarPaint, RailIsABandAcrossTheMiddleOfTheThumb) {
    const std::wstring green = SolidImage(L"containers-test-thumb", 0xFF00FF00u);
    const std::wstring blue = SolidImage(L"containers-test-rail", 0xFF0000FFu);
    struct Case {
        const char* name;
        int width;
        const wchar_t* inset;
        int bandTop;  // the thumb is 16..128, its middle 72
        int left;
    };
    const Case cases[] = {
        {"plain: 72 - 16 / 2", 16, L"0,0,0,0", 64, 0},
        {"inset 11: 72 - (16 - 11) / 2", 27, L"11,0,0,0", 70, 11},
    };
    for (const Case& c : cases) {
        ZRScrollbar bar;
        bar.SetAttribute(L"thumbnormalimage", green);
        bar.SetAttribute(L"railnormalimage", blue);
        bar.SetAttribute(L"inset", c.inset);
        bar.SetPos({0, 0, c.width, 200});
        ASSERT_EQ(bar.GetThumbRect(), (ZRRect{c.left, 16, c.width, 128})) << c.name;
        Surface s(c.width, 200);
        bar.DoPaint(s.dc, {0, 0, c.width, 200});
        const int x = c.left + 8;
        EXPECT_EQ(s.At(x, c.bandTop - 1), 0xFF00FF00u) << c.name;
        EXPECT_EQ(s.At(x, c.bandTop), 0xFF0000FFu) << c.name;
        EXPECT_EQ(s.At(x, c.bandTop + 15), 0xFF0000FFu) << c.name;
        EXPECT_EQ(s.At(x, c.bandTop + 16), 0xFF00FF00u) << c.name;
    }
}

// --- through the paint manager -----------------------------------------------------

class ScrollbarWindow : public containertest::OffscreenWindowTest {};

TEST_F(ScrollbarWindow, HoldingTheButtonRepeatsEveryFiftyMilliseconds) {
    auto* list = new ZRVerticalLayout;
    list->EnableScrollBar(true, false);
    for (int i = 0; i < 100; ++i) list->Add(new Box({.height = 20}));
    Open(list, 200, 200);
    ZRScrollbar* bar = list->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    ASSERT_EQ(bar->GetPos(), (ZRRect{184, 0, 200, 200}));
    bar->SetLineSize(10);

    MoveTo(190, 195);
    Press();
    EXPECT_EQ(list->GetScrollPos().cy, 10);
    for (int tick = 1; tick <= 5; ++tick) {
        Advance(50);
        EXPECT_EQ(list->GetScrollPos().cy, 10) << "tick " << tick;
    }
    Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 20);
    Advance(50);
    Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 40);
    // The release ends the repeat even outside the bar (the mouse is captured).
    MoveTo(20, 20);
    Release();
    for (int tick = 0; tick < 10; ++tick) Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 40);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().top, -40);
}

TEST_F(ScrollbarWindow, HeldRailPressPagesTowardsThePointerAndStopsUnderIt) {
    auto* list = new ZRVerticalLayout;
    list->EnableScrollBar(true, false);
    for (int i = 0; i < 50; ++i) list->Add(new Box({.height = 20}));
    Open(list, 200, 200);  // range 800; page 200; thumb 33 long
    MoveTo(190, 100);
    Press();
    EXPECT_EQ(list->GetScrollPos().cy, 200);  // thumb now 49..82
    for (int tick = 1; tick <= 5; ++tick) Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 200);
    Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 400);  // thumb now 83..116, under the pointer
    for (int tick = 0; tick < 20; ++tick) Advance(50);
    EXPECT_EQ(list->GetScrollPos().cy, 400);
    Release();
}

}  // namespace
}  // namespace Korvane
