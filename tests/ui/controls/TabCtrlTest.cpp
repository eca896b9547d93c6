#include <gtest/gtest.h>

#include "ui/controls/ZRLabel.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/support/ControlsTestUtil.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using ui2test::Heard;

class TabTest : public uitest::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        Open(window_, 400, 300);
        window_.onNotify = [this](ZRNotifyMsg& m) {
            heard_.push_back({m.type, m.sender, m.wParam});
        };
    }
    // A bar at `pos` in group 101 with `count` items; `itemAttrs` go to each
    // item before it is added.
    ZRTabCtrl* MakeBar(const ZRRect& pos, int count, const std::wstring& itemAttrs = L"",
                       bool vertical = false) {
        tab_ = new ZRTabCtrl;
        tab_->SetAttribute(L"group", L"101");
        if (vertical) tab_->SetAttribute(L"vertical", L"true");
        window_.Root()->Add(tab_, pos);
        for (int i = 0; i < count; ++i) {
            auto* item = new ZRTabItem;
            item->SetAttribute(L"text", L"tab " + std::to_wstring(i));
            item->SetAttribute(L"controlid", std::to_wstring(244 + i));
            if (!itemAttrs.empty()) item->ApplyAttributeList(itemAttrs);
            EXPECT_TRUE(tab_->Add(item));
            items_.push_back(item);
        }
        tab_->Init();
        tab_->SetPos(pos);
        heard_.clear();
        return tab_;
    }
    std::vector<Heard> Take() {
        std::vector<Heard> out;
        out.swap(heard_);
        return out;
    }

    uitest::TestWindow window_;
    ZRTabCtrl* tab_ = nullptr;
    std::vector<ZRTabItem*> items_;
    std::vector<Heard> heard_;
};

TEST_F(TabTest, ClickingAnItemSelectsItAndRaisesIt) {
    MakeBar({0, 0, 300, 30}, 3);
    items_[0]->Selected(true);
    EXPECT_EQ((std::vector<Heard>{{13, tab_, 0}}), Take());
    EXPECT_EQ(items_[0], tab_->GetCurItem());

    Click(150, 15);  // the second item: 100..200
    EXPECT_EQ((std::vector<Heard>{{2, items_[1], 0}, {13, tab_, 0}}), Take());
    EXPECT_FALSE(items_[0]->IsSelected());
    EXPECT_TRUE(items_[1]->IsSelected());
    EXPECT_FALSE(items_[2]->IsSelected());
    EXPECT_EQ(items_[1], tab_->GetCurItem());
    EXPECT_EQ(items_[0], tab_->GetLastItem());
    EXPECT_TRUE(items_[1]->GetFloatFormat() & UIFLOAT_TOPMOST);
    EXPECT_FALSE(items_[0]->GetFloatFormat() & UIFLOAT_TOPMOST);
    // The text part paints as selected.
    EXPECT_TRUE(items_[1]->GetTextControl()->GetState() & UISTATE_SELECTED);
    EXPECT_FALSE(items_[0]->GetTextControl()->GetState() & UISTATE_SELECTED);
    EXPECT_EQ(L"tab 1", items_[1]->GetTextControl()->GetText());

    // Clicking the current item again only clicks.
    Click(150, 15);
    EXPECT_EQ((std::vector<Heard>{{2, items_[1], 0}}), Take());
}

TEST_F(TabTest, ExpandPartReportsItsClickWithoutSelecting) {
    MakeBar({0, 0, 300, 30}, 2, L"showexpand=\"true\"");
    items_[0]->SetAttribute(L"expandattr", L"width=\"20\"");
    items_[1]->SetAttribute(L"expandattr", L"width=\"20\"");
    tab_->SetPos({0, 0, 300, 30});
    EXPECT_EQ((ZRRect{130, 0, 150, 30}), items_[0]->GetExpandControl()->GetPos());
    items_[1]->Selected(true);
    Take();
    Click(140, 15);
    EXPECT_EQ((std::vector<Heard>{{24, items_[0], 0}}), Take());
    EXPECT_FALSE(items_[0]->IsSelected());
    EXPECT_TRUE(items_[1]->IsSelected());
    Click(20, 15);  // its text part
    EXPECT_EQ((std::vector<Heard>{{2, items_[0], 0}, {13, tab_, 0}}), Take());
}

TEST_F(TabTest, EnterShowExpandShowsThePartOnlyUnderThePointer) {
    MakeBar({0, 0, 300, 30}, 2, L"showexpand=\"true\" entershowexpand=\"true\"");
    ZRControl* expand0 = items_[0]->GetExpandControl();
    ZRControl* expand1 = items_[1]->GetExpandControl();
    EXPECT_FALSE(expand0->IsVisible());
    MoveTo(20, 15);
    EXPECT_TRUE(expand0->IsVisible());
    MoveTo(20, 200);
    EXPECT_FALSE(expand0->IsVisible());

    items_[1]->Selected(true);
    EXPECT_TRUE(expand1->IsVisible());
    MoveTo(200, 15);
    MoveTo(20, 200);
    EXPECT_TRUE(expand1->IsVisible());  // a selected item keeps it
    items_[0]->Selected(true);
    EXPECT_FALSE(expand1->IsVisible());
}

