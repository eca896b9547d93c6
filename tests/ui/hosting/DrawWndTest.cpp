// The mirror container: a still copy of one of our windows, stretched.
#include <gtest/gtest.h>

#include "ui/hosting/ZRDrawWnd.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

class DrawWndTest : public ui3test::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // The copied window: 400 x 200, red left half, blue right half.
        source = Open(sourceWindow, 400, 200);
        auto* left = new ZRControl;
        left->SetBkColor(kRed);
        auto* right = new ZRControl;
        right->SetBkColor(kBlue);
        Place(sourceWindow, left, {0, 0, 200, 200});
        Place(sourceWindow, right, {200, 0, 400, 200});
        PixelAt(source, 0, 0);
        target = Open(targetWindow, 300, 200);
        mirror = new ZRDrawWnd;
        Place(targetWindow, mirror, {0, 0, 200, 100});
    }
    void TearDown() override {
        platform::DestroyWindow(target);
        platform::DestroyWindow(source);
        OffscreenTest::TearDown();
    }
    std::uint32_t Shown(int x, int y) {
        platform::InvalidateRect(target, nullptr, false);
        return PixelAt(target, x, y);
    }

    ui3test::Ui3Window sourceWindow, targetWindow;
    HWindow source = nullptr, target = nullptr;
    ZRDrawWnd* mirror = nullptr;
};

TEST_F(DrawWndTest, ShowsTheWholeClientAreaAtTheMirrorsSize) {
    EXPECT_EQ(mirror->GetClass(), UICLASS_CONTAINER);
    mirror->SetNativeWindow(source);
    EXPECT_EQ(mirror->GetNativeWindow(), source);
    EXPECT_EQ(mirror->GetSourceRect(), (ZRRect{0, 0, 400, 200}));
    EXPECT_EQ(Shown(0, 0), kRed);
    EXPECT_EQ(Shown(99, 99), kRed);
    EXPECT_EQ(Shown(100, 0), kBlue);
    EXPECT_EQ(Shown(199, 99), kBlue);
    EXPECT_NE(Shown(200, 50), kBlue);  // outside the mirror
    EXPECT_NE(Shown(50, 100), kRed);
}

TEST_F(DrawWndTest, WithoutACopyNothingIsPaintedNotEvenTheBackground) {
    mirror->SetBkColor(kGreen);
    EXPECT_EQ(Shown(50, 50), 0u);
    // A window that was never painted gives no copy either; its handle is kept.
    ui3test::Ui3Window blank;
    HWindow never = blank.Create(nullptr, L"blank", platform::WS_POPUP, 0, 0, 0, 50, 50);
    mirror->SetNativeWindow(never);
    EXPECT_FALSE(mirror->HasCopy());
    EXPECT_EQ(mirror->GetNativeWindow(), never);
    EXPECT_EQ(Shown(50, 50), 0u);
    platform::DestroyWindow(never);
}

TEST_F(DrawWndTest, OwnPaintingAndChildrenGoOverTheCopyWhichStaysStill) {
    mirror->SetNativeWindow(source);
    auto* child = new ZRControl;
    child->SetBkColor(kGreen);
    child->SetAttribute(L"float", L"true");
    child->SetAttribute(L"pos", L"10,10,20,20");
    mirror->Add(child);
    mirror->NeedUpdate();
    EXPECT_EQ(Shown(15, 15), kGreen);
    EXPECT_EQ(Shown(5, 5), kRed);
    // Later changes of the copied window are not followed; a null window
    // keeps the copy and clears the handle.
    sourceWindow.root->SetBkColor(kGreen);
    sourceWindow.root->GetItemAt(0)->SetVisible(false);
    PixelAt(source, 0, 0);
    mirror->SetNativeWindow(nullptr);
    EXPECT_TRUE(mirror->HasCopy());
    EXPECT_EQ(Shown(5, 5), kRed);
    // Setting the window again takes a new copy.
    mirror->SetNativeWindow(source);
    EXPECT_EQ(Shown(5, 5), kGreen);
}

}  // namespace
}  // namespace Korvane
