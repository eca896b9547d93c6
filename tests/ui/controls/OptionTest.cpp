#include <gtest/gtest.h>

#include "platform/gui/Window.h"
#include "ui/controls/ZROption.h"
#include "ui/support/ControlsTestUtil.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using ui2test::Heard;

class OptionTest : public uitest::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        Open(window_);
        window_.onNotify = [this](ZRNotifyMsg& m) {
            heard_.push_back({m.type, m.sender, m.wParam});
        };
    }
    ZROption* AddOption(int group, const ZRRect& pos) {
        auto* o = new ZROption;
        window_.Root()->Add(o, pos);
        if (group) o->SetAttribute(L"group", std::to_wstring(group));
        return o;
    }
    std::vector<Heard> Take() {
        std::vector<Heard> out;
        out.swap(heard_);
        return out;
    }
    ZRPaintManager& Manager() { return window_.PaintManager(); }

    uitest::TestWindow window_;
    std::vector<Heard> heard_;
};

TEST_F(OptionTest, GroupKeepsOneSelectedAndNotifiesDeselectionFirst) {
    ZROption* a = AddOption(1, {0, 0, 50, 20});
    ZROption* b = AddOption(1, {50, 0, 100, 20});
    ZROption* c = AddOption(1, {100, 0, 150, 20});
    a->Selected(true);
    EXPECT_EQ((std::vector<Heard>{{13, a, 1}}), Take());

    Click(60, 10);
    EXPECT_EQ((std::vector<Heard>{{2, b, 0}, {13, a, 0}, {13, b, 1}}), Take());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    EXPECT_EQ(b, Manager().GetSelectedOption(1));

    // Activating the selected member again only clicks.
    Click(60, 10);
    EXPECT_EQ((std::vector<Heard>{{2, b, 0}}), Take());
    EXPECT_TRUE(b->IsSelected());

    // Deselecting by code is allowed and leaves none selected.
    b->Selected(false);
    EXPECT_EQ((std::vector<Heard>{{13, b, 0}}), Take());
    EXPECT_EQ(nullptr, Manager().GetSelectedOption(1));
}

TEST_F(OptionTest, WithoutGroupAnOptionToggles) {
    ZROption* o = AddOption(0, {0, 0, 50, 20});
    Click(10, 10);
    Click(10, 10);
    EXPECT_EQ((std::vector<Heard>{{2, o, 0}, {13, o, 1}, {2, o, 0}, {13, o, 0}}), Take());
}

TEST_F(OptionTest, MembershipFollowsGroupNumberDeletionAndWindow) {
    ZROption* a = AddOption(3, {0, 0, 50, 20});
    ZROption* b = AddOption(3, {50, 0, 100, 20});
    ASSERT_NE(nullptr, Manager().GetOptionGroup(3));
    EXPECT_EQ(2u, Manager().GetOptionGroup(3)->size());

    // Another number: out of group 3, into group 4.
    b->SetGroup(4);
    EXPECT_EQ((std::vector<ZRControl*>{a}), *Manager().GetOptionGroup(3));
    EXPECT_EQ((std::vector<ZRControl*>{b}), *Manager().GetOptionGroup(4));
    a->Selected(true);
    b->Selected(true);
    EXPECT_TRUE(a->IsSelected());

    // A deleted member is gone from its group.
    window_.Root()->Remove(b);
    delete b;
    EXPECT_TRUE(Manager().GetOptionGroup(4)->empty());

    // An option moved to another window leaves the first window's group.
    ZRPaintManager other;
    window_.Root()->Remove(a);
    a->SetManager(&other);
    EXPECT_TRUE(Manager().GetOptionGroup(3)->empty());
    EXPECT_EQ((std::vector<ZRControl*>{a}), *other.GetOptionGroup(3));
    delete a;
    EXPECT_TRUE(other.GetOptionGroup(3)->empty());
}

TEST_F(OptionTest, WithoutWindowSelectionOnlyChangesTheState) {
    ZROption loose;
    loose.SetAttribute(L"group", L"9");
    loose.SetAttribute(L"selected", L"true");
    EXPECT_TRUE(loose.IsSelected());
    EXPECT_TRUE(loose.GetState() & UISTATE_SELECTED);
    EXPECT_TRUE(Take().empty());
}

TEST_F(OptionTest, DisabledSelectedOptionKeepsItsSelectedLook) {
    const std::wstring red =
        ui2test::RegisterImage(L"option-red", 4, 4, [](int, int) { return 0xFFFF0000u; });
    const std::wstring blue =
        ui2test::RegisterImage(L"option-blue", 4, 4, [](int, int) { return 0xFF0000FFu; });
    ZROption* o = AddOption(0, {0, 0, 40, 20});
    o->SetAttribute(L"normalimage", blue);
    o->SetAttribute(L"selectedimage", red);
    o->Selected(true);
    o->SetEnabled(false);
    EXPECT_EQ(UISTATE_SELECTED, o->GetState());
    ui2test::Canvas canvas(40, 20);
    o->DoPaint(canvas.dc, {0, 0, 40, 20});
    EXPECT_EQ(0xFFFF0000u, canvas.At(20, 10));

    // An unselected option loses every state bit when disabled.
    ZROption* p = AddOption(0, {40, 0, 80, 20});
    p->SetState(UISTATE_HOT | UISTATE_FOCUSED);
    p->SetEnabled(false);
    EXPECT_EQ(0u, p->GetState());
}

