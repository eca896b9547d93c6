// Menus and sub-menus on the offscreen window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/PopupWindow.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZRMenu.h"
#include "ui/support/EditTestSupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

TEST(MenuPlacementTest, OpensAwayFromTheWorkAreaEdges) {
    struct Case {
        ZRPoint at;
        ZRSize size;
        ZRRect expected;
    };
    const ZRRect work{0, 0, 1920, 1040};
    const Case cases[] = {
        {{100, 100}, {184, 100}, {100, 100, 284, 200}},
        {{1900, 1000}, {184, 100}, {1716, 900, 1900, 1000}},
        {{1900, 100}, {184, 100}, {1716, 100, 1900, 200}},
        {{100, 1000}, {184, 100}, {100, 900, 284, 1000}},
        // Exactly at the edge still fits.
        {{1736, 940}, {184, 100}, {1736, 940, 1920, 1040}},
        {{1737, 941}, {184, 100}, {1553, 841, 1737, 941}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceMenu(c.at, c.size, work), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST(MenuPlacementTest, SubMenuBesideItsParent) {
    struct Case {
        ZRRect item;
        ZRRect parent;
        ZRSize size;
        ZRRect expected;
    };
    const ZRRect work{0, 0, 1920, 1040};
    const Case cases[] = {
        // To the right, overlapping the parent by 6 pixels, top at the item.
        {{300, 230, 484, 254}, {300, 200, 484, 282}, {120, 55}, {478, 230, 598, 285}},
        // No room on the right: to the left, overlapping by 6.
        {{1750, 230, 1900, 254}, {1750, 200, 1900, 282}, {200, 55}, {1556, 230, 1756, 285}},
        // No room below: bottom at the item's bottom.
        {{300, 1000, 484, 1024}, {300, 950, 484, 1030}, {120, 100}, {478, 924, 598, 1024}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceSubMenu(c.item, c.parent, c.size, work), c.expected)
            << c.item.left << "," << c.item.top;
    }
}

TEST(MenuBodyTest, AcceptsMenuItemsOnlyAndEstimatesItsSize) {
    ZRMenu menu;
    auto* label = new ZRControl;
    EXPECT_FALSE(menu.Add(label));
    EXPECT_FALSE(menu.AddAt(label, 0));
    EXPECT_EQ(menu.GetItemIndex(label), -1);
    delete label;
    menu.ApplyAttributeList(L"inset=\"2,3,2,3\" childpadding=\"1\" width=\"184\"");
    auto* a = new ZRMenuElement;
    a->SetFixedHeight(24);
    auto* b = new ZRMenuElement;
    b->SetFixedHeight(1);
    b->SetPadding({0, 2, 0, 2});
    auto* c = new ZRMenuElement;
    c->SetFixedHeight(24);
    c->SetFixedWidth(250);
    auto* hidden = new ZRMenuElement;
    hidden->SetFixedHeight(24);
    hidden->SetVisible(false);
    EXPECT_TRUE(menu.Add(a));
    EXPECT_TRUE(menu.AddAt(static_cast<ZRMenuElement*>(b), 1));
    EXPECT_TRUE(menu.Add(c));
    EXPECT_TRUE(menu.Add(hidden));
    EXPECT_EQ(menu.GetItemIndex(b), 1);
    EXPECT_TRUE(menu.SetItemIndex(static_cast<ZRMenuElement*>(c), 0));
    EXPECT_EQ(menu.GetItemIndex(c), 0);
    // Width: the wider of the fixed width and the widest item, plus inset;
    // height: visible items with their paddings, gaps between them, inset.
    EXPECT_EQ(menu.EstimateSize({1920, 1040}), (ZRSize{254, 6 + 24 + 5 + 24 + 2}));
    menu.SetFixedWidth(300);
    EXPECT_EQ(menu.EstimateSize({1920, 1040}).cx, 304);
}

// The main program's book menu, in short.
const wchar_t* const kMenuXml =
    L"<Root><Window name=\"BookMenu\">"
    L"<Default name=\"Menu\" value=\"inset=&quot;2,3,2,3&quot; childpadding=&quot;1&quot; "
    L"width=&quot;184&quot;\"/>"
    L"<Menu>"
    L"<MenuElement name=\"open\" id=\"101\" text=\"打开\" height=\"24\"/>"
    L"<MenuElement name=\"sep\" id=\"150\" enabled=\"false\" height=\"1\"/>"
    L"<MenuElement name=\"sort\" id=\"102\" text=\"排序\" height=\"24\">"
    L"<MenuElement name=\"byname\" id=\"201\" height=\"24\" width=\"120\"/>"
    L"<MenuElement name=\"bytime\" id=\"202\" height=\"24\" width=\"120\"/>"
    L"</MenuElement>"
    L"<MenuElement name=\"delete\" id=\"106\" text=\"删除\" height=\"24\"/>"
    L"</Menu></Window></Root>";

// Rows of the menu above (client y of each item's middle).
constexpr int kOpenY = 15, kSeparatorY = 28, kSortY = 42, kDeleteY = 67;

class MenuTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        ZRControl* probe = CreateBuiltinControl("MenuElement");
        const bool known = probe != nullptr;
        delete probe;
        if (!known) GTEST_SKIP() << "the layout builder does not make menus yet";
    }
    // Opens the book menu for `owner` at a screen point and shows it.
    static ZRMenuWnd* OpenMenu(HostWindow& owner, int x, int y, const std::wstring& style = L"") {
        auto* menu = new ZRMenuWnd(owner.GetHWND());
        menu->Init(L"", nullptr, kMenuXml, "BookMenu", UIBUILD_TEXT, style, x, y);
        menu->ShowWindow(true, true);
        Pump();
        return menu;
    }
    static Rect WindowRect(HWindow h) {
        Rect r;
        GetWindowRect(h, &r);
        return r;
    }
    static void ClickAt(HWindow window, int x, int y) {
        const Rect r = WindowRect(window);
        ClickScreen(r.left + x, r.top + y);
    }
    static void HoverAt(HWindow window, int x, int y) {
        const Rect r = WindowRect(window);
        MoveToScreen(r.left + x, r.top + y);
    }
    static ZRMenuElement* Element(ZRMenuWnd* menu, const wchar_t* name) {
        return static_cast<ZRMenuElement*>(menu->FindControlByName(name));
    }
};

TEST_F(MenuTest, TopLevelMenuIsSizedPlacedAndClickPostsItsCommand) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    const HWindow h = menu->GetHWND();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowRect(h), (Rect{300, 200, 300 + 188, 200 + 82}));
    EXPECT_EQ(GetFocus(), h);
    EXPECT_EQ(GetPopupGrab(), h);
    EXPECT_EQ(ZRMenuWnd::GetOpenMenus().size(), 1u);
    EXPECT_EQ(Element(menu, L"delete")->GetCommandWnd(), w.GetHWND());

    ClickAt(h, 40, kDeleteY);
    Pump();
    EXPECT_EQ(w.commands, std::vector<WParam>{106});
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    EXPECT_EQ(GetPopupGrab(), nullptr);
}

