// The container's child list, tree bookkeeping, scroll bars after a layout,
// scrolling, keys and wheel, painting order and searching.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Draw.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/support/ContainerTestUtil.h"

namespace Korvane {
namespace {

using containertest::Box;
using containertest::BoxSpec;
using containertest::Positions;

// --- child list ---------------------------------------------------------------

TEST(ContainerItems, AddInsertAndLookUp) {
    ZRContainer c;
    auto* a = new Box();
    auto* b = new Box();
    auto* d = new Box();
    auto* e = new Box();
    EXPECT_FALSE(c.Add(nullptr));
    EXPECT_FALSE(c.AddAt(nullptr, 0));
    EXPECT_TRUE(c.Add(a));
    EXPECT_TRUE(c.AddAt(b, -5));  // front
    EXPECT_TRUE(c.AddAt(d, 99));  // end
    EXPECT_TRUE(c.AddAt(e, 1));   // before the second
    EXPECT_EQ(c.GetCount(), 4);
    const std::vector<ZRControl*> order{c.GetItemAt(0), c.GetItemAt(1), c.GetItemAt(2),
                                        c.GetItemAt(3)};
    EXPECT_EQ(order, (std::vector<ZRControl*>{b, e, a, d}));
    EXPECT_EQ(a->GetParent(), &c);
    EXPECT_EQ(c.GetItemAt(-1), nullptr);
    EXPECT_EQ(c.GetItemAt(4), nullptr);
    EXPECT_EQ(c.GetItemIndex(d), 3);
    Box stranger;
    EXPECT_EQ(c.GetItemIndex(&stranger), -1);
    EXPECT_EQ(c.GetItemIndex(nullptr), -1);
}

TEST(ContainerItems, RemoveDeletesUnderAutoDestroyOnly) {
    bool aGone = false, bGone = false, cGone = false;
    auto* a = new Box();
    a->destroyed = &aGone;
    auto* b = new Box();
    b->destroyed = &bGone;
    auto* kept = new Box();
    kept->destroyed = &cGone;
    {
        ZRContainer c;
        c.Add(a);
        c.Add(b);
        Box stranger;
        EXPECT_FALSE(c.Remove(&stranger));
        EXPECT_FALSE(c.Remove(nullptr));
        EXPECT_FALSE(c.RemoveAt(2));
        EXPECT_FALSE(c.RemoveAt(-1));
        EXPECT_EQ(c.GetCount(), 2);
        EXPECT_TRUE(c.RemoveAt(0));
        EXPECT_TRUE(aGone);
        EXPECT_EQ(c.GetItemAt(0), b);

        c.SetAutoDestroy(false);
        c.Add(kept);
        EXPECT_TRUE(c.Remove(kept));
        EXPECT_FALSE(cGone);
        c.SetAutoDestroy(true);
    }
    // The destructor deletes what is left.
    EXPECT_TRUE(bGone);
    EXPECT_FALSE(cGone);
    delete kept;
}

TEST(ContainerItems, SetItemAtReplacesAndSetItemIndexMoves) {
    bool oldGone = false;
    ZRContainer c;
    auto* first = new Box();
    first->destroyed = &oldGone;
    auto* second = new Box();
    auto* last = new Box({.width = 17});
    last->SetName(L"last");
    c.Add(first);
    c.Add(second);
    c.Add(last);

    auto* replacement = new Box();
    EXPECT_FALSE(c.SetItemAt(3, replacement));
    EXPECT_FALSE(c.SetItemAt(-1, replacement));
    EXPECT_TRUE(c.SetItemAt(0, replacement));
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(c.GetItemAt(0), replacement);
    EXPECT_EQ(replacement->GetParent(), &c);

    EXPECT_TRUE(c.SetItemIndex(last, 0));
    EXPECT_EQ(c.GetItemAt(0), last);
    EXPECT_EQ(c.GetItemAt(1), replacement);
    EXPECT_EQ(c.GetItemAt(2), second);
    EXPECT_EQ(last->GetName(), L"last");
    EXPECT_EQ(last->GetFixedWidth(), 17);
    EXPECT_TRUE(c.SetItemIndex(last, 10));
    EXPECT_EQ(c.GetItemAt(2), last);
    Box stranger;
    EXPECT_FALSE(c.SetItemIndex(&stranger, 0));
    EXPECT_EQ(c.GetCount(), 3);
}

TEST(ContainerItems, WhichChangesAskForALayout) {
    ZRPaintManager manager;
    ZRVerticalLayout c;
    c.SetManager(&manager);
    c.SetPos({0, 0, 10, 10});
    EXPECT_FALSE(c.IsUpdateNeeded());
    auto* a = new Box();
    c.Add(a);
    EXPECT_TRUE(c.IsUpdateNeeded());
    EXPECT_TRUE(manager.IsUpdateNeeded());
    EXPECT_EQ(a->GetManager(), &manager);
    c.SetPos({0, 0, 10, 10});
    EXPECT_FALSE(c.IsUpdateNeeded());
    c.Remove(a);
    EXPECT_TRUE(c.IsUpdateNeeded());
    c.SetPos({0, 0, 10, 10});

    c.Add(new Box());
    c.SetPos({0, 0, 10, 10});
    c.SetItemAt(0, new Box());
    c.SetInset({1, 1, 1, 1});
    c.SetChildPadding(3);
    EXPECT_FALSE(c.IsUpdateNeeded());
    c.RemoveAll();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_FALSE(c.IsUpdateNeeded());
}

TEST(ContainerItems, ManagerParentAndVisibilityReachChildrenAndBars) {
    ZRPaintManager manager;
    ZRHorizontalLayout outer;
    auto* inner = new ZRVerticalLayout;
    auto* leaf = new Box();
    inner->Add(leaf);
    outer.Add(inner);
    outer.EnableScrollBar(true, true);
    outer.SetManager(&manager);
    EXPECT_EQ(leaf->GetManager(), &manager);
    EXPECT_EQ(outer.GetVerticalScrollBar()->GetManager(), &manager);
    EXPECT_EQ(outer.GetHorizontalScrollBar()->GetManager(), &manager);
    EXPECT_EQ(outer.GetVerticalScrollBar()->GetOwner(), &outer);
    EXPECT_EQ(outer.GetHorizontalScrollBar()->GetParent(), &outer);

    outer.SetVisible(false);
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_TRUE(outer.GetVerticalScrollBar()->IsInternVisible());
    // A child shown while its parent is hidden stays hidden.
    inner->SetVisible(true);
    EXPECT_FALSE(leaf->IsVisible());
    outer.SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());
    inner->SetVisible(false);
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_TRUE(outer.IsVisible());
}

// --- scroll bars after a layout -------------------------------------------------

// A column of `count` children of `height` each in a container 100 x `view`.
std::unique_ptr<ZRVerticalLayout> Column(int count, int height, int view) {
    auto c = std::make_unique<ZRVerticalLayout>();
    c->EnableScrollBar(true, false);
    for (int i = 0; i < count; ++i) c->Add(new Box({.height = height}));
    c->SetPos({0, 0, 100, view});
    return c;
}

TEST(ContainerScroll, BarAppearsKeepsPositionAndHides) {
    auto c = Column(3, 100, 200);
    ZRScrollbar* bar = c->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetScrollRange(), 100);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    // The second pass took the bar's width off the children.
    EXPECT_EQ(c->GetItemAt(0)->GetPos(), (ZRRect{0, 0, 84, 100}));
    EXPECT_EQ(bar->GetPos(), (ZRRect{84, 0, 100, 200}));

