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
        Open(window, 400, 300);
        window.onNotify = [this](ZRNotifyMsg& m) { heard.push_back({m.type, m.sender, m.wParam}); };
    }
    // A bar at `pos` in group 101 with `count` items; `itemAttrs` go to each
    // item before it is added.
    ZRTabCtrl* MakeBar(const ZRRect& pos, int count, const std::wstring& itemAttrs = L"",
                       bool vertical = false) {
        tab = new ZRTabCtrl;
        tab->SetAttribute(L"group", L"101");
        if (vertical) tab->SetAttribute(L"vertical", L"true");
        window.Root()->Add(tab, pos);
        for (int i = 0; i < count; ++i) {
            auto* item = new ZRTabItem;
            item->SetAttribute(L"text", L"tab " + std::to_wstring(i));
            item->SetAttribute(L"controlid", std::to_wstring(244 + i));
            if (!itemAttrs.empty()) item->ApplyAttributeList(itemAttrs);
            EXPECT_TRUE(tab->Add(item));
            items.push_back(item);
        }
        tab->Init();
        tab->SetPos(pos);
        heard.clear();
        return tab;
    }
    std::vector<Heard> Take() {
        std::vector<Heard> out;
        out.swap(heard);
        return out;
    }

    uitest::TestWindow window;
    ZRTabCtrl* tab = nullptr;
    std::vector<ZRTabItem*> items;
    std::vector<Heard> heard;
};

TEST_F(TabTest, ClickingAnItemSelectsItAndRaisesIt) {
    MakeBar({0, 0, 300, 30}, 3);
    items[0]->Selected(true);
    EXPECT_EQ((std::vector<Heard>{{13, tab, 0}}), Take());
    EXPECT_EQ(items[0], tab->GetCurItem());

    Click(150, 15);  // the second item: 100..200
    EXPECT_EQ((std::vector<Heard>{{2, items[1], 0}, {13, tab, 0}}), Take());
    EXPECT_FALSE(items[0]->IsSelected());
    EXPECT_TRUE(items[1]->IsSelected());
    EXPECT_FALSE(items[2]->IsSelected());
    EXPECT_EQ(items[1], tab->GetCurItem());
    EXPECT_EQ(items[0], tab->GetLastItem());
    EXPECT_TRUE(items[1]->GetFloatFormat() & UIFLOAT_TOPMOST);
    EXPECT_FALSE(items[0]->GetFloatFormat() & UIFLOAT_TOPMOST);
    // The text part paints as selected.
    EXPECT_TRUE(items[1]->GetTextControl()->GetState() & UISTATE_SELECTED);
    EXPECT_FALSE(items[0]->GetTextControl()->GetState() & UISTATE_SELECTED);
    EXPECT_EQ(L"tab 1", items[1]->GetTextControl()->GetText());

    // Clicking the current item again only clicks.
    Click(150, 15);
    EXPECT_EQ((std::vector<Heard>{{2, items[1], 0}}), Take());
}

TEST_F(TabTest, ExpandPartReportsItsClickWithoutSelecting) {
    MakeBar({0, 0, 300, 30}, 2, L"showexpand=\"true\"");
    items[0]->SetAttribute(L"expandattr", L"width=\"20\"");
    items[1]->SetAttribute(L"expandattr", L"width=\"20\"");
    tab->SetPos({0, 0, 300, 30});
    EXPECT_EQ((ZRRect{130, 0, 150, 30}), items[0]->GetExpandControl()->GetPos());
    items[1]->Selected(true);
    Take();
    Click(140, 15);
    EXPECT_EQ((std::vector<Heard>{{24, items[0], 0}}), Take());
    EXPECT_FALSE(items[0]->IsSelected());
    EXPECT_TRUE(items[1]->IsSelected());
    Click(20, 15);  // its text part
    EXPECT_EQ((std::vector<Heard>{{2, items[0], 0}, {13, tab, 0}}), Take());
}

TEST_F(TabTest, EnterShowExpandShowsThePartOnlyUnderThePointer) {
    MakeBar({0, 0, 300, 30}, 2, L"showexpand=\"true\" entershowexpand=\"true\"");
    ZRControl* expand0 = items[0]->GetExpandControl();
    ZRControl* expand1 = items[1]->GetExpandControl();
    EXPECT_FALSE(expand0->IsVisible());
    MoveTo(20, 15);
    EXPECT_TRUE(expand0->IsVisible());
    MoveTo(20, 200);
    EXPECT_FALSE(expand0->IsVisible());

    items[1]->Selected(true);
    EXPECT_TRUE(expand1->IsVisible());
    MoveTo(200, 15);
    MoveTo(20, 200);
    EXPECT_TRUE(expand1->IsVisible());  // a selected item keeps it
    items[0]->Selected(true);
    EXPECT_FALSE(expand1->IsVisible());
}

