// Menus under X, driven by real input: a click on an item posts its
// WM_COMMAND to the owner window; hovering opens a sub-menu.
#include "platform/gui/PopupWindow.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZRMenu.h"
#include "ui/support/EditDisplaySupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

const wchar_t* const kMenuXml =
    L"<Root><Window name=\"SortMenu\">"
    L"<Default name=\"Menu\" value=\"inset=&quot;2,2,2,2&quot; bkcolor=&quot;#FFFFFFFF&quot; "
    L"width=&quot;160&quot;\"/>"
    L"<Menu>"
    L"<MenuElement id=\"301\" text=\"按时间\" height=\"26\" hotbkcolor=\"#FFD0E0F0\"/>"
    L"<MenuElement id=\"302\" text=\"按名称\" height=\"26\" hotbkcolor=\"#FFD0E0F0\"/>"
    L"<MenuElement name=\"more\" id=\"303\" text=\"更多\" height=\"26\" hotbkcolor=\"#FFD0E0F0\">"
    L"<MenuElement id=\"401\" text=\"按作者\" height=\"26\" width=\"120\"/>"
    L"</MenuElement>"
    L"</Menu></Window></Root>";

class MenuDisplay : public RealDisplayTest {
protected:
    void SetUp() override {
        ZRControl* probe = CreateBuiltinControl("MenuElement");
        const bool known = probe != nullptr;
        delete probe;
        if (!known) GTEST_SKIP() << "the layout builder does not make menus yet";
        RealDisplayTest::SetUp();
    }
    static ZRMenuWnd* OpenMenu(HostWindow& w, int x, int y) {
        auto* menu = new ZRMenuWnd(w.GetHWND());
        menu->Init(L"", nullptr, kMenuXml, "SortMenu", UIBUILD_TEXT, L"", x, y);
        menu->ShowWindow(true, true);
        const HWindow h = menu->GetHWND();
        EXPECT_TRUE(
            PumpUntil([&] { return GetPopupGrab() == h && GetWindowSurface(h) != nullptr; }));
        Idle(200);
        return menu;
    }
};

TEST_F(MenuDisplay, ClickPostsTheCommand) {
    HostWindow w;
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    ZRMenuWnd* menu = OpenMenu(w, kLeft + 50, kTop + 50);
    const HWindow mh = menu->GetHWND();
    Rect r;
    GetWindowRect(mh, &r);
    EXPECT_EQ(r, (Rect{kLeft + 50, kTop + 50, kLeft + 50 + 164, kTop + 50 + 82}));
    // The second item (26 high, after an inset of 2).
    ClickScreen(r.left + 40, r.top + 2 + 26 + 13);
    ASSERT_TRUE(PumpUntil([&] { return !w.commands.empty(); }));
    EXPECT_EQ(w.commands, std::vector<WParam>{302});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(mh); }));
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

TEST_F(MenuDisplay, HoverOpensTheSubMenuAndItsItemPostsTheCommand) {
    HostWindow w;
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    ZRMenuWnd* menu = OpenMenu(w, kLeft + 50, kTop + 50);
    Rect r;
    GetWindowRect(menu->GetHWND(), &r);
    auto* more = static_cast<ZRMenuElement*>(menu->FindControlByName(L"more"));
    ASSERT_NE(more, nullptr);
    Xdo(At(r.left + 40, r.top + 2 + 52 + 13));
    ASSERT_TRUE(PumpUntil([&] { return more->GetSubMenuWnd() != nullptr; }));
    const HWindow sub = more->GetSubMenuWnd()->GetHWND();
    ASSERT_TRUE(PumpUntil([&] { return GetPopupGrab() == sub; }));
    Rect sr;
    GetWindowRect(sub, &sr);
    EXPECT_EQ(sr.left, r.right - 6);
    EXPECT_EQ(sr.top, r.top + 2 + 52);
    Idle(200);
    ClickScreen(sr.left + 40, sr.top + 2 + 13);
    ASSERT_TRUE(PumpUntil([&] { return !w.commands.empty(); }));
    EXPECT_EQ(w.commands, std::vector<WParam>{401});
    EXPECT_TRUE(PumpUntil([&] { return ZRMenuWnd::GetOpenMenus().empty(); }));
    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

TEST_F(MenuDisplay, ClickOutsideTheProgramClosesAllMenus) {
    HostWindow w;
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    OpenMenu(w, kLeft + 50, kTop + 50);
    ClickScreen(1500, 900);
    EXPECT_TRUE(PumpUntil([&] { return ZRMenuWnd::GetOpenMenus().empty(); }));
    EXPECT_TRUE(w.commands.empty());
    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

}  // namespace
}  // namespace Korvane::popupstest