    c->SetScrollPos({0, 60});
    EXPECT_EQ(c->GetScrollPos(), (ZRSize{0, 60}));
    EXPECT_EQ(c->GetItemAt(1)->GetPos(), (ZRRect{0, 40, 84, 140}));
    // A new layout in a taller view keeps the position the range allows.
    c->SetPos({0, 0, 100, 250});
    EXPECT_EQ(bar->GetScrollRange(), 50);
    EXPECT_EQ(bar->GetScrollPos(), 50);
    EXPECT_EQ(c->GetItemAt(0)->GetPos(), (ZRRect{0, -50, 84, 50}));

    // The content fits: hidden, disabled, position and range 0, full width.
    c->SetPos({0, 0, 100, 400});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(bar->GetScrollRange(), 0);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(c->GetScrollRange(), (ZRSize{0, 0}));
    EXPECT_EQ(c->GetItemAt(0)->GetPos(), (ZRRect{0, 0, 100, 100}));
    // And it comes back when the content grows again.
    c->Add(new Box({.height = 150}));
    c->SetPos(c->GetPos());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetScrollRange(), 50);
}

TEST(ContainerScroll, AlwaysShownBarStaysVisibleAndEnabled) {
    auto c = Column(3, 100, 200);
    c->SetAttribute(L"alwayshowvscroll", L"true");
    c->SetPos({0, 0, 100, 400});
    ZRScrollbar* bar = c->GetVerticalScrollBar();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetScrollRange(), 0);
    EXPECT_EQ(c->GetItemAt(0)->GetPos(), (ZRRect{0, 0, 84, 100}));
}

