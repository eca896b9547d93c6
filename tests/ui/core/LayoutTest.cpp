// Layout arithmetic of the column, row, overlay and grid layouts and of
// floating children, as tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRLayouts.h"
#include "ui/support/ContainerTestUtil.h"

namespace Korvane {
namespace {

using containertest::Box;
using containertest::BoxSpec;
using containertest::Positions;

struct LineCase {
    const char* name;
    ZRRect pos;
    ZRRect inset;
    int childPadding;
    std::vector<BoxSpec> children;
    std::vector<ZRRect> expected;
};

template <class Layout>
std::vector<ZRRect> RunLine(const LineCase& c) {
    Layout layout;
    layout.SetInset(c.inset);
    layout.SetChildPadding(c.childPadding);
    for (const BoxSpec& s : c.children) layout.Add(new Box(s));
    layout.SetPos(c.pos);
    return Positions(layout);
}

TEST(LayoutVertical, SharesTheFreeHeight) {
    const std::vector<LineCase> cases = {
        {"fixed then two adjustable with gaps",
         {0, 0, 50, 100},
         {},
         5,
         {{.height = 20}, {}, {}},
         {{0, 0, 50, 20}, {0, 25, 50, 60}, {0, 65, 50, 100}}},
        {"remainder goes to the last adjustable child",
         {0, 0, 10, 100},
         {},
         0,
         {{}, {}, {}},
         {{0, 0, 10, 33}, {0, 33, 10, 66}, {0, 66, 10, 100}}},
        {"inset and child padding",
         {10, 20, 110, 220},
         {5, 10, 5, 10},
         0,
         {{.height = 30, .padding = {1, 2, 3, 4}}, {.padding = {0, 6, 0, 0}}},
         {{16, 32, 102, 62}, {15, 72, 105, 210}}},
        {"fixed width kept, zero width fills",
         {0, 0, 80, 40},
         {},
         0,
         {{.width = 30, .height = 10}, {.height = 10}},
         {{0, 0, 30, 10}, {0, 10, 80, 20}}},
        {"minimum raises an adjustable child, maximum caps a fixed one",
         {0, 0, 10, 100},
         {},
         0,
         {{.minHeight = 70}, {.height = 60, .maxHeight = 20}, {}},
         {{0, 0, 10, 70}, {0, 70, 10, 90}, {0, 90, 10, 100}}},
        // The fixed sum holds the raised height: the adjustable child gets
        // what is really left (100 - 50), not what the unclamped 10 leaves.
        {"clamped fixed height counts as clamped",
         {0, 0, 10, 100},
         {},
         0,
         {{.height = 10, .minHeight = 50}, {}},
         {{0, 0, 10, 50}, {0, 50, 10, 100}}},
        {"no room left gives zero, never negative",
         {0, 0, 10, 30},
         {},
         10,
         {{.height = 40}, {}, {}},
         {{0, 0, 10, 40}, {0, 50, 10, 50}, {0, 60, 10, 60}}},
        {"too much padding gives an empty width",
         {0, 0, 10, 30},
         {},
         0,
         {{.height = 10, .padding = {8, 0, 8, 0}}},
         {{8, 0, 8, 10}}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(RunLine<ZRVerticalLayout>(c), c.expected) << c.name;
    }
}

TEST(LayoutHorizontal, SharesTheFreeWidth) {
    const std::vector<LineCase> cases = {
        {"fixed then two adjustable with gaps",
         {0, 0, 100, 50},
         {},
         5,
         {{.width = 20}, {}, {}},
         {{0, 0, 20, 50}, {25, 0, 60, 50}, {65, 0, 100, 50}}},
        {"remainder goes to the last adjustable child",
         {0, 0, 100, 10},
         {},
         0,
         {{}, {}, {}},
         {{0, 0, 33, 10}, {33, 0, 66, 10}, {66, 0, 100, 10}}},
        {"adjustable with a minimum and no maximum",
         {0, 0, 100, 10},
         {},
         0,
         {{.width = 80}, {.minWidth = 50}},
         {{0, 0, 80, 10}, {80, 0, 130, 10}}},
        {"fixed height kept, zero height fills less padding",
         {0, 0, 60, 40},
         {},
         0,
         {{.width = 20, .height = 15}, {.padding = {2, 3, 4, 5}}},
         {{0, 0, 20, 15}, {22, 3, 56, 35}}},
        {"height maximum", {0, 0, 60, 40}, {}, 0, {{.maxHeight = 25}}, {{0, 0, 60, 25}}},
        {"inset moves the row",
         {100, 100, 200, 130},
         {10, 5, 10, 5},
         0,
         {{.width = 30}, {}},
         {{110, 105, 140, 125}, {140, 105, 190, 125}}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(RunLine<ZRHorizontalLayout>(c), c.expected) << c.name;
    }
}

TEST(LayoutHorizontal, EstimatesEachChildTwiceWithTheWidthLeft) {
    ZRHorizontalLayout row;
    auto* a = new Box({.width = 30});
    auto* b = new Box();
    row.Add(a);
    row.Add(b);
    row.SetPos({0, 0, 100, 20});
    ASSERT_EQ(b->estimates.size(), 2u);
    EXPECT_EQ(b->estimates[0], (ZRSize{100, 20}));
    EXPECT_EQ(b->estimates[1], (ZRSize{70, 20}));
}

TEST(LayoutContainer, LayoutTypeChoosesTheLayout) {
    ZRContainer plain;
    plain.Add(new Box({.height = 10}));
    plain.Add(new Box({.height = 10}));
    plain.SetAttribute(L"layouttype", L"list vertical");
    plain.SetPos({0, 0, 50, 50});
    EXPECT_EQ(Positions(plain), (std::vector<ZRRect>{{0, 0, 50, 10}, {0, 10, 50, 20}}));
    plain.SetAttribute(L"layouttype", L"horizontal");
    plain.SetPos({0, 0, 50, 50});
    EXPECT_EQ(Positions(plain), (std::vector<ZRRect>{{0, 0, 25, 10}, {25, 0, 50, 10}}));
    plain.SetAttribute(L"layouttype", L"diagonal");  // unknown: unchanged
    EXPECT_EQ(plain.GetLayoutType(), UILAYOUT_HORIZONTAL);

    // The layouts ignore the type.
    ZRVerticalLayout column;
    column.SetLayoutType(UILAYOUT_HORIZONTAL);
    column.Add(new Box({.height = 10}));
    column.Add(new Box({.height = 10}));
    column.SetPos({0, 0, 50, 50});
    EXPECT_EQ(Positions(column), (std::vector<ZRRect>{{0, 0, 50, 10}, {0, 10, 50, 20}}));
}

TEST(LayoutOverlay, StacksCentresAndFills) {
    struct Case {
        const char* name;
        BoxSpec spec;
        const wchar_t* format;
        ZRRect expected;
    };
    const Case cases[] = {
        {"centred both ways", {.width = 40, .height = 20}, L"center vcen", {30, 15, 70, 35}},
        {"centred across only", {.width = 40, .height = 20}, L"center", {30, 0, 70, 20}},
        {"no size fills less padding", {.padding = {1, 2, 3, 4}}, L"", {1, 2, 97, 46}},
        // Minimum and maximum do not enter the overlay layout.
        {"no clamping",
         {.width = 10, .height = 10, .minWidth = 50, .maxHeight = 5},
         L"",
         {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        ZRContainer overlay;
        auto* box = new Box(c.spec);
        box->SetAttribute(L"format", c.format);
        overlay.Add(new Box({.width = 5, .height = 5}));
        overlay.Add(box);
        overlay.SetPos({0, 0, 100, 50});
        EXPECT_EQ(overlay.GetItemAt(0)->GetPos(), (ZRRect{0, 0, 5, 5})) << c.name;
        EXPECT_EQ(box->GetPos(), c.expected) << c.name;
    }
}

TEST(LayoutGrid, CellsAndRows) {
    struct Case {
        const char* name;
        const wchar_t* width;
        const wchar_t* height;
        const wchar_t* columns;
        const wchar_t* rows;
        int children;
        std::vector<ZRRect> expected;
    };
    const Case cases[] = {
        {"cells from the column count",
         L"0",
         L"20",
         L"3",
         L"0",
         4,
         {{0, 0, 30, 20}, {30, 0, 60, 20}, {60, 0, 90, 20}, {0, 20, 30, 40}}},
        {"fixed cells override the counts",
         L"25",
         L"10",
         L"2",
         L"4",
         3,
         {{0, 0, 25, 10}, {25, 0, 50, 10}, {0, 10, 25, 20}}},
        {"cell height from the row count",
         L"10",
         L"0",
         L"0",
         L"4",
         2,
         {{0, 0, 10, 15}, {10, 0, 20, 15}}},
        {"no column count keeps one row",
         L"40",
         L"10",
         L"0",
         L"0",
         3,
         {{0, 0, 40, 10}, {40, 0, 80, 10}, {80, 0, 120, 10}}},
    };
    for (const Case& c : cases) {
        ZRGridLayout grid;
        grid.SetAttribute(L"gridwidth", c.width);
        grid.SetAttribute(L"gridheight", c.height);
        grid.SetAttribute(L"column", c.columns);
        grid.SetAttribute(L"row", c.rows);
        for (int i = 0; i < c.children; ++i) {
            grid.Add(new Box({.width = 7, .height = 7, .padding = {3, 3, 3, 3}}));
        }
        grid.SetPos({0, 0, 90, 60});
        EXPECT_EQ(Positions(grid), c.expected) << c.name;
    }
}

TEST(LayoutGrid, InvisibleChildrenTakeNoCellAndNeededHeightScrolls) {
    ZRGridLayout grid;
    grid.SetColumns(2);
    grid.SetCellHeight(30);
    grid.EnableScrollBar(true, false);
    for (int i = 0; i < 6; ++i) grid.Add(new Box());
    grid.GetItemAt(1)->SetVisible(false);
    grid.SetPos({0, 0, 116, 50});
    // Five placed children in two columns: three rows of 30 in 50.
    ZRScrollbar* bar = grid.GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 40);
    // Cells come from the inner width left beside the bar (116 - 16).
    EXPECT_EQ(grid.GetItemAt(2)->GetPos(), (ZRRect{50, 0, 100, 30}));
    EXPECT_EQ(grid.GetItemAt(3)->GetPos(), (ZRRect{0, 30, 50, 60}));
}

TEST(LayoutFloat, FloatRelfloatAbsfloat) {
    struct Case {
        const char* name;
        int kind;  // 1 float, 2 relfloat, 3 absfloat
        BoxSpec spec;
        ZRRect expected;
    };
    // The container sits at (200, 100), so the inner rectangle is
    // (200, 100, 300, 150).
    const Case cases[] = {
        {"float keeps the reference size, shifted", 1, {}, {210, 105, 310, 155}},
        {"float with a fixed size", 1, {.width = 20, .height = 8}, {210, 105, 230, 113}},
        {"relfloat ends at the reference", 2, {}, {210, 105, 300, 150}},
        {"relfloat with padding", 2, {.padding = {1, 2, 3, 4}}, {211, 107, 297, 146}},
        {"absfloat in window coordinates", 3, {}, {10, 5, 300, 150}},
        {"absfloat with a fixed size", 3, {.width = 20, .height = 8}, {10, 5, 30, 13}},
    };
    for (const Case& c : cases) {
        ZRContainer overlay;
        auto* box = (new Box(c.spec))->Float(c.kind, 10, 5);
        overlay.Add(new Box());
        overlay.Add(box);
        overlay.SetPos({200, 100, 300, 150});
        EXPECT_EQ(box->GetPos(), c.expected) << c.name;
        // A floating child does not count as laid out.
        EXPECT_EQ(overlay.GetItemAt(0)->GetPos(), (ZRRect{200, 100, 300, 150})) << c.name;
    }
}

TEST(LayoutFloat, ColumnFloatsAgainstItsOwnPositionRowAgainstTheInner) {
    ZRVerticalLayout column;
    column.SetInset({10, 10, 10, 10});
    auto* f = (new Box())->Float(2, 0, 0);
    column.Add(new Box({.height = 10}));
    column.Add(f);
    column.SetPos({0, 0, 100, 100});
    EXPECT_EQ(f->GetPos(), (ZRRect{0, 0, 100, 100}));
    EXPECT_EQ(column.GetItemAt(0)->GetPos(), (ZRRect{10, 10, 90, 20}));

    ZRHorizontalLayout row;
    row.SetInset({10, 10, 10, 10});
    auto* g = (new Box())->Float(2, 0, 0);
    row.Add(g);
    row.SetPos({0, 0, 100, 100});
    EXPECT_EQ(g->GetPos(), (ZRRect{10, 10, 90, 90}));
}

TEST(LayoutFloat, InvisibleChildrenAreNotPlaced) {
    ZRVerticalLayout column;
    auto* hidden = new Box({.height = 10});
    hidden->SetVisible(false);
    auto* hiddenFloat = (new Box())->Float(1, 3, 3);
    hiddenFloat->SetVisible(false);
    column.Add(hidden);
    column.Add(hiddenFloat);
    column.Add(new Box());
    column.SetPos({0, 0, 40, 40});
    EXPECT_EQ(hidden->setPosCount, 0);
    EXPECT_EQ(hiddenFloat->setPosCount, 0);
    EXPECT_EQ(column.GetItemAt(2)->GetPos(), (ZRRect{0, 0, 40, 40}));
}

TEST(LayoutPosition, EdgesRaisedAndEmptyContainer) {
    ZRVerticalLayout column;
    column.EnableScrollBar(true, false);
    column.SetPos({50, 60, 10, 20});
    EXPECT_EQ(column.GetPos(), (ZRRect{50, 60, 50, 60}));
    // Nothing to scroll: the bar is hidden with range 0.
    EXPECT_FALSE(column.GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(column.GetVerticalScrollBar()->GetScrollRange(), 0);
}

TEST(LayoutAttributes, InsetPaddingAndGridNumbers) {
    ZRGridLayout grid;
    grid.SetAttribute(L"inset", L"1,2,3,4");
    EXPECT_EQ(grid.GetInset(), (ZRRect{1, 2, 3, 4}));
    grid.SetAttribute(L"inset", L"7");
    EXPECT_EQ(grid.GetInset(), (ZRRect{7, 0, 0, 0}));
    grid.SetAttribute(L"inset", L"1, 2, -3,4");
    EXPECT_EQ(grid.GetInset(), (ZRRect{1, 2, -3, 4}));
    grid.SetAttribute(L"childpadding", L"6");
    EXPECT_EQ(grid.GetChildPadding(), 6);
    grid.SetAttribute(L"childpadding", L"wide");
    EXPECT_EQ(grid.GetChildPadding(), 0);
    grid.SetAttribute(L"column", L"4");
    grid.SetAttribute(L"row", L"2");
    grid.SetAttribute(L"gridwidth", L"33");
    grid.SetAttribute(L"gridheight", L"12");
    EXPECT_EQ(grid.GetColumns(), 4);
    EXPECT_EQ(grid.GetRows(), 2);
    EXPECT_EQ(grid.GetCellWidth(), 33);
    EXPECT_EQ(grid.GetCellHeight(), 12);
    grid.SetAttribute(L"autodestroy", L"false");
    EXPECT_FALSE(grid.IsAutoDestroy());
    grid.SetAttribute(L"name", L"shelf");  // reaches the control base
    EXPECT_EQ(grid.GetName(), L"shelf");
}

}  // namespace
}  // namespace Korvane
