// The framework on a real window: GTK on the X server of the test run.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Tooltip.h"
#include "platform/gui/Window.h"
#include "support/RealDisplay.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

using namespace platform;

class Panel : public ZRControl {
public:
    ~Panel() override {
        for (ZRControl* c : items) delete c;
    }
    ZRControl* Add(ZRControl* c, const ZRRect& pos) {
        items.push_back(c);
        c->SetParent(this);
        c->SetPos(pos);
        return c;
    }
    void SetManager(ZRPaintManager* m) override {
        ZRControl::SetManager(m);
        for (ZRControl* c : items) c->SetManager(m);
    }
    void DoPaint(DeviceContext& dc, const ZRRect& update) override {
        ZRControl::DoPaint(dc, update);
        for (ZRControl* c : items) c->DoPaint(dc, update);
    }
    ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) override {
        if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
        if ((flags & UIFIND_HITTEST) && !pos_.Contains(*static_cast<ZRPoint*>(data))) {
            return nullptr;
        }
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (ZRControl* r = (*it)->FindControl(proc, data, flags)) return r;
        }
        return ZRControl::FindControl(proc, data, flags);
    }
    std::vector<ZRControl*> items;
};

class DemoWindow : public ZRWindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return L"TomelUiDisplayTest"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        PaintManager().Init(window_);
        PaintManager().SetRoundCorner(12, 12);
        PaintManager().SetCaptionRect({0, 0, 0, 40});
        auto* root = new Panel;
        root->SetBkColor(0xFFE0E0E0);
        auto* caption = root->Add(new ZRControl, {0, 0, 320, 40});
        caption->ApplyAttributeList(
            L"caption=\"true\" normalbkcolor=\"#FF203040\" text=\"Tomel\" "
            L"normaltextcolor=\"#FFFFFFFF\" align=\"vcen singleline\"");
        button = root->Add(new ZRControl, {40, 80, 200, 130});
        button->ApplyAttributeList(
            L"normalbkcolor=\"#FF1060C0\" hotbkcolor=\"#FFC03010\" tooltip=\"Open the book\" "
            L"tooltipdelaytime=\"300\" text=\"Read\" align=\"center vcen singleline\"");
        PaintManager().AttachDialog(root);
        PaintManager().AddNotifier(this);
        return 0;
    }
    ZRControl* button = nullptr;
};

using testsupport::PumpUntil;
using testsupport::RunCommand;
using DisplayTest = testsupport::RealDisplayTest;

TEST_F(DisplayTest, RealWindowShapeHoverTooltipAndCaptionDrag) {
    DemoWindow win;
    const HWindow h =
        win.Create(nullptr, L"TomelUiDisplayTest", WS_POPUP | WS_VISIBLE, 0, 200, 150, 320, 200);
    ASSERT_TRUE(h);
    ASSERT_TRUE(PumpUntil([&] {
        return GetWindowSurface(h) != nullptr &&
               GetWindowSurface(h)->GetPixel(100, 100) == 0xFF1060C0u;
    }));

    // The rounded shape reaches the X server.
    const std::string shape = RunCommand("xwininfo -shape -name TomelUiDisplayTest 2>&1");
    EXPECT_NE(std::string::npos, shape.find("Window shape extents")) << shape;
    Rect r;
    GetWindowRect(h, &r);
    const auto screenPixel = [&](int x, int y) {
        return testsupport::ImportPixel(r.left + x, r.top + y);
    };
    // The corner pixel is cut away; just inside, the caption shows.
    std::string inside;
    EXPECT_TRUE(PumpUntil([&] {
        inside = screenPixel(20, 10);
        return inside.find("#203040") != std::string::npos;
    })) << inside;
    EXPECT_EQ(std::string::npos, screenPixel(0, 0).find("#203040"));

    // Hover: the real pointer over the button turns it to its hot colour.
    RunCommand("xdotool mousemove " + std::to_string(r.left + 100) + " " +
               std::to_string(r.top + 100));
    EXPECT_TRUE(PumpUntil([&] { return GetWindowSurface(h)->GetPixel(100, 100) == 0xFFC03010u; }));
    // A screenshot of the screen shows it too (once the window system has
    // drawn the new surface).
    std::string px;
    EXPECT_TRUE(PumpUntil([&] {
        px = screenPixel(100, 100);
        return px.find("#C03010") != std::string::npos;
    })) << px;

    // The tooltip appears after the control's delay.
    EXPECT_TRUE(PumpUntil([&] {
        const HWindow tip = win.GetToolTipWindow();
        return tip && GetTooltipShownText(tip) == L"Open the book";
    }));

    // Dragging the caption band moves the window.
    const auto idle = [] { return false; };
    RunCommand("xdotool mousemove " + std::to_string(r.left + 150) + " " +
               std::to_string(r.top + 20));
    PumpUntil(idle, 200);
    RunCommand("xdotool mousedown 1");
    PumpUntil(idle, 200);
    for (int step = 1; step <= 4; ++step) {
        RunCommand("xdotool mousemove " + std::to_string(r.left + 150 + 10 * step) + " " +
                   std::to_string(r.top + 20 + 10 * step));
        PumpUntil(idle, 100);
    }
    RunCommand("xdotool mouseup 1");
    EXPECT_TRUE(PumpUntil([&] {
        Rect now;
        GetWindowRect(h, &now);
        return now.left != r.left || now.top != r.top;
    }));

    win.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

}  // namespace
}  // namespace Korvane
