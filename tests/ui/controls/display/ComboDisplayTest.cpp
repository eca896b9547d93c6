// The combo's pop-up list under X, driven by real input: opened with a
// click, moved with Down, chosen with a click; closed by a click outside the
// program.
#include "platform/gui/PopupWindow.h"
#include "ui/controls/ZRCombo.h"
#include "ui/support/EditDisplaySupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

using ComboDisplay = RealDisplayTest;

ZRCombo* AddCombo(HostWindow& w, int items) {
    auto* combo = w.root->Put(new ZRCombo, {20, 20, 180, 44});
    combo->SetBkColor(0xFFFFFFFFu);
    combo->SetAttribute(L"dropbox", L"inset=\"1,1,1,1\" bkcolor=\"#FFFFFFFF\"");
    for (int i = 0; i < items; ++i) {
        auto* item = new ZRComboElement;
        item->ApplyAttributeList(
            L"height=\"22\" selectedbkcolor=\"#FF3070C0\" hotbkcolor=\"#FFD0E0F0\"");
        item->SetText(L"第" + std::to_wstring(i + 1) + L"章");
        combo->Add(item);
    }
    return combo;
}

int Highlighted(ZRCombo* combo) {
    for (int i = 0; i < combo->GetItemCount(); ++i) {
        if (static_cast<ZROption*>(combo->GetComboItem(i))->IsSelected()) return i;
    }
    return -1;
}

TEST_F(ComboDisplay, OpenMoveWithDownAndClick) {
    HostWindow w;
    ZRCombo* combo = AddCombo(w, 5);
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    EXPECT_EQ(combo->GetCurSel(), 0);
    w.Take();

    Click(60, 32);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() != nullptr; }));
    const HWindow popup = combo->GetDropWnd()->GetHWND();
    EXPECT_TRUE(PumpUntil([&] { return GetPopupGrab() == popup; }));
    Rect r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r, (Rect{kLeft + 20, kTop + 44, kLeft + 180, kTop + 44 + 5 * 22 + 2}));
    EXPECT_EQ(Highlighted(combo), 0);
    Idle(200);

    Xdo("key Down");
    ASSERT_TRUE(PumpUntil([&] { return Highlighted(combo) == 1; }));
    Xdo("key Down");
    ASSERT_TRUE(PumpUntil([&] { return Highlighted(combo) == 2; }));
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());

    // The highlighted row is on the screen in its selected colour.
    const ZRRect item = combo->GetComboItem(2)->GetPos();
    EXPECT_TRUE(PumpUntil([&] {
        const Bitmap* s = GetWindowSurface(popup);
        return s && s->GetPixel(150, (item.top + item.bottom) / 2) == 0xFF3070C0u;
    }));

    const ZRRect third = combo->GetComboItem(3)->GetPos();
    ClickScreen(r.left + 40, r.top + (third.top + third.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(popup); }));
    EXPECT_EQ(w.Take({UINOTIFY_ITEMSELECT}),
              (std::vector<Heard>{{UINOTIFY_ITEMSELECT, combo, 3, 0}}));
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_EQ(GetPopupGrab(), nullptr);

    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

TEST_F(ComboDisplay, ClickOutsideTheProgramClosesWithoutChoosing) {
    HostWindow w;
    ZRCombo* combo = AddCombo(w, 3);
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    w.Take();
    Click(60, 32);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() != nullptr; }));
    const HWindow popup = combo->GetDropWnd()->GetHWND();
    ASSERT_TRUE(PumpUntil([&] { return GetPopupGrab() == popup; }));
    Idle(200);
    ClickScreen(1500, 900);  // the bare root window
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(popup); }));
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());
    EXPECT_EQ(combo->GetCurSel(), 0);

    // Opened again and closed by a click on its own window.
    Click(60, 32);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() != nullptr; }));
    const HWindow again = combo->GetDropWnd()->GetHWND();
    Idle(200);
    Click(300, 250);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(again); }));
    EXPECT_TRUE(w.Take({UINOTIFY_ITEMSELECT}).empty());

    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

}  // namespace
}  // namespace Korvane::popupstest