TEST_F(MenuTest, OpensToTheLeftAndUpwardsNearTheWorkAreaCorner) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu =
        OpenMenu(w, 1900, 1000, L"inset=\"2,3,2,3\" childpadding=\"1\" width=\"180\"");
    EXPECT_EQ(WindowRect(menu->GetHWND()), (Rect{1716, 918, 1900, 1000}));
    ZRMenuWnd::CloseMenus(nullptr, 1);
    Pump();
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
}

TEST_F(MenuTest, SeparatorsAreNotClickable) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    const HWindow h = menu->GetHWND();
    ClickAt(h, 40, kSeparatorY);
    Pump();
    EXPECT_TRUE(w.commands.empty());
    EXPECT_TRUE(IsWindow(h));
    ZRMenuWnd::CloseMenus(nullptr, 1);
    Pump();
}

TEST_F(MenuTest, HoverOpensTheSubMenuAndASiblingClosesIt) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    const HWindow h = menu->GetHWND();
    ZRMenuElement* sort = Element(menu, L"sort");
    HoverAt(h, 40, kSortY);
    ZRMenuWnd* sub = sort->GetSubMenuWnd();
    ASSERT_NE(sub, nullptr);
    const HWindow sh = sub->GetHWND();
    EXPECT_TRUE(IsWindowVisible(sh));
    EXPECT_EQ(GetFocus(), sh);
    EXPECT_EQ(GetPopupGrab(), sh);
    EXPECT_EQ(ZRMenuWnd::GetOpenMenus().size(), 2u);
    // Beside the parent, 6 pixels over it, top at the item's top; the
    // Default "Menu" list styles the sub-menu too.
    EXPECT_EQ(WindowRect(sh), (Rect{300 + 188 - 6, 200 + 30, 300 + 188 - 6 + 120, 200 + 30 + 55}));
    ZRControl* byName = sub->FindControlByName(L"byname");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetManager()->GetPaintWindow(), sub->GetHWND());
    EXPECT_EQ(static_cast<ZRMenuElement*>(byName)->GetCommandWnd(), w.GetHWND());

    HoverAt(h, 40, kDeleteY);
    Pump();
    EXPECT_FALSE(IsWindow(sh));
    EXPECT_EQ(sort->GetSubMenuWnd(), nullptr);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetPopupGrab(), h);
    // The sub-items are the element's again.
    for (int i = 0; i < sort->GetCount(); ++i) {
        EXPECT_EQ(sort->GetItemAt(i)->GetManager()->GetPaintWindow(), menu->GetHWND());
        EXPECT_EQ(sort->GetItemAt(i)->GetParent(), sort);
    }
    ZRMenuWnd::CloseMenus(nullptr, 1);
    Pump();
}

