// Window placement kept in set.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Paths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "shared/MCWindowPlacement.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlacement, StoredRectangleIsUsedOnlyInsideTheWorkAreaAndAtLeastTheMinimum) {
    const ZRRect work{0, 0, 1920, 1040};
    const ZRSize min{950, 400};
    struct Case {
        ZRRect stored;
        bool usable;
    };
    const Case cases[] = {
        {{100, 50, 1100, 750}, true},
        {{0, 0, 950, 400}, true},
        {{0, 0, 0, 0}, false},             // nothing stored
        {{100, 50, 1049, 750}, false},     // narrower than the minimum
        {{100, 50, 1100, 449}, false},     // lower than the minimum
        {{1921, 50, 2900, 750}, false},    // right of the work area
        {{100, 1041, 1100, 1500}, false},  // below it
        {{-1200, 50, -1, 750}, false},     // right edge negative
        {{-500, -100, 600, 500}, true},    // partly outside, still reachable
        {{-2147483647, 0, 2147483647, 500}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUsableWindowRect(c.stored, work, min), c.usable)
            << c.stored.left << "," << c.stored.top << "," << c.stored.right << ","
            << c.stored.bottom;
    }
}

class PlacementWindow : public ZRWindowWnd {
public:
    std::wstring GetWindowClassName() const override { return L"TomelPlacementTest"; }
};

class WindowPlacementTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        char pattern[] = "/tmp/tomel-placement-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("TOMEL_DATA_DIR", root_.c_str(), 1);
        window_.Create(nullptr, L"placement", platform::WS_POPUP, 0, 10, 10, 300, 200);
        ASSERT_NE(window_.GetHWND(), nullptr);
    }
    void TearDown() override {
        platform::DestroyWindow(window_.GetHWND());
        OffscreenUiTest::TearDown();
        fs::remove_all(root_);
    }
    ZRRect Rect() const {
        ZRRect r{};
        platform::GetWindowRect(window_.GetHWND(), &r);
        return r;
    }

    fs::path root_;
    PlacementWindow window_;
};

TEST_F(WindowPlacementTest, AFirstStartOpensTheDefaultSizeCentredAndNotMaximised) {
    ZRRect normal{1, 1, 1, 1};
    RestoreWindowPlacement(window_, kMainWindowPlacementSection, {950, 400}, &normal);
    EXPECT_EQ(normal, (ZRRect{0, 0, 0, 0}));
    const ZRRect work = platform::GetWorkArea(window_.GetHWND());
    const ZRRect r = Rect();
    EXPECT_EQ(r.Width(), 950);
    EXPECT_EQ(r.Height(), 680);
    EXPECT_EQ(r.left - work.left, work.right - r.right);
    EXPECT_LE(std::abs((r.top - work.top) - (work.bottom - r.bottom)), 1);
    EXPECT_TRUE(platform::IsWindowVisible(window_.GetHWND()));
    EXPECT_FALSE(platform::IsZoomed(window_.GetHWND()));
}

TEST_F(WindowPlacementTest, SavedPlacementComesBack) {
    SaveWindowPlacement(kMainWindowPlacementSection, {120, 80, 1200, 800}, false);
    const std::wstring path = GetSettingsIniPath();
    EXPECT_EQ(platform::IniGetString(path, L"WindowExtomel", L"Right", L""), L"1200");
    EXPECT_EQ(platform::IniGetString(path, L"WindowExtomel", L"FullScrren", L""), L"0");
    ZRRect normal{};
    RestoreWindowPlacement(window_, kMainWindowPlacementSection, {950, 400}, &normal);
    EXPECT_EQ(normal, (ZRRect{120, 80, 1200, 800}));
    EXPECT_EQ(Rect(), (ZRRect{120, 80, 1200, 800}));
    EXPECT_FALSE(platform::IsZoomed(window_.GetHWND()));

    // Maximised, in another section: the reader's keys do not touch the main window's.
    SaveWindowPlacement(L"WindowExReader", {200, 100, 1300, 900}, true);
    RestoreWindowPlacement(window_, L"WindowExReader", {950, 400});
    EXPECT_TRUE(platform::IsZoomed(window_.GetHWND()));
    EXPECT_EQ(ReadWindowPlacement(kMainWindowPlacementSection).normalRect,
              (ZRRect{120, 80, 1200, 800}));
    EXPECT_TRUE(ReadWindowPlacement(L"WindowExReader").maximized);
}

TEST_F(WindowPlacementTest, AStoredPlacementOffTheWorkAreaFallsBack) {
    SaveWindowPlacement(kMainWindowPlacementSection, {5000, 3000, 6000, 3700}, false);
    RestoreWindowPlacement(window_, kMainWindowPlacementSection, {950, 400});
    const ZRRect r = Rect();
    EXPECT_EQ(r.Width(), 950);
    EXPECT_EQ(r.Height(), 680);
    EXPECT_LT(r.left, 1920);
}

}  // namespace
}  // namespace Korvane