TEST(ContainerScroll, HorizontalBarTakesItsHeightOffTheBottom) {
    ZRHorizontalLayout row;
    row.EnableScrollBar(false, true);
    row.Add(new Box({.width = 150}));
    row.Add(new Box({.width = 150}));
    row.SetPos({0, 0, 200, 100});
    ZRScrollbar* bar = row.GetHorizontalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 100);
    EXPECT_EQ(bar->GetPos(), (ZRRect{0, 84, 200, 100}));
    EXPECT_EQ(row.GetItemAt(0)->GetPos(), (ZRRect{0, 0, 150, 84}));
    row.SetScrollPos({30, 0});
    EXPECT_EQ(row.GetItemAt(1)->GetPos(), (ZRRect{120, 0, 270, 84}));
    row.SetPos({0, 0, 400, 100});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 0);
    EXPECT_EQ(row.GetItemAt(0)->GetPos(), (ZRRect{0, 0, 150, 100}));
}

TEST(ContainerScroll, OneBarBringsTheOtherAndBothSettle) {
    ZRContainer c;  // overlay
    c.EnableScrollBar(true, true);
    auto* content = new Box({.width = 10, .height = 10});
    c.Add(content);
    c.SetPos({0, 0, 160, 160});
    ASSERT_FALSE(c.GetVerticalScrollBar()->IsVisible());
    ASSERT_FALSE(c.GetHorizontalScrollBar()->IsVisible());
    // Taller than the view: the vertical bar narrows the view below the
    // content's width, which brings the horizontal bar, which shortens the
    // view again.
    content->SetFixedWidth(150);
    content->SetFixedHeight(300);
    c.SetPos(c.GetPos());
    EXPECT_TRUE(c.GetVerticalScrollBar()->IsVisible());
    EXPECT_TRUE(c.GetHorizontalScrollBar()->IsVisible());
    EXPECT_EQ(c.GetScrollRange(), (ZRSize{6, 156}));
    EXPECT_EQ(c.GetVerticalScrollBar()->GetPos(), (ZRRect{144, 0, 160, 144}));
    EXPECT_EQ(c.GetHorizontalScrollBar()->GetPos(), (ZRRect{0, 144, 144, 160}));
}

TEST(ContainerScroll, RelayoutAfterABarChangeIsBounded) {
    // A child that needs more height the more width it gets: each bar change
    // flips the need, so the bar would appear and vanish for ever.
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    auto* box = new Box();
    box->estimate = [](ZRSize available) { return ZRSize{0, available.cx >= 100 ? 300 : 50}; };
    c.Add(box);
    c.SetPos({0, 0, 100, 200});
    // One estimate per pass and kind: the first layout and at most two more.
    EXPECT_LE(box->estimates.size(), 6u);
    EXPECT_FALSE(c.IsUpdateNeeded());
}

