// Helpers shared by the edit, combo and menu tests on a real X server: the
// shared display helpers and a host window placed at a known screen point.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/Window.h"
#include "support/RealDisplay.h"
#include "ui/support/EditTestSupport.h"

namespace Korvane::popupstest {

using testsupport::At;
using testsupport::Idle;
using testsupport::PumpUntil;
using testsupport::ScreenPixel;
using testsupport::Xdo;

class RealDisplayTest : public testsupport::RealDisplayTest {
public:
    static constexpr int kLeft = 200, kTop = 150;

protected:
    // Shows the host at (kLeft, kTop) and waits until it is painted.
    static platform::HWindow Show(HostWindow& w, int width = 420, int height = 300) {
        w.root->SetBkColor(0xFFF0F0F0u);
        const platform::HWindow h =
            w.Create(nullptr, L"TomelPopupsDisplay", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                     kLeft, kTop, width, height);
        EXPECT_TRUE(h);
        EXPECT_TRUE(PumpUntil([&] { return platform::GetWindowSurface(h) != nullptr; }));
        Idle(200);
        return h;
    }
    // Clicks a screen point with the real pointer.
    static void ClickScreen(int x, int y) {
        Xdo(At(x, y));
        Idle(100);
        Xdo(At(x, y) + " click 1");
        Idle(200);
    }
    static void Click(int x, int y) { ClickScreen(kLeft + x, kTop + y); }
};

}  // namespace Korvane::popupstest
