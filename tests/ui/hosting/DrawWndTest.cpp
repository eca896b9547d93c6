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
        source_ = Open(sourceWindow_, 400, 200);
        auto* left = new ZRControl;
        left->SetBkColor(kRed);
        auto* right = new ZRControl;
        right->SetBkColor(kBlue);
        Place(sourceWindow_, left, {0, 0, 200, 200});
        Place(sourceWindow_, right, {200, 0, 400, 200});
        PixelAt(source_, 0, 0);
        target_ = Open(targetWindow_, 300, 200);
        mirror_ = new ZRDrawWnd;
        Place(targetWindow_, mirror_, {0, 0, 200, 100});
    }
    void TearDown() override {
        platform::DestroyWindow(target_);
        platform::DestroyWindow(source_);
        OffscreenTest::TearDown();
    }
    std::uint32_t Shown(int x, int y) {
        platform::InvalidateRect(target_, nullptr, false);
        return PixelAt(target_, x, y);
    }

    ui3test::Ui3Window sourceWindow_, targetWindow_;
    HWindow source_ = nullptr, target_ = nullptr;
    ZRDrawWnd* mirror_ = nullptr;
};

TEST_F(DrawWndTest, ShowsTheWholeClientAreaAtTheMirrorsSize) {
    EXPECT_EQ(mirror_->GetClass(), UICLASS_CONTAINER);
    mirror_->SetNativeWindow(source_);
    EXPECT_EQ(mirror_->GetNativeWindow(), source_);
    EXPECT_EQ(mirror_->GetSourceRect(), (ZRRect{0, 0, 400, 200}));
    EXPECT_EQ(Shown(0, 0), kRed);
    EXPECT_EQ(Shown(99, 99), kRed);
    EXPECT_EQ(Shown(100, 0), kBlue);
    EXPECT_EQ(Shown(199, 99), kBlue);
    EXPECT_NE(Shown(200, 50), kBlue);  // outside the mirror
    EXPECT_NE(Shown(50, 100), kRed);
}

TEST_F(DrawWndTest, WithoutACopyNothingIsPaintedNotEvenTheBackground) {
    mirror_->SetBkColor(kGreen);
    EXPECT_EQ(Shown(50, 50), 0u);
    // A window that was never painted gives no copy either; its handle is kept.
    ui3test::Ui3Window blank;
    HWindow never = blank.Create(nullptr, L"blank", platform::WS_POPUP, 0, 0, 0, 50, 50);
    mirror_->SetNativeWindow(never);
    EXPECT_FALSE(mirror_->HasCopy());
    EXPECT_EQ(mirror_->GetNativeWindow(), never);
    EXPECT_EQ(Shown(50, 50), 0u);
    platform::DestroyWindow(never);
}

TEST_F(DrawWndTest, OwnPaintingAndChildrenGoOverTheCopyWhichStaysStill) {
    mirror_->SetNativeWindow(source_);
    auto* child = new ZRControl;
    child->SetBkColor(kGreen);
    child->SetAttribute(L"float", L"true");
    child->SetAttribute(L"pos", L"10,10,20,20");
    mirror_->Add(child);
    mirror_->NeedUpdate();
    EXPECT_EQ(Shown(15, 15), kGreen);
    EXPECT_EQ(Shown(5, 5), kRed);
    // Later changes of the copied window are not followed; a null window
    // keeps the copy and clears the handle.
    sourceWindow_.root->SetBkColor(kGreen);
    sourceWindow_.root->GetItemAt(0)->SetVisible(false);
    PixelAt(source_, 0, 0);
    mirror_->SetNativeWindow(nullptr);
    EXPECT_TRUE(mirror_->HasCopy());
    EXPECT_EQ(Shown(5, 5), kRed);
    // Setting the window again takes a new copy.
    mirror_->SetNativeWindow(source_);
    EXPECT_EQ(Shown(5, 5), kGreen);
}

}  // namespace
}  // namespace Korvane