TEST(ContainerScroll, StepsMoveByLinePageAndEnd) {
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    c.SetInset({0, 10, 0, 10});
    for (int i = 0; i < 10; ++i) c.Add(new Box({.height = 50}));
    c.SetPos({0, 0, 100, 200});  // content 500 in 180: range 320
    ASSERT_EQ(c.GetScrollRange().cy, 320);
    c.GetVerticalScrollBar()->SetLineSize(21);

    struct Step {
        void (ZRContainer::*op)();
        int expected;
    };
    const Step steps[] = {
        {&ZRContainer::PageDown, 180}, {&ZRContainer::PageDown, 320}, {&ZRContainer::LineUp, 299},
        {&ZRContainer::PageUp, 119},   {&ZRContainer::LineDown, 140}, {&ZRContainer::HomeUp, 0},
        {&ZRContainer::LineUp, 0},     {&ZRContainer::EndDown, 320},
    };
    for (const Step& s : steps) {
        (c.*s.op)();
        EXPECT_EQ(c.GetScrollPos().cy, s.expected);
        EXPECT_EQ(c.GetItemAt(0)->GetPos().top, 10 - s.expected);
    }
}

TEST(ContainerScroll, HorizontalStepsUseEightPixelLinesAndThePageWidth) {
    ZRHorizontalLayout row;
    row.EnableScrollBar(true, true);
    row.SetInset({5, 0, 5, 0});
    for (int i = 0; i < 10; ++i) row.Add(new Box({.width = 100, .height = 10}));
    row.SetPos({0, 0, 300, 100});
    ZRScrollbar* bar = row.GetHorizontalScrollBar();
    bar->SetLineSize(30);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_FALSE(row.GetVerticalScrollBar()->IsVisible());
    row.LineRight();
    EXPECT_EQ(row.GetScrollPos().cx, 8);
    row.PageRight();  // 300 - 5 - 5
    EXPECT_EQ(row.GetScrollPos().cx, 298);
    row.LineLeft();
    EXPECT_EQ(row.GetScrollPos().cx, 290);
    row.EndRight();
    EXPECT_EQ(row.GetScrollPos().cx, bar->GetScrollRange());
    row.HomeLeft();
    EXPECT_EQ(row.GetScrollPos().cx, 0);
}

TEST(ContainerScroll, ScrollingMovesLaidOutChildrenOnlyWithoutALayout) {
    ZRContainer c;
    c.SetLayoutType(UILAYOUT_VERTICAL);
    c.EnableScrollBar(true, false);
    auto* a = new Box({.height = 150});
    auto* b = new Box({.height = 150});
    auto* floating = (new Box({.width = 10, .height = 10}))->Float(1, 0, 0);
    auto* hidden = new Box({.height = 10});
    hidden->SetVisible(false);
    c.Add(a);
    c.Add(b);
    c.Add(floating);
    c.Add(hidden);
    c.SetPos({0, 0, 100, 200});
    const std::size_t estimatesBefore = a->estimates.size();
    const int aPos = a->setPosCount;
    const ZRRect floatBefore = floating->GetPos();
    c.SetScrollPos({0, 40});
    EXPECT_EQ(a->GetPos(), (ZRRect{0, -40, 84, 110}));
    EXPECT_EQ(b->GetPos(), (ZRRect{0, 110, 84, 260}));
    EXPECT_EQ(a->setPosCount, aPos + 1);
    EXPECT_EQ(a->estimates.size(), estimatesBefore);
    EXPECT_EQ(floating->GetPos(), floatBefore);
    EXPECT_EQ(hidden->setPosCount, 0);
    // Past the range: clamped, and no movement when nothing changes.
    c.SetScrollPos({0, 1000});
    EXPECT_EQ(a->GetPos().top, -100);
    const int count = a->setPosCount;
    c.SetScrollPos({0, 1000});
    EXPECT_EQ(a->setPosCount, count);
}

TEST(ContainerScroll, ScrollingKeepsTheSizesTheLayoutGave) {
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    auto* raised = new Box({.height = 20, .minHeight = 120});  // laid out 120 high
    auto* capped = new Box({.width = 50, .height = 150, .maxWidth = 30});
    c.Add(raised);
    c.Add(capped);
    c.SetPos({0, 0, 100, 200});
    ASSERT_EQ(raised->GetPos(), (ZRRect{0, 0, 84, 120}));
    ASSERT_EQ(capped->GetPos(), (ZRRect{0, 120, 30, 270}));
    c.SetScrollPos({0, 50});
    EXPECT_EQ(raised->GetPos(), (ZRRect{0, -50, 84, 70}));
    EXPECT_EQ(capped->GetPos(), (ZRRect{0, 70, 30, 220}));
}

