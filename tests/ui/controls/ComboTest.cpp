// The combo box and its pop-up list on the offscreen window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/PopupWindow.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/support/EditTestSupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

constexpr ZRRect kComboRect{20, 20, 180, 44};

class ComboTest : public PopupsTest {
protected:
    static ZRCombo* MakeCombo(int items, int itemHeight = 22,
                              const std::wstring& attributes = L"") {
        auto* combo = new ZRCombo;
        combo->SetName(L"combo");
        if (!attributes.empty()) combo->ApplyAttributeList(attributes);
        for (int i = 0; i < items; ++i) {
            auto* item = new ZRComboElement;
            item->SetText(L"item " + std::to_wstring(i));
            item->SetFixedHeight(itemHeight);
            combo->Add(item);
        }
        return combo;
    }
    static ZROption* Item(ZRCombo* combo, int i) {
        return static_cast<ZROption*>(combo->GetComboItem(i));
    }
    static std::vector<int> Highlighted(ZRCombo* combo) {
        std::vector<int> out;
        for (int i = 0; i < combo->GetItemCount(); ++i) {
            if (Item(combo, i)->IsSelected()) out.push_back(i);
        }
        return out;
    }
    static HWindow Popup(ZRCombo* combo) {
        return combo->GetDropWnd() ? combo->GetDropWnd()->GetHWND() : nullptr;
    }
    static Rect PopupRect(ZRCombo* combo) {
        Rect r;
        GetWindowRect(Popup(combo), &r);
        return r;
    }
    // Clicks item i of the open pop-up (at its painted position).
    static void ClickItem(ZRCombo* combo, int i) {
        const Rect r = PopupRect(combo);
        const ZRRect ip = combo->GetComboItem(i)->GetPos();
        ClickScreen(r.left + (ip.left + ip.right) / 2, r.top + (ip.top + ip.bottom) / 2);
    }
};

TEST_F(ComboTest, InitChoosesTheFirstItemOrNothing) {
    HostWindow w;
    ZRCombo* filled = w.root->Put(MakeCombo(3), kComboRect);
    ZRCombo* empty = w.root->Put(MakeCombo(0), {20, 60, 180, 84});
    Open(w);
    EXPECT_EQ(filled->GetCurSel(), 0);
    EXPECT_EQ(empty->GetCurSel(), -1);
    EXPECT_EQ(w.Take({UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_ITEMSELECT, filled, 0, -1}}));
}

TEST_F(ComboTest, SelectItemRules) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(4), kComboRect);
    Open(w);
    w.Take();
    EXPECT_TRUE(combo->SelectItem(10));  // past the end: the last item
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_EQ(w.Take({UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_ITEMSELECT, combo, 3, 0}}));
    EXPECT_TRUE(combo->SelectItem(3));  // the current one: nothing else happens
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
    EXPECT_FALSE(combo->SelectItem(-1));
    combo->GetComboItem(1)->SetVisible(false);
    EXPECT_FALSE(combo->SelectItem(1));
    combo->GetComboItem(2)->SetEnabled(false);
    EXPECT_FALSE(combo->SelectItem(2));
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());

    // New items after RemoveAll: the old index is still current.
    combo->RemoveAll();
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_FALSE(combo->SelectItem(0));
    for (int i = 0; i < 5; ++i) combo->Add(new ZRComboElement);
    EXPECT_TRUE(combo->SelectItem(3));
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
}

TEST_F(ComboTest, KeysOfTheClosedCombo) {
    struct Case {
        int start;
        int vk;
        int expected;
    };
    const Case cases[] = {
        {2, VK_UP, 1},   {2, VK_PRIOR, 1}, {2, VK_DOWN, 3}, {2, VK_NEXT, 3},
        {2, VK_HOME, 0}, {1, VK_END, 4},   {0, VK_UP, 0},   {4, VK_DOWN, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " key " << c.vk);
        HostWindow w;
        ZRCombo* combo = w.root->Put(MakeCombo(5), kComboRect);
        Open(w);
        combo->SelectItem(c.start);
        combo->SetFocus();
        Key(c.vk);
        EXPECT_EQ(combo->GetCurSel(), c.expected);
        EXPECT_EQ(combo->GetDropWnd(), nullptr);
        DestroyWindow(w.GetHWND());
    }
}