TEST_F(MenuTest, SubMenuItemClickPostsItsCommandAndClosesAll) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    HoverAt(menu->GetHWND(), 40, kSortY);
    ZRMenuWnd* sub = Element(menu, L"sort")->GetSubMenuWnd();
    ASSERT_NE(sub, nullptr);
    ClickAt(sub->GetHWND(), 30, 3 + 24 + 1 + 12);  // the second item
    Pump();
    EXPECT_EQ(w.commands, std::vector<WParam>{202});
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
}

TEST_F(MenuTest, EscClosesOnlyTheSubMenuAnotherProgramClosesAll) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    const HWindow h = menu->GetHWND();
    HoverAt(h, 40, kSortY);
    ZRMenuWnd* sub = Element(menu, L"sort")->GetSubMenuWnd();
    ASSERT_NE(sub, nullptr);
    const HWindow sh = sub->GetHWND();
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(sh));
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetFocus(), h);
    EXPECT_EQ(ZRMenuWnd::GetOpenMenus().size(), 1u);

    HoverAt(h, 40, kOpenY);
    HoverAt(h, 40, kSortY);
    ASSERT_NE(Element(menu, L"sort")->GetSubMenuWnd(), nullptr);
    offscreen::FocusOtherProgram(GetActiveWindow());
    Pump();
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(w.commands.empty());
}

TEST_F(MenuTest, ClickOnTheOwnerWindowClosesAllMenus) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 600, 200);
    const HWindow h = menu->GetHWND();
    Click(50, 50);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
}

TEST_F(MenuTest, ClosedFlagAndDestroyingTheOwnerWithMenusOpen) {
    auto* w = new HostWindow;
    Open(*w);
    ZRMenuWnd* menu = OpenMenu(*w, 300, 200);
    bool open = true;
    menu->SetClosedFlag(&open);
    HoverAt(menu->GetHWND(), 40, kSortY);
    ASSERT_NE(Element(menu, L"sort")->GetSubMenuWnd(), nullptr);
    DestroyWindow(w->GetHWND());
    Pump();
    EXPECT_FALSE(open);
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    delete w;
}

TEST_F(MenuTest, DeletingAnOpenMenuTakesItsWindowsAway) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    const HWindow h = menu->GetHWND();
    HoverAt(h, 40, kSortY);
    ZRMenuWnd* sub = Element(menu, L"sort")->GetSubMenuWnd();
    ASSERT_NE(sub, nullptr);
    const HWindow sh = sub->GetHWND();
    delete menu;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(sh));
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    EXPECT_EQ(GetPopupGrab(), nullptr);
    Pump();
    Click(50, 50);
}

TEST_F(MenuTest, CommandsReachingAMenuWindowGoToItsOwner) {
    HostWindow w;
    Open(w);
    ZRMenuWnd* menu = OpenMenu(w, 300, 200);
    SendMessage(menu->GetHWND(), WM_COMMAND, 77, 0);  // a top-level menu posts it on
    EXPECT_TRUE(w.commands.empty());
    Pump();
    EXPECT_EQ(w.commands, std::vector<WParam>{77});
    HoverAt(menu->GetHWND(), 40, kSortY);
    ZRMenuWnd* sub = Element(menu, L"sort")->GetSubMenuWnd();
    ASSERT_NE(sub, nullptr);
    // A sub-menu sends it to its parent menu, which posts it to the owner.
    SendMessage(sub->GetHWND(), WM_COMMAND, 78, 0);
    Pump();
    EXPECT_EQ(w.commands, (std::vector<WParam>{77, 78}));
    ZRMenuWnd::CloseMenus(nullptr, 1);
    Pump();
}

}  // namespace
}  // namespace Korvane::popupstest