TEST(ContainerScroll, NoBarNoSteps) {
    ZRVerticalLayout c;
    c.Add(new Box({.height = 500}));
    c.SetPos({0, 0, 100, 100});
    c.PageDown();
    c.EndDown();
    c.LineRight();
    c.SetScrollPos({50, 50});
    EXPECT_EQ(c.GetItemAt(0)->GetPos(), (ZRRect{0, 0, 100, 500}));
    EXPECT_EQ(c.GetScrollPos(), (ZRSize{0, 0}));
}

// --- keys and wheel -------------------------------------------------------------

ZREventMsg Event(int code, platform::WParam wParam = 0, wchar_t key = 0) {
    ZREventMsg e;
    e.code = code;
    e.wParam = wParam;
    e.character = key;
    return e;
}

TEST(ContainerInput, KeysAndWheelPickTheUsableBar) {
    struct Case {
        const char* name;
        bool vertical;  // which bar the content needs
        ZREventMsg event;
        ZRSize expected;  // from the start position (20, 20)
    };
    const Case cases[] = {
        {"page down", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_NEXT), {0, 136}},
        {"page up", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_PRIOR), {0, 0}},
        {"end", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_END), {0, 384}},
        {"home", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_HOME), {0, 0}},
        {"down", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_DOWN), {0, 28}},
        {"up", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_UP), {0, 12}},
        {"wheel towards the user", true, Event(UIEVENT_SCROLLWHEEL, 1), {0, 28}},
        {"wheel away", true, Event(UIEVENT_SCROLLWHEEL, 0), {0, 12}},
        {"other key", true, Event(UIEVENT_KEYDOWN, 0, platform::VK_LEFT), {0, 20}},
        {"row: page down goes right",
         false,
         Event(UIEVENT_KEYDOWN, 0, platform::VK_NEXT),
         {136, 0}},
        {"row: down goes right by 8", false, Event(UIEVENT_KEYDOWN, 0, platform::VK_DOWN), {28, 0}},
        {"row: wheel away goes left", false, Event(UIEVENT_SCROLLWHEEL, 0), {12, 0}},
    };
    for (const Case& c : cases) {
        ZRContainer box;
        box.SetLayoutType(c.vertical ? UILAYOUT_VERTICAL : UILAYOUT_HORIZONTAL);
        box.EnableScrollBar(true, true);
        box.Add(new Box({.width = c.vertical ? 0 : 500, .height = c.vertical ? 500 : 0}));
        // 116 x 116 with one bar shown leaves 100 x 116 or 116 x 100; a
        // page is the full 116 as the other bar is hidden; range 500 - 116.
        box.SetPos({0, 0, 116, 116});
        box.SetScrollPos({20, 20});
        ZREventMsg e = c.event;
        box.HandleEvent(e);
        EXPECT_EQ(box.GetScrollPos(), c.expected) << c.name;
    }
}

TEST(ContainerInput, DisabledBarLeavesKeysToTheParent) {
    ZRVerticalLayout parent;
    auto* c = new ZRVerticalLayout;
    c->EnableScrollBar(true, false);
    c->Add(new Box({.height = 500}));
    c->SetDispatch(UIEVENT_KEYDOWN, true);
    parent.EnableScrollBar(true, false);
    parent.Add(c);
    parent.Add(new Box({.height = 500}));
    parent.SetPos({0, 0, 100, 100});
    c->SetPos({0, 0, 84, 100});
    c->GetVerticalScrollBar()->SetEnabled(false);
    ZREventMsg e = Event(UIEVENT_KEYDOWN, 0, platform::VK_NEXT);
    c->HandleEvent(e);
    EXPECT_EQ(c->GetVerticalScrollBar()->GetScrollPos(), 0);
    EXPECT_EQ(parent.GetScrollPos().cy, 100);
}

// --- painting -------------------------------------------------------------------