struct SizeCase {
    const wchar_t* attributes;
    const wchar_t* dropbox;  // the pop-up layout's attribute list
    int items;
    int minWidth;  // of the second item
    Size expected;
};

class ComboSizeTest : public ComboTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ComboSizeTest, PopupSize) {
    HostWindow w;
    ZRCombo* combo =
        w.root->Put(MakeCombo(GetParam().items, 22, GetParam().attributes), kComboRect);
    combo->SetAttribute(L"dropbox", GetParam().dropbox);
    if (GetParam().minWidth) combo->GetComboItem(1)->SetMinWidth(GetParam().minWidth);
    Open(w);
    Click(50, 30);
    ASSERT_NE(Popup(combo), nullptr);
    const Rect r = PopupRect(combo);
    EXPECT_EQ((Size{r.Width(), r.Height()}), GetParam().expected);
    // Under the combo's bottom-left corner.
    EXPECT_EQ(r.left, kLeft + kComboRect.left);
    EXPECT_EQ(r.top, kTop + kComboRect.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComboSizeTest,
    ::testing::Values(SizeCase{L"", L"inset=\"2,2,2,2\" childpadding=\"1\"", 3, 0, {160, 72}},
                      SizeCase{L"", L"", 3, 0, {160, 66}},
                      SizeCase{L"", L"childpadding=\"5\"", 1, 0, {160, 22}},
                      SizeCase{L"", L"inset=\"3,0,5,0\"", 3, 250, {258, 66}},
                      SizeCase{L"dropboxsize=\"300,100\"", L"", 3, 0, {300, 100}},
                      SizeCase{L"dropboxsize=\"0,50\"", L"", 3, 0, {160, 50}}));

TEST(ComboPlacementTest, NeverTallerThanTheWorkArea) {
    struct Case {
        ZRPoint anchor;
        ZRSize content;
        ZRRect work;
        ZRRect expected;
    };
    const ZRRect work{0, 0, 1920, 1040};
    const Case cases[] = {
        {{100, 200}, {160, 72}, work, {100, 200, 260, 272}},
        // A chapter list of thousands of items: the work area's height.
        {{100, 200}, {160, 22 * 3000}, work, {100, 0, 260, 1040}},
        // Near the bottom: moved up to end at the work area's bottom.
        {{100, 1000}, {160, 100}, work, {100, 940, 260, 1040}},
        {{100, 940}, {160, 100}, work, {100, 940, 260, 1040}},
        // A work area that does not start at 0.
        {{10, 500}, {50, 900}, {0, 40, 800, 600}, {10, 40, 60, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZRComboWnd::PlaceInWorkArea(c.anchor, c.content, c.work), c.expected)
            << c.anchor.x << "," << c.anchor.y << " " << c.content.cy;
    }
}

TEST_F(ComboTest, PopupHighlightsKeysMoveItAndAClickChooses) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(5), kComboRect);
    Open(w);
    combo->SelectItem(2);
    w.Take();
    Click(50, 30);
    HWindow popup = Popup(combo);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(w.Take({UINOTIFY_COMBOSTATE, UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_COMBOSTATE, combo, 0, 0}}));
    EXPECT_EQ(GetFocus(), popup);
    EXPECT_EQ(GetPopupGrab(), popup);
    EXPECT_EQ(Highlighted(combo), std::vector<int>{2});
    EXPECT_EQ(combo->GetComboItem(0)->GetManager()->GetPaintWindow(),
              combo->GetDropWnd()->GetHWND());

    Key(VK_DOWN);
    EXPECT_EQ(Highlighted(combo), std::vector<int>{3});
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
    EXPECT_TRUE(IsWindow(popup));

    ClickItem(combo, 3);
    Pump();
    EXPECT_EQ(w.Take({UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_ITEMSELECT, combo, 3, 2}}));
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(combo->GetDropWnd(), nullptr);
    EXPECT_EQ(GetPopupGrab(), nullptr);
    EXPECT_EQ(GetFocus(), w.GetHWND());
    // The items are back with the combo.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(combo->GetComboItem(i)->GetManager(), &w.PaintManager());
        EXPECT_EQ(static_cast<ZROption*>(combo->GetComboItem(i))->GetGroup(), 0);
    }
    EXPECT_EQ(combo->GetState() & UISTATE_PUSHED, 0u);
}

