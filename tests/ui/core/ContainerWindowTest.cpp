// A long list in a window: wheel and keys scroll it through the paint
// manager, and the painted window shows the rows that scrolled in.
#include <gtest/gtest.h>

#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRLayouts.h"
#include "ui/support/ContainerTestUtil.h"
#include "ui/support/ContainerWindow.h"

namespace Korvane {
namespace {

using containertest::Box;

class ContainerWindow : public containertest::OffscreenWindowTest {
protected:
    // 100 rows of 30 in a 200 x 300 window; the bar passes the wheel on.
    ZRVerticalLayout* OpenList() {
        auto* list = new ZRVerticalLayout;
        list->EnableScrollBar(true, false);
        for (int i = 0; i < 100; ++i) {
            auto* row = new Box({.height = 30});
            row->SetDispatch(UIEVENT_SCROLLWHEEL, true);
            row->SetBkColor(i % 2 ? 0xFF202020u : 0xFFE0E0E0u);
            list->Add(row);
        }
        list->GetVerticalScrollBar()->SetAttribute(L"dispatch", L"mousewheel");
        list->GetVerticalScrollBar()->SetLineSize(30);
        Open(list, 200, 300);
        return list;
    }
};

TEST_F(ContainerWindow, WheelOverRowsAndOverTheBarScrolls) {
    ZRVerticalLayout* list = OpenList();
    ASSERT_EQ(list->GetScrollRange().cy, 2700);
    MoveTo(50, 50);
    Wheel(-120);  // towards the user
    EXPECT_EQ(list->GetScrollPos().cy, 30);
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(list->GetScrollPos().cy, 90);
    Wheel(120);
    EXPECT_EQ(list->GetScrollPos().cy, 60);
    MoveTo(192, 150);  // over the bar
    Wheel(-120);
    EXPECT_EQ(list->GetScrollPos().cy, 90);
    EXPECT_EQ(list->GetItemAt(3)->GetPos().top, 0);
}

TEST_F(ContainerWindow, PageDownEndAndHomeWithTheListFocused) {
    ZRVerticalLayout* list = OpenList();
    window_->PaintManager().SetFocus(list, true);
    Pump();
    Key(platform::VK_NEXT);
    EXPECT_EQ(list->GetScrollPos().cy, 300);
    Key(platform::VK_NEXT);
    EXPECT_EQ(list->GetScrollPos().cy, 600);
    Key(platform::VK_END);
    EXPECT_EQ(list->GetScrollPos().cy, 2700);
    EXPECT_EQ(list->GetItemAt(99)->GetPos().bottom, 300);
    Key(platform::VK_HOME);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
}

TEST_F(ContainerWindow, RowsAddedLaterAreLaidOutBeforeThePaint) {
    ZRVerticalLayout* list = OpenList();
    for (int i = 0; i < 10; ++i) list->Add(new Box({.height = 30}));
    EXPECT_TRUE(list->IsUpdateNeeded());
    platform::UpdateWindow(window_->Handle());
    Pump();
    EXPECT_FALSE(list->IsUpdateNeeded());
    EXPECT_EQ(list->GetScrollRange().cy, 3000);
    EXPECT_EQ(list->GetItemAt(109)->GetPos(), (ZRRect{0, 3270, 184, 3300}));
}

}  // namespace
}  // namespace Korvane