struct Surface {
    explicit Surface(int w, int h) : bitmap(platform::Bitmap::Create(w, h)), dc(*bitmap) {
        dc.ClearRect({0, 0, w, h}, 0xFFFFFFFFu);
    }
    std::uint32_t At(int x, int y) const { return bitmap->GetPixel(x, y); }
    std::unique_ptr<platform::Bitmap> bitmap;
    platform::DeviceContext dc;
};

TEST(ContainerPaint, TopmostLastOutsideSkippedFloatsOverTheInset) {
    std::vector<ZRControl*> log;
    ZRContainer c;
    c.SetInset({10, 10, 10, 10});
    auto* top = new Box({.width = 20, .height = 20}, &log);
    top->SetAttribute(L"format", L"topmost");
    auto* a = new Box({.width = 20, .height = 20}, &log);
    auto* far = (new Box({.width = 20, .height = 20}, &log))->Float(3, 500, 500);
    auto* overInset = (new Box({.width = 10, .height = 10}, &log))->Float(2, -10, -10);
    overInset->SetBkColor(0xFF0000FFu);
    auto* b = new Box({.width = 20, .height = 20}, &log);
    c.Add(top);
    c.Add(a);
    c.Add(far);
    c.Add(overInset);
    c.Add(b);
    c.SetPos({0, 0, 100, 100});
    Surface s(120, 120);
    c.DoPaint(s.dc, {0, 0, 120, 120});
    EXPECT_EQ(log, (std::vector<ZRControl*>{a, overInset, b, top}));
    // The floating child paints over the inset.
    EXPECT_EQ(s.At(5, 5), 0xFF0000FFu);

    // A dirty rectangle that misses the inner area paints floating children only.
    log.clear();
    c.DoPaint(s.dc, {0, 0, 5, 5});
    EXPECT_EQ(log, (std::vector<ZRControl*>{overInset}));
    log.clear();
    c.SetVisible(false);
    c.DoPaint(s.dc, {0, 0, 120, 120});
    EXPECT_TRUE(log.empty());
}

TEST(ContainerPaint, ChildrenClippedToTheInnerAreaAndBarsOnTop) {
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    c.SetInset({0, 10, 0, 0});
    auto* tall = new Box({.height = 300});
    tall->SetBkColor(0xFFFF0000u);
    c.Add(tall);
    c.SetPos({0, 0, 100, 100});
    c.SetScrollPos({0, 50});
    Surface s(100, 100);
    c.DoPaint(s.dc, {0, 0, 100, 100});
    EXPECT_EQ(s.At(40, 5), 0xFFFFFFFFu);  // inset above: the child is clipped
    EXPECT_EQ(s.At(40, 50), 0xFFFF0000u);
    // The bar paints beside the children: its first button's outline.
    EXPECT_EQ(s.At(84, 10), UISCROLLBAR_OUTLINE_COLOR);
}

// --- searching ------------------------------------------------------------------

ZRControl* Hit(ZRControl* c, void*) {
    return c;
}

TEST(ContainerFind, BarsFirstThenChildrenThenSelf) {
    ZRContainer c;
    c.SetLayoutType(UILAYOUT_VERTICAL);
    c.SetInset({5, 5, 5, 5});
    c.EnableScrollBar(true, false);
    auto* lower = new Box({.height = 300});
    auto* upper = (new Box())->Float(2, 0, 0);  // covers the same place, listed later
    c.Add(lower);
    c.Add(upper);
    c.SetPos({0, 0, 100, 100});
    ZRScrollbar* bar = c.GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());

    const std::uint32_t hit = UIFIND_VISIBLE | UIFIND_HITTEST;
    struct Case {
        const char* name;
        ZRPoint pt;
        std::uint32_t flags;
        ZRControl* expected;
    };
    const Case cases[] = {
        {"over the bar", {85, 50}, hit, bar},
        {"list order", {40, 40}, hit, lower},
        {"last child first", {40, 40}, hit | UIFIND_TOP_FIRST, upper},
        {"self first", {40, 40}, hit | UIFIND_ME_FIRST, &c},
        {"on the inset", {2, 40}, hit, &c},
        {"outside", {140, 40}, hit, nullptr},
    };
    for (const Case& k : cases) {
        ZRPoint pt = k.pt;
        EXPECT_EQ(c.FindControl(Hit, &pt, k.flags), k.expected) << k.name;
    }
    c.SetVisible(false);
    ZRPoint pt{85, 50};
    EXPECT_EQ(c.FindControl(Hit, &pt, hit), nullptr);
    EXPECT_EQ(c.FindControl(Hit, &pt, UIFIND_HITTEST), bar);
}

