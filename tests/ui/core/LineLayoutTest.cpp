// The column and the row against scroll bars, floating children, padding and
// clamps: where the two axes behave alike and where they differ (which bar
// moves the origin, which bar's range widens the space, what a float is
// placed against, when a child's padding leaves the space it is offered).
#include <gtest/gtest.h>

#include <vector>

#include "ui/core/ZRLayouts.h"
#include "ui/support/ContainerTestUtil.h"

namespace Korvane {
namespace {

using containertest::Box;
using containertest::BoxSpec;
using containertest::Positions;

// Keeps the space the last layout pass asked of the scroll bars.
template <class Layout>
class Recording : public Layout {
public:
    void ProcessScrollBar(const ZRRect& inner, int requiredWidth, int requiredHeight) override {
        required = {requiredWidth, requiredHeight};
        Layout::ProcessScrollBar(inner, requiredWidth, requiredHeight);
    }
    ZRSize required;
};

struct Child {
    BoxSpec spec;
    int floatKind = 0;  // 0 laid out, 2 relfloat at (3, 4)
};

// Laid out at (0, 0, 100, 100), scrolled to `scroll`, laid out again at
// `relayout`.
struct LineCase {
    const char* name;
    bool column;
    bool verticalBar, horizontalBar;
    ZRRect inset;
    int childPadding;
    std::vector<Child> children;
    ZRSize scroll;
    ZRRect relayout;
    std::vector<ZRRect> expected;
    ZRSize required;
    ZRSize range;
};

struct Outcome {
    std::vector<ZRRect> positions;
    ZRSize required;
    ZRSize range;
};

template <class Layout>
Outcome LayOut(const LineCase& c) {
    Recording<Layout> layout;
    layout.EnableScrollBar(c.verticalBar, c.horizontalBar);
    layout.SetInset(c.inset);
    layout.SetChildPadding(c.childPadding);
    for (const Child& child : c.children) {
        auto* box = new Box(child.spec);
        if (child.floatKind) box->Float(child.floatKind, 3, 4);
        layout.Add(box);
    }
    layout.SetPos({0, 0, 100, 100});
    layout.SetScrollPos(c.scroll);
    layout.SetPos(c.relayout);
    return {Positions(layout), layout.required, layout.GetScrollRange()};
}

TEST(LineLayout, BarsFloatsAndClampsOnEachAxis) {
    const ZRRect same{0, 0, 100, 100};
    const std::vector<LineCase> cases = {
        {"column: the horizontal bar moves x and its range widens the fill",
         true,
         false,
         true,
         {},
         0,
         {{{.width = 150, .height = 20}}, {{.height = 20}}},
         {20, 0},
         same,
         {{-20, 0, 130, 20}, {-20, 20, 130, 40}},
         {150, 40},
         {50, 0}},
        {"column: the vertical bar moves y",
         true,
         true,
         false,
         {},
         0,
         {{{.height = 60}}, {{.height = 60}}},
         {0, 15},
         same,
         {{0, -15, 84, 45}, {0, 45, 84, 105}},
         {0, 120},
         {0, 20}},
        // The space to share is the view alone: the range shrinks to what
        // the children need in the taller view.
        {"column: the vertical bar's range does not enter the shared height",
         true,
         true,
         false,
         {},
         0,
         {{{.height = 150}}, {}},
         {0, 10},
         {0, 0, 100, 120},
         {{0, -10, 84, 140}, {0, 140, 84, 140}},
         {0, 150},
         {0, 30}},
        // Laid out again at the scroll position, the row starts at the top.
        {"row: the vertical bar does not move y",
         false,
         true,
         false,
         {},
         0,
         {{{.width = 20, .height = 150}}, {{.width = 20}}},
         {0, 20},
         same,
         {{0, 0, 20, 150}, {20, 0, 40, 100}},
         {40, 150},
         {0, 50}},
        // The space to share holds the range the bar already had: the
        // adjustable child takes it all, and the range stays.
        {"row: the horizontal bar moves x and its range enters the shared width",
         false,
         false,
         true,
         {},
         0,
         {{{.width = 150}}, {}},
         {10, 0},
         {0, 0, 120, 100},
         {{-10, 0, 140, 84}, {140, 0, 210, 84}},
         {220, 0},
         {100, 0}},
        {"column: a float takes no gap and is placed against the position",
         true,
         false,
         false,
         {10, 10, 10, 10},
         5,
         {{{.height = 10}}, {{}, 2}, {{.height = 10}}},
         {},
         same,
         {{10, 10, 90, 20}, {3, 4, 100, 100}, {10, 25, 90, 35}},
         {0, 25},
         {}},
        {"row: a float takes no gap and is placed against the inner rectangle",
         false,
         false,
         false,
         {10, 10, 10, 10},
         5,
         {{{.width = 10}}, {{}, 2}, {{.width = 10}}},
         {},
         same,
         {{10, 10, 20, 90}, {13, 14, 90, 90}, {25, 10, 35, 90}},
         {25, 0},
         {}},
        // Across, the widest estimate before any clamp; along, the clamped
        // sizes and the gaps.
        {"column: the space asked for",
         true,
         false,
         false,
         {},
         4,
         {{{.width = 150, .height = 10, .maxWidth = 30}}, {{.height = 60, .maxHeight = 20}}},
         {},
         same,
         {{0, 0, 30, 10}, {0, 14, 100, 34}},
         {150, 34},
         {}},
        {"row: the space asked for",
         false,
         false,
         false,
         {},
         4,
         {{{.width = 10, .height = 150, .maxHeight = 30}}, {{.width = 60, .maxWidth = 20}}},
         {},
         same,
         {{0, 0, 10, 30}, {14, 0, 34, 100}},
         {34, 150},
         {}},
        {"column: adjustable children between fixed ones, the last takes the rest",
         true,
         false,
         false,
         {},
         1,
         {{{.height = 10}}, {}, {{.height = 7, .padding = {0, 2, 0, 3}}}, {}},
         {},
         same,
         {{0, 0, 100, 10}, {0, 11, 100, 48}, {0, 51, 100, 58}, {0, 62, 100, 100}},
         {0, 100},
         {}},
        {"row: adjustable children between fixed ones, the last takes the rest",
         false,
         false,
         false,
         {},
         1,
         {{{.width = 10}}, {}, {{.width = 7, .padding = {2, 0, 3, 0}}}, {}},
         {},
         same,
         {{0, 0, 10, 100}, {11, 0, 48, 100}, {51, 0, 58, 100}, {62, 0, 100, 100}},
         {100, 0},
         {}},
    };
    for (const LineCase& c : cases) {
        const Outcome got = c.column ? LayOut<ZRVerticalLayout>(c) : LayOut<ZRHorizontalLayout>(c);
        EXPECT_EQ(got.positions, c.expected) << c.name;
        EXPECT_EQ(got.required, c.required) << c.name;
        EXPECT_EQ(got.range, c.range) << c.name;
    }
}

// The column offers a child the height left after its own padding; the row
// offers the width left before it.
TEST(LineLayout, SpaceOfferedToEachChild) {
    const BoxSpec fixed{.width = 20, .height = 20, .padding = {1, 3, 2, 7}};
    const BoxSpec adjustable{.padding = {1, 3, 2, 7}};
    struct Case {
        const char* name;
        bool column;
        std::vector<ZRSize> expected;  // both passes of the second child
    };
    const Case cases[] = {
        {"column", true, {{100, 100}, {100, 60}}},
        {"row", false, {{100, 100}, {77, 100}}},
    };
    for (const Case& c : cases) {
        ZRVerticalLayout column;
        ZRHorizontalLayout row;
        ZRContainer& layout = c.column ? static_cast<ZRContainer&>(column) : row;
        auto* second = new Box(adjustable);
        layout.Add(new Box(fixed));
        layout.Add(second);
        layout.SetPos({0, 0, 100, 100});
        EXPECT_EQ(second->estimates, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace Korvane
