#include <gtest/gtest.h>

#include <cstdlib>

#include "base/ShellWindows.h"
#include "base/shell/ShellTestSupport.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"

namespace Korvane {
namespace {

namespace p = platform;

// Windows of the offscreen window system; its work area is 0,0-1920,1040.
class WindowServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TOMEL_DATA_DIR", (dir_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        p::WindowClassInfo info;
        info.name = L"ShellWindowsTest";
        info.proc = [](p::HWindow w, std::uint32_t m, p::WParam wp, p::LParam lp) {
            return p::DefWindowProc(w, m, wp, lp);
        };
        p::RegisterWindowClass(info);
    }
    void TearDown() override { p::ShutdownWindowSystem(); }

    p::HWindow Make(int x, int y, int w, int h, p::HWindow parent = nullptr,
                    std::uint32_t style = p::WS_POPUP | p::WS_VISIBLE) {
        p::HWindow hw =
            p::CreateWindowEx(0, L"ShellWindowsTest", L"title", style, x, y, w, h, parent, nullptr);
        p::offscreen::PumpMessages();
        return hw;
    }
    shelltest::TempDir dir_;

    static p::Rect RectOf(p::HWindow w) {
        p::Rect r;
        p::GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(WindowServicesTest, CentresOnOwnerOrWorkAreaAndStaysInside) {
    struct Case {
        const char* what;
        p::Rect owner;  // empty: no owner
        bool ownerVisible;
        int width, height;
        int left, top;
    };
    const std::vector<Case> cases = {
        {"no owner: the work area", {}, false, 400, 300, 760, 370},
        {"visible owner", {100, 100, 700, 500}, true, 200, 100, 300, 250},
        {"hidden owner: the work area", {100, 100, 700, 500}, false, 200, 100, 860, 470},
        {"owner near the right edge: kept inside", {1700, 10, 1900, 110}, true, 600, 400, 1320, 0},
        {"owner near the bottom: kept inside", {0, 900, 200, 1040}, true, 100, 500, 50, 540},
        {"larger than the work area: top-left corner", {}, false, 2500, 1500, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        p::HWindow owner = nullptr;
        if (c.owner.right != 0) {
            owner = Make(c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                         c.owner.bottom - c.owner.top, nullptr,
                         c.ownerVisible ? p::WS_POPUP | p::WS_VISIBLE : p::WS_POPUP);
        }
        p::HWindow w = Make(5, 5, c.width, c.height, owner);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(CenterWindow(w));
        const p::Rect r = RectOf(w);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        p::DestroyWindow(w);
        if (owner) p::DestroyWindow(owner);
    }
}

TEST_F(WindowServicesTest, ChildIsCentredInItsParentsClientArea) {
    p::HWindow parent = Make(200, 100, 600, 400);
    p::HWindow child = Make(0, 0, 100, 50, parent, p::WS_CHILD | p::WS_VISIBLE);
    ASSERT_TRUE(CenterWindow(child));
    const p::Rect r = RectOf(child);
    EXPECT_EQ(r.left, 200 + 250);
    EXPECT_EQ(r.top, 100 + 175);
    p::HWindow big = Make(0, 0, 900, 50, parent, p::WS_CHILD | p::WS_VISIBLE);
    ASSERT_TRUE(CenterWindow(big));
    EXPECT_EQ(RectOf(big).left, 200);
    EXPECT_FALSE(CenterWindow(nullptr));
}

TEST_F(WindowServicesTest, BringsAWindowToTheFrontKeepingItsState) {
    p::HWindow first = Make(10, 10, 300, 200);
    p::HWindow second = Make(50, 50, 300, 200);
    p::SetForegroundWindow(second);
    p::offscreen::PumpMessages();
    ASSERT_EQ(p::GetActiveWindow(), second);

    p::ShowWindow(first, p::SW_HIDE);
    BringWindowToFront(first);
    p::offscreen::PumpMessages();
    EXPECT_TRUE(p::IsWindowVisible(first));
    EXPECT_EQ(p::GetActiveWindow(), first);
    EXPECT_EQ(p::WindowFromPoint({60, 60}), first);

    p::ShowWindow(second, p::SW_SHOWMAXIMIZED);
    p::SetForegroundWindow(first);
    BringWindowToFront(second);
    p::offscreen::PumpMessages();
    EXPECT_TRUE(p::IsZoomed(second));
    EXPECT_EQ(p::GetActiveWindow(), second);

    EXPECT_EQ(GetWindowTextString(second), L"title");
    EXPECT_EQ(GetWindowTextString(nullptr), L"");
}

}  // namespace
}  // namespace Korvane