TEST_F(ComboTest, MouseHighlightsWithoutChoosingAndF4Chooses) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(4), kComboRect);
    Open(w);
    w.Take();
    combo->SetFocus();
    Key(VK_F1 + 3);  // F4 opens
    ASSERT_NE(Popup(combo), nullptr);
    const Rect r = PopupRect(combo);
    const ZRRect ip = combo->GetComboItem(2)->GetPos();
    MoveToScreen(r.left + 10, r.top + (ip.top + ip.bottom) / 2);
    EXPECT_EQ(Highlighted(combo), std::vector<int>{2});
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
    Key(VK_END);
    EXPECT_EQ(Highlighted(combo), std::vector<int>{3});
    Key(VK_HOME);
    EXPECT_EQ(Highlighted(combo), std::vector<int>{0});
    Key(VK_DOWN);
    Key(VK_F1 + 3);
    EXPECT_EQ(w.Take({UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_ITEMSELECT, combo, 1, 0}}));
    EXPECT_EQ(Popup(combo), nullptr);
}

TEST_F(ComboTest, OutsideClickOrAnotherProgramClosesWithoutChoosing) {
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how);
        HostWindow w;
        ZRCombo* combo = w.root->Put(MakeCombo(3), kComboRect);
        Open(w);
        w.Take();
        Click(50, 30);
        HWindow popup = Popup(combo);
        ASSERT_NE(popup, nullptr);
        if (how == 0) {
            Click(300, 250);
        } else {
            offscreen::FocusOtherProgram(popup);
            Pump();
        }
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
        DestroyWindow(w.GetHWND());
    }
}

TEST_F(ComboTest, LongListScrollsToTheHighlight) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(3000, 20), kComboRect);
    Open(w);
    Click(50, 30);
    ASSERT_NE(Popup(combo), nullptr);
    const Rect r = PopupRect(combo);
    const Rect work = GetWorkArea(w.GetHWND());
    EXPECT_LE(r.Height(), work.Height());
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.bottom, work.bottom);
    Pump();
    Key(VK_END);
    Pump();
    ZRVerticalLayout* layout = combo->GetDropWnd()->GetLayout();
    EXPECT_GT(layout->GetScrollPos().cy, 0);
    const ZRRect last = combo->GetComboItem(2999)->GetPos();
    EXPECT_LE(last.bottom, layout->GetPos().bottom);
    EXPECT_GE(last.top, layout->GetPos().top);
    ClickItem(combo, 2999);
    EXPECT_EQ(combo->GetCurSel(), 2999);
}

TEST_F(ComboTest, DeletingTheComboWhileItsPopupIsOpenIsSafe) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(3), kComboRect);
    Open(w);
    Click(50, 30);
    HWindow popup = Popup(combo);
    ASSERT_NE(popup, nullptr);
    w.root->Remove(combo);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetPopupGrab(), nullptr);
    Pump();
    Click(50, 30);
}

TEST_F(ComboTest, DeletingTheComboFromItsChoiceNotificationIsSafe) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(3), kComboRect);
    Open(w);
    Click(50, 30);
    HWindow popup = Popup(combo);
    ASSERT_NE(popup, nullptr);
    bool deleted = false;
    w.onNotify = [&](ZRNotifyMsg& msg) {
        if (msg.type == UINOTIFY_ITEMSELECT && !deleted) {
            deleted = true;
            w.root->Remove(combo);
        }
    };
    ClickItem(combo, 2);
    Pump();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(ComboTest, RemoveAllWhileOpenClosesThePopup) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(3), kComboRect);
    Open(w);
    Click(50, 30);
    HWindow popup = Popup(combo);
    ASSERT_NE(popup, nullptr);
    combo->RemoveAll();
    Pump();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(combo->GetItemCount(), 0);
    combo->Add(new ZRComboElement);
    Click(50, 30);
    EXPECT_NE(Popup(combo), nullptr);
}