TEST_F(TabTest, ItemAttributesReachEveryItemAlsoLaterOnes) {
    MakeBar({0, 0, 300, 60}, 2);
    tab_->SetAttribute(L"item", L"height=\"30\"");
    auto* late = new ZRTabItem;
    ASSERT_TRUE(tab_->Add(late));
    for (ZRControl* c : {static_cast<ZRControl*>(items_[0]), static_cast<ZRControl*>(items_[1]),
                         static_cast<ZRControl*>(late)}) {
        EXPECT_EQ(30, c->GetFixedHeight());
    }
    // It joined the bar's group too.
    EXPECT_EQ(3u, window_.PaintManager().GetOptionGroup(101)->size());
}

TEST_F(TabTest, PartAttributesGivenBeforeTheyExistAreKept) {
    MakeBar({0, 0, 300, 30}, 1);
    auto* item = new ZRTabItem;
    item->SetAttribute(L"showicon", L"true");
    item->SetAttribute(L"iconattr", L"width=\"20\"");
    item->SetAttribute(L"textattr", L"normaltextcolor=\"#FFFF0000\"");
    item->SetAttribute(L"text", L"\u4e66");
    ASSERT_TRUE(tab_->Add(item));
    EXPECT_EQ(nullptr, item->GetTextControl());
    item->Init();
    ASSERT_NE(nullptr, item->GetTextControl());
    EXPECT_TRUE(item->GetIconControl()->IsVisible());
    EXPECT_EQ(20, item->GetIconControl()->GetFixedWidth());
    EXPECT_EQ(0xFFFF0000u, item->GetTextControl()->GetTextColor());
    EXPECT_EQ(L"\u4e66", item->GetTextControl()->GetText());
    EXPECT_FALSE(item->GetExpandControl()->IsVisible());
    // Later changes reach the existing parts; Init again makes no new ones.
    item->SetAttribute(L"showicon", L"false");
    item->SetText(L"new");
    ZRControl* text = item->GetTextControl();
    item->Init();
    EXPECT_FALSE(item->GetIconControl()->IsVisible());
    EXPECT_EQ(L"new", text->GetText());
    EXPECT_EQ(text, item->GetTextControl());
    EXPECT_EQ(3, item->GetCount());
}

TEST_F(TabTest, VerticalBarStacksItems) {
    MakeBar({10, 10, 110, 130}, 3, L"height=\"40\"", true);
    EXPECT_EQ((ZRRect{10, 10, 110, 50}), items_[0]->GetPos());
    EXPECT_EQ((ZRRect{10, 50, 110, 90}), items_[1]->GetPos());
    EXPECT_EQ((ZRRect{10, 90, 110, 130}), items_[2]->GetPos());
    Click(50, 100);
    EXPECT_EQ(items_[2], tab_->GetCurItem());
}

TEST_F(TabTest, GroupChangeMovesEveryItem) {
    MakeBar({0, 0, 300, 30}, 2);
    tab_->SetAttribute(L"group", L"105");
    EXPECT_TRUE(window_.PaintManager().GetOptionGroup(101)->empty());
    EXPECT_EQ(2u, window_.PaintManager().GetOptionGroup(105)->size());
    for (ZRTabItem* item : items_) EXPECT_EQ(105, item->GetGroup());
}

TEST_F(TabTest, OnlyItemsJoinAndRemovalForgetsTheCurrentItem) {
    MakeBar({0, 0, 300, 30}, 3);
    ZRLabel stranger;
    EXPECT_FALSE(tab_->Add(&stranger));
    EXPECT_FALSE(tab_->AddAt(&stranger, 0));
    EXPECT_FALSE(tab_->Add(nullptr));
    EXPECT_EQ(3, tab_->GetCount());

    items_[1]->Selected(true);
    items_[2]->Selected(true);
    EXPECT_TRUE(tab_->Remove(items_[2]));  // current
    EXPECT_EQ(nullptr, tab_->GetCurItem());
    EXPECT_EQ(items_[1], tab_->GetLastItem());
    EXPECT_TRUE(tab_->RemoveAt(1));  // last
    EXPECT_EQ(nullptr, tab_->GetLastItem());
    // A deleted item leaves the bar's references too.
    items_[0]->Selected(true);
    window_.Root()->Remove(tab_);
    tab_->SetAutoDestroy(false);
    tab_->RemoveAll();
    EXPECT_EQ(nullptr, tab_->GetCurItem());
    EXPECT_FALSE(tab_->IsVisible());  // no items
    items_[0]->Selected(false);
    items_[0]->Selected(true);  // its bar is gone: no report from it
    EXPECT_EQ(nullptr, tab_->GetCurItem());
    delete items_[0];
    delete tab_;
}

TEST_F(TabTest, DeletingTheBarWithASelectedItemIsClean) {
    MakeBar({0, 0, 300, 30}, 3);
    items_[2]->Selected(true);
    window_.Root()->Remove(tab_);
    delete tab_;
    EXPECT_TRUE(window_.PaintManager().GetOptionGroup(101)->empty());
}

TEST(TabClasses, ClassAndInterfaceIds) {
    ZRTabCtrl bar;
    ZRTabItem item;
    EXPECT_EQ(13, bar.GetClass());
    EXPECT_EQ(14, item.GetClass());
    for (int id = 0; id <= 21; ++id) {
        const bool barAnswers = id == 13 || id == 4 || id == 1;
        const bool itemAnswers = id == 14 || id == 9 || id == 5 || id == 6 || id == 4 || id == 1;
        EXPECT_EQ(barAnswers, bar.GetInterface(id) != nullptr) << id;
        EXPECT_EQ(itemAnswers, item.GetInterface(id) != nullptr) << id;
    }
    // Without a group an item cannot be selected.
    item.Selected(true);
    EXPECT_FALSE(item.IsSelected());
}

}  // namespace
}  // namespace Korvane
