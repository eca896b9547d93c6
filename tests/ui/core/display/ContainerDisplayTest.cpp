// A long list on a real window under X: the wheel and Page Down, given by
// xdotool, scroll it, and the window shows the rows that came in.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Window.h"
#include "support/RealDisplay.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

using namespace platform;

constexpr std::uint32_t kEven = 0xFFE0E0E0u;
constexpr std::uint32_t kOdd = 0xFF203060u;

class ListWindow : public ZRWindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return L"TomelContainerDisplayTest"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        PaintManager().Init(window_);
        PaintManager().AddDefaultAttributeList(
            L"ListScrollBar", L"dispatch=\"mousewheel\" linesize=\"30\" width=\"10\"");
        list = new ZRVerticalLayout;
        list->SetManager(&PaintManager());
        list->SetAttribute(L"vscrollbar", L"ListScrollBar");
        for (int i = 0; i < 100; ++i) {
            auto* row = new ZRControl;
            row->SetFixedHeight(30);
            row->SetBkColor(i % 2 ? kOdd : kEven);
            row->SetDispatch(UIEVENT_SCROLLWHEEL, true);
            row->SetDispatch(UIEVENT_KEYDOWN, true);
            list->Add(row);
        }
        PaintManager().AttachDialog(list);
        return 0;
    }
    ZRVerticalLayout* list = nullptr;
};

using testsupport::Idle;
using testsupport::PumpUntil;
using testsupport::RunCommand;
using ContainerDisplay = testsupport::RealDisplayTest;

TEST_F(ContainerDisplay, WheelAndPageDownScrollALongList) {
    ListWindow win;
    const HWindow h = win.Create(nullptr, L"TomelContainerDisplayTest", WS_POPUP | WS_VISIBLE, 0,
                                 100, 100, 200, 300);
    ASSERT_TRUE(h);
    ZRVerticalLayout* list = win.list;
    ASSERT_TRUE(PumpUntil(
        [&] { return GetWindowSurface(h) && GetWindowSurface(h)->GetPixel(50, 10) == kEven; }));
    ASSERT_EQ(list->GetScrollRange().cy, 2700);

    Rect r;
    GetWindowRect(h, &r);
    const std::string over = std::to_string(r.left + 50) + " " + std::to_string(r.top + 100);
    // Every command puts the pointer over the list first.
    const std::string at = "xdotool mousemove " + over;
    RunCommand(at);
    Idle(100);
    // Wheel towards the user (button 5), over a row: one line of 30.
    RunCommand(at + " click 5");
    ASSERT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy > 0; }));
    EXPECT_EQ(list->GetScrollPos().cy, 30);
    EXPECT_TRUE(PumpUntil([&] { return GetWindowSurface(h)->GetPixel(50, 10) == kOdd; }));
    RunCommand(at + " click 5 click 5");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy == 90; }));
    RunCommand(at + " click 4");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy == 60; }));

    // Over the bar (it passes the wheel to the list).
    RunCommand("xdotool mousemove " + std::to_string(r.left + 195) + " " +
               std::to_string(r.top + 150) + " click 5");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy == 90; }));

    // Page Down with the keyboard: a click on a row gives the window the
    // keyboard; the row passes keys to the list.
    RunCommand(at + " click 1");
    Idle(200);
    const int before = list->GetScrollPos().cy;
    RunCommand(at + " key Next");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy == before + 300; }))
        << list->GetScrollPos().cy;
    RunCommand(at + " key End");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy == 2700; }));
    // The last row ends at the bottom of the window.
    EXPECT_TRUE(PumpUntil([&] { return GetWindowSurface(h)->GetPixel(50, 295) == kOdd; }));

    win.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

}  // namespace
}  // namespace Korvane