TEST(ContainerFind, EveryControlVisitedOnceWithSelfFirst) {
    ZRVerticalLayout c;
    c.EnableScrollBar(true, false);
    c.Add(new Box());
    auto* inner = new ZRHorizontalLayout;
    inner->Add(new Box());
    c.Add(inner);
    std::vector<ZRControl*> seen;
    struct Collect {
        static ZRControl* Proc(ZRControl* control, void* data) {
            static_cast<std::vector<ZRControl*>*>(data)->push_back(control);
            return nullptr;
        }
    };
    c.FindControl(Collect::Proc, &seen, UIFIND_ME_FIRST);
    EXPECT_EQ(seen, (std::vector<ZRControl*>{c.GetVerticalScrollBar(), &c, c.GetItemAt(0), inner,
                                             inner->GetItemAt(0)}));
    seen.clear();
    c.FindControl(Collect::Proc, &seen, UIFIND_ALL);
    EXPECT_EQ(seen, (std::vector<ZRControl*>{c.GetVerticalScrollBar(), c.GetItemAt(0),
                                             inner->GetItemAt(0), inner, &c}));
}

// --- scroll-bar attributes ------------------------------------------------------

TEST(ContainerAttributes, ScrollBarStylesFromTheManager) {
    ZRPaintManager manager;
    manager.AddDefaultAttributeList(L"ListScrollBar",
                                    L"linesize=\"30\" showbutton1=\"false\" width=\"8\"");
    ZRVerticalLayout c;
    c.SetManager(&manager);

    c.SetAttribute(L"vscrollbar", L"ListScrollBar");
    ZRScrollbar* bar = c.GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetLineSize(), 30);
    EXPECT_FALSE(bar->GetShowButton1());
    EXPECT_EQ(bar->GetFixedWidth(), 8);
    EXPECT_EQ(bar->GetManager(), &manager);
    EXPECT_EQ(c.GetHorizontalScrollBar(), nullptr);

    c.SetAttribute(L"hscrollbar", L"ListScrollBar");
    ASSERT_NE(c.GetHorizontalScrollBar(), nullptr);
    EXPECT_TRUE(c.GetHorizontalScrollBar()->IsHorizontal());
    EXPECT_EQ(c.GetVerticalScrollBar(), bar);

    // A name with no list behind it removes the bar.
    c.SetAttribute(L"vscrollbar", L"NoSuchStyle");
    EXPECT_EQ(c.GetVerticalScrollBar(), nullptr);
    EXPECT_NE(c.GetHorizontalScrollBar(), nullptr);

    c.SetAttribute(L"vscrollbarstyle", L"linesize=\"100\"");
    ASSERT_NE(c.GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(c.GetVerticalScrollBar()->GetLineSize(), 100);
    c.SetAttribute(L"hscrollbarstyle", L"height=\"12\"");
    EXPECT_EQ(c.GetHorizontalScrollBar()->GetFixedHeight(), 12);

    c.EnableScrollBar(false, false);
    EXPECT_EQ(c.GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(c.GetHorizontalScrollBar(), nullptr);
}

TEST(ContainerAttributes, ClassAndInterfaces) {
    ZRContainer c;
    ZRGridLayout g;
    EXPECT_EQ(c.GetClass(), UICLASS_CONTAINER);
    EXPECT_EQ(g.GetClass(), UICLASS_CONTAINER);
    EXPECT_EQ(c.GetInterface(UICLASS_CONTAINER), &c);
    EXPECT_EQ(c.GetInterface(UICLASS_CONTROL), &c);
    EXPECT_EQ(c.GetInterface(UICLASS_BUTTON), nullptr);
}

}  // namespace
}  // namespace Korvane