TEST_F(TabTest, ItemAttributesReachEveryItemAlsoLaterOnes) {
    MakeBar({0, 0, 300, 60}, 2);
    tab->SetAttribute(L"item", L"height=\"30\"");
    auto* late = new ZRTabItem;
    ASSERT_TRUE(tab->Add(late));
    for (ZRControl* c : {static_cast<ZRControl*>(items[0]), static_cast<ZRControl*>(items[1]),
                         static_cast<ZRControl*>(late)})
        EXPECT_EQ(30, c->GetFixedHeight());
    // It joined the bar's group too.
    EXPECT_EQ(3u, window.paintManager.GetOptionGroup(101)->size());
}

TEST_F(TabTest, PartAttributesGivenBeforeTheyExistAreKept) {
    MakeBar({0, 0, 300, 30}, 1);
    auto* item = new ZRTabItem;
    item->SetAttribute(L"showicon", L"true");
    item->SetAttribute(L"iconattr", L"width=\"20\"");
    item->SetAttribute(L"textattr", L"normaltextcolor=\"#FFFF0000\"");
    item->SetAttribute(L"text", L"\u4e66");
    ASSERT_TRUE(tab->Add(item));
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
    EXPECT_EQ((ZRRect{10, 10, 110, 50}), items[0]->GetPos());
    EXPECT_EQ((ZRRect{10, 50, 110, 90}), items[1]->GetPos());
    EXPECT_EQ((ZRRect{10, 90, 110, 130}), items[2]->GetPos());
    Click(50, 100);
    EXPECT_EQ(items[2], tab->GetCurItem());
}

TEST_F(TabTest, GroupChangeMovesEveryItem) {
    MakeBar({0, 0, 300, 30}, 2);
    tab->SetAttribute(L"group", L"105");
    EXPECT_TRUE(window.paintManager.GetOptionGroup(101)->empty());
    EXPECT_EQ(2u, window.paintManager.GetOptionGroup(105)->size());
    for (ZRTabItem* item : items) EXPECT_EQ(105, item->GetGroup());
}

TEST_F(TabTest, OnlyItemsJoinAndRemovalForgetsTheCurrentItem) {
    MakeBar({0, 0, 300, 30}, 3);
    ZRLabel stranger;
    EXPECT_FALSE(tab->Add(&stranger));
    EXPECT_FALSE(tab->AddAt(&stranger, 0));
    EXPECT_FALSE(tab->Add(nullptr));
    EXPECT_EQ(3, tab->GetCount());

    items[1]->Selected(true);
    items[2]->Selected(true);
    EXPECT_TRUE(tab->Remove(items[2]));  // current
    EXPECT_EQ(nullptr, tab->GetCurItem());
    EXPECT_EQ(items[1], tab->GetLastItem());
    EXPECT_TRUE(tab->RemoveAt(1));  // last
    EXPECT_EQ(nullptr, tab->GetLastItem());
    // A deleted item leaves the bar's references too.
    items[0]->Selected(true);
    window.Root()->Remove(tab);
    tab->SetAutoDestroy(false);
    tab->RemoveAll();
    EXPECT_EQ(nullptr, tab->GetCurItem());
    EXPECT_FALSE(tab->IsVisible());  // no items
    items[0]->Selected(false);
    items[0]->Selected(true);  // its bar is gone: no report from it
    EXPECT_EQ(nullptr, tab->GetCurItem());
    delete items[0];
    delete tab;
}

TEST_F(TabTest, DeletingTheBarWithASelectedItemIsClean) {
    MakeBar({0, 0, 300, 30}, 3);
    items[2]->Selected(true);
    window.Root()->Remove(tab);
    delete tab;
    EXPECT_TRUE(window.paintManager.GetOptionGroup(101)->empty());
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
    EXPECT_EQ(0, bar.Reserved(1, 2));
    // Without a group an item cannot be selected.
    item.Selected(true);
    EXPECT_FALSE(item.IsSelected());
}

}  // namespace
}  // namespace Korvane