TEST_F(OptionTest, BackgroundNeverPushedAndSelectedImageFirst) {
    const std::wstring red =
        ui2test::RegisterImage(L"option-bk-red", 4, 4, [](int, int) { return 0xFFFF0000u; });
    const std::wstring green =
        ui2test::RegisterImage(L"option-bk-green", 4, 4, [](int, int) { return 0xFF00FF00u; });
    const std::wstring blue =
        ui2test::RegisterImage(L"option-bk-blue", 4, 4, [](int, int) { return 0xFF0000FFu; });
    ZROption* o = AddOption(0, {0, 0, 40, 20});
    o->SetAttribute(L"bknormalimage", blue);
    o->SetAttribute(L"bkpushedimage", green);
    ui2test::Canvas canvas(40, 20);
    o->SetState(UISTATE_PUSHED);
    o->DoPaint(canvas.dc, {0, 0, 40, 20});
    EXPECT_EQ(0xFF0000FFu, canvas.At(20, 10));
    EXPECT_FALSE(o->GetState() & UISTATE_PUSHED);

    o->SetAttribute(L"bkselectedimage", red);
    o->Selected(true);
    o->DoPaint(canvas.dc, {0, 0, 40, 20});
    EXPECT_EQ(0xFFFF0000u, canvas.At(20, 10));

    // A selected image that cannot be drawn is dropped; the normal one shows.
    o->SetAttribute(L"bkselectedimage", L"option-no-such-image");
    o->DoPaint(canvas.dc, {0, 0, 40, 20});
    EXPECT_EQ(0xFF0000FFu, canvas.At(20, 10));
    EXPECT_TRUE(o->GetBkImage(3).empty());
}

TEST_F(OptionTest, ButtonClicksShowsTheHandAndDoubleClickPressesAgain) {
    auto* b = new ZRButton;
    window_.Root()->Add(b, {0, 0, 60, 20});
    EXPECT_TRUE(b->HasFlag(UIFLAG_TABSTOP));
    b->SetAttribute(L"flags",
                    L"setcursor");  // the window asks for cursors only where a layout says so
    MoveTo(10, 10);
    EXPECT_EQ(platform::IDC_HAND, platform::GetStandardCursorId(platform::GetCursor()));
    Press();
    Release();
    EXPECT_EQ((std::vector<Heard>{{2, b, 0}}), Take());

    ZREventMsg dbl = ui2test::Event(UIEVENT_DBLCLICK, 10, 10);
    b->HandleEvent(dbl);
    EXPECT_TRUE(b->GetState() & UISTATE_PUSHED);
    ZREventMsg up = ui2test::Event(UIEVENT_BUTTONUP, 10, 10);
    b->HandleEvent(up);
    EXPECT_EQ((std::vector<Heard>{{2, b, 0}}), Take());

    // A release outside after the press is no click.
    Press();
    MoveTo(100, 100);
    Release();
    EXPECT_TRUE(Take().empty());
}

TEST(ControlClasses, ClassAndInterfaceIds) {
    ZRLabel label;
    ZRButton button;
    ZROption option;
    struct Case {
        ZRControl* control;
        int classId;
        std::vector<int> interfaces;
    } cases[] = {
        {&label, 6, {6, 4, 1}},
        {&button, 5, {5, 6, 4, 1}},
        {&option, 9, {9, 5, 6, 4, 1}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.classId, c.control->GetClass());
        for (int id = 0; id <= 21; ++id) {
            const bool answers =
                std::find(c.interfaces.begin(), c.interfaces.end(), id) != c.interfaces.end();
            EXPECT_EQ(answers, c.control->GetInterface(id) != nullptr)
                << "class " << c.classId << " id " << id;
        }
    }
}

TEST(Label, TakesControlAttributesOnly) {
    ZRLabel label;
    label.SetAttribute(L"inset", L"5,5,5,5");
    label.SetAttribute(L"text", L"abc");
    label.SetAttribute(L"text_antialias", L"true");
    EXPECT_EQ((ZRRect{0, 0, 0, 0}), label.GetInset());
    EXPECT_EQ(L"abc", label.GetText());
    EXPECT_TRUE(label.IsTextAntialias());
}

TEST(Label, AntialiasedTextIsBlendedByCoverage) {
    // On a transparent surface (a layered window's): the text leaves
    // premultiplied pixels of the text colour, with soft edges.
    auto surface = platform::Bitmap::Create(120, 30);
    platform::DeviceContext dc(*surface);
    ZRLabel label;
    label.SetAttribute(L"text_antialias", L"true");
    label.SetAttribute(L"normaltextcolor", L"#FF0000FF");
    label.SetAttribute(L"normaltextpadding", L"10,2,0,0");
    label.SetPos({0, 0, 120, 30});

    label.DoPaint(dc, {0, 0, 120, 30});
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(0u, surface->GetPixel(x, y)) << "empty text drew at " << x << "," << y;
        }
    }

    label.SetText(L"Tomel 书");
    label.DoPaint(dc, {0, 0, 120, 30});
    int opaque = 0, soft = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t px = surface->GetPixel(x, y);
            const unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (a == 0) continue;
            EXPECT_GE(x, 10) << "text left of its padding";
            EXPECT_EQ(0u, r);
            EXPECT_EQ(0u, g);
            EXPECT_LE(b, a);
            EXPECT_GE(b + 2, a);  // blue premultiplied by the coverage
            if (a == 255) {
                ++opaque;
            } else {
                ++soft;
            }
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(soft, 0);
}

}  // namespace
}  // namespace Korvane