TEST_F(ComboTest, PopupTakesTheLayeredRoundCornerAndScrollBarSettings) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(
        MakeCombo(3, 22, L"dropboxlayeredwindow=\"true\" dropboxroundcorner=\"6,6\""), kComboRect);
    Open(w);
    w.PaintManager().AddDefaultAttributeList(L"ComboScrollBar", L"width=\"9\"");
    Click(50, 30);
    HWindow popup = Popup(combo);
    ASSERT_NE(popup, nullptr);
    Pump();
    EXPECT_NE(GetWindowExStyle(popup) & WS_EX_LAYERED, 0u);
    EXPECT_NE(GetWindowExStyle(popup) & WS_EX_TOOLWINDOW, 0u);
    Region shape;
    EXPECT_TRUE(GetWindowRegion(popup, &shape));
    ZRScrollbar* bar = combo->GetDropWnd()->GetLayout()->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFixedWidth(), 9);
    // A layered list paints through its own paint manager.
    const Bitmap* surface = GetWindowSurface(popup);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 160);
}

TEST_F(ComboTest, ReleasingTheMouseDoesNotOpenAndDisabledDoesNotOpen) {
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(3), kComboRect);
    Open(w);
    ZREventMsg up;
    up.code = UIEVENT_BUTTONUP;
    up.x = 50;
    up.y = 30;
    combo->OnLButtonUp(up);
    EXPECT_EQ(combo->GetDropWnd(), nullptr);
    combo->SetEnabled(false);
    Click(50, 30);
    EXPECT_EQ(combo->GetDropWnd(), nullptr);
}

// The combo's row colours reach every row, however and whenever it comes:
// added before or after the colours, put in the middle, added again after
// the list was emptied, or coloured by itself after it was added; a combo
// without row colours leaves its rows' own.
TEST_F(ComboTest, RowsTakeTheCombosRowColoursWhenAddedAndWhenTheListOpens) {
    constexpr std::uint32_t kRowText = 0xFFC9CED6u, kRowHot = 0xFF2A3037u, kOwn = 0xFF050607u;
    auto row = [](const wchar_t* text) {
        auto* item = new ZRComboElement;
        item->SetText(text);
        item->SetFixedHeight(22);
        item->SetAttribute(L"normaltextcolor", L"#FF050607");
        item->SetAttribute(L"hotbkcolor", L"#FFE9F2F0");
        return item;
    };
    HostWindow w;
    ZRCombo* combo = w.root->Put(MakeCombo(0), kComboRect);
    ZRCombo* plain = w.root->Put(MakeCombo(0), {200, 20, 360, 44});
    Open(w);
    combo->Add(row(L"before"));
    combo->ApplyAttributeList(L"itemnormaltextcolor=\"#FFC9CED6\" itemhotbkcolor=\"#FF2A3037\"");
    combo->Add(row(L"after"));
    combo->AddAt(row(L"middle"), 1);
    plain->Add(row(L"own"));
    auto coloured = [&](ZRControl* item) {
        return item->GetTextColor() == kRowText && item->GetStateBkColor(1) == kRowHot;
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(coloured(combo->GetComboItem(i))) << i;
    EXPECT_EQ(plain->GetComboItem(0)->GetTextColor(), kOwn);

    combo->RemoveAll();
    combo->Add(row(L"again"));
    combo->Add(row(L"recoloured"));
    combo->GetComboItem(1)->SetTextColor(kOwn);
    Click(50, 30);
    ASSERT_NE(Popup(combo), nullptr);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(coloured(combo->GetComboItem(i))) << i;

    // A new colour reaches the rows there are.
    combo->SetAttribute(L"itemnormaltextcolor", L"#FF101112");
    EXPECT_EQ(combo->GetComboItem(0)->GetTextColor(), 0xFF101112u);
}

}  // namespace
}  // namespace Korvane::popupstest
