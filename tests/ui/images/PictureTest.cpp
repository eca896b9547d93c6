// The picture control in a window: still pictures, animations on the frame
// thread, reloads, failures and painting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Text.h"
#include "ui/images/ZRPicture.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

using ui3test::FixturePath;
using ui3test::ReadFixture;
using ui3test::WaitFor;

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;

std::wstring WideFixture(const std::string& name) {
    return platform::Utf8ToWide(FixturePath(name));
}

class PictureTest : public ui3test::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        window_ = Open(w_);
        picture_ = new ZRPicture;
        Place(w_, picture_, {10, 10, 50, 30});
    }
    void TearDown() override {
        // Pictures and their frame threads go before the window system.
        w_.root->RemoveAll();
        if (window_) platform::DestroyWindow(window_);
        OffscreenTest::TearDown();
    }
    bool LoadFixture(const std::string& name) {
        const auto bytes = ReadFixture(name);
        return picture_->LoadFromMemory(bytes.data(), bytes.size());
    }

    ui3test::Ui3Window w_;
    HWindow window_ = nullptr;
    ZRPicture* picture_ = nullptr;
};

TEST_F(PictureTest, ClassAndInterfaces) {
    EXPECT_EQ(picture_->GetClass(), UICLASS_PICTURE);
    EXPECT_EQ(picture_->GetInterface(UICLASS_PICTURE), picture_);
    EXPECT_EQ(picture_->GetInterface(UICLASS_CONTROL), picture_);
    EXPECT_EQ(picture_->GetInterface(UICLASS_BUTTON), nullptr);
}

TEST_F(PictureTest, OneFrameGifIsAStillWithoutFrameThread) {
    ASSERT_TRUE(picture_->LoadFromFile(WideFixture("single-frame.gif")));
    EXPECT_TRUE(picture_->IsGif());
    EXPECT_TRUE(picture_->HasStillPicture());
    EXPECT_FALSE(picture_->IsAnimating());
    EXPECT_EQ(picture_->GetImageWidth(), 12);
    EXPECT_EQ(picture_->GetImageHeight(), 6);
    auto surface = picture_->CopySurface();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetPixel(0, 0), kYellow);
    EXPECT_EQ(surface->GetPixel(11, 5), kYellow);
}

TEST_F(PictureTest, PaintingStretchesTheSurfaceOverThePosition) {
    ASSERT_TRUE(picture_->LoadFromFile(WideFixture("single-frame.gif")));  // 12 x 6 into 40 x 20
    platform::InvalidateRect(window_, nullptr, false);
    EXPECT_EQ(PixelAt(window_, 10, 10), kYellow);
    EXPECT_EQ(PixelAt(window_, 49, 29), kYellow);
    EXPECT_NE(PixelAt(window_, 50, 30), kYellow);
    EXPECT_NE(PixelAt(window_, 9, 9), kYellow);
}

TEST_F(PictureTest, OtherImagesAreBlendedOverTheMenuColour) {
    ASSERT_TRUE(picture_->LoadFromFile(WideFixture("half-blue.png")));
    EXPECT_FALSE(picture_->IsGif());
    EXPECT_FALSE(picture_->IsAnimating());
    auto surface = picture_->CopySurface();
    ASSERT_TRUE(surface);
    const std::uint32_t p = surface->GetPixel(2, 2);
    EXPECT_EQ(platform::ColorAlpha(p), 255);
    EXPECT_NEAR(platform::ColorRed(p), 120, 2);
    EXPECT_NEAR(platform::ColorBlue(p), 247, 2);
}

TEST_F(PictureTest, AnimationPlaysItsFramesOnTheFrameThread) {
    ASSERT_TRUE(LoadFixture("three-frames.gif"));
    EXPECT_TRUE(picture_->IsAnimating());
    EXPECT_FALSE(picture_->HasStillPicture());
    ASSERT_EQ(picture_->GetFrameCount(), 3u);
    EXPECT_EQ(picture_->GetBackgroundColour(), kPictureButtonFaceColour);
    // Every frame comes round, and the animation goes on past the last one.
    bool sawBlue = false;
    ASSERT_TRUE(WaitFor([&] {
        if (auto s = picture_->CopySurface(); s && s->GetPixel(3, 3) == kBlue) sawBlue = true;
        return sawBlue && picture_->GetFramesShown() >= 5;
    }));
    // Nothing but the frame thread invalidates the window now: a blue third
    // frame (image 2,2 to 7,7, twice the size on screen) reaching the window
    // shows that it asked for the repaints.
    ASSERT_TRUE(WaitFor([&] { return PixelAt(window_, 10 + 2 * 3, 10 + 2 * 3) == kBlue; }));
}

TEST_F(PictureTest, FramesReachALayeredWindow) {
    ui3test::Ui3Window layered;
    HWindow h = layered.Create(nullptr, L"layered", platform::WS_POPUP | platform::WS_VISIBLE,
                               platform::WS_EX_LAYERED, 0, 0, 100, 60);
    layered.PaintManager().SetLayered(true);
    platform::InvalidateRect(h, nullptr, false);
    PixelAt(h, 0, 0);  // shown once: from now on it only repaints when asked by the framework
    auto* p = new ZRPicture;
    Place(layered, p, {0, 0, 20, 10});
    const auto bytes = ReadFixture("three-frames.gif");
    ASSERT_TRUE(p->LoadFromMemory(bytes.data(), bytes.size()));
    // Blue only comes with the third frame, drawn by the frame thread.
    EXPECT_TRUE(WaitFor([&] { return PixelAt(h, 3, 3) == kBlue; }));
    layered.root->RemoveAll();
    platform::DestroyWindow(h);
}

TEST_F(PictureTest, BackgroundDisposalLeavesButtonFaceBeforeTheNextFrame) {
    ASSERT_TRUE(LoadFixture("three-frames.gif"));
    // Frame 1 (green at 10,2 with background disposal) has been disposed
    // once frame 2 is on the way: its area then shows the button face.
    ASSERT_TRUE(WaitFor([&] {
        auto s = picture_->CopySurface();
        return s && picture_->GetFrameIndex() == 2 &&
               s->GetPixel(12, 4) == kPictureButtonFaceColour && s->GetPixel(3, 3) == kBlue;
    }));
}

TEST_F(PictureTest, FramesWithoutDelayKeepAnimating) {
    for (const char* name : {"zero-delay.gif", "no-control.gif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadFixture(name));
        ASSERT_EQ(picture_->GetFrameCount(), 2u);
        EXPECT_TRUE(WaitFor([&] { return picture_->GetFramesShown() >= 4; }));
    }
}

TEST_F(PictureTest, TruncatedGifPlaysTheFramesBeforeTheCut) {
    ASSERT_TRUE(picture_->LoadFromFile(WideFixture("truncated.gif")));
    EXPECT_EQ(picture_->GetFrameCount(), 2u);
    EXPECT_TRUE(picture_->IsAnimating());
}

TEST_F(PictureTest, FramesThatCannotBeDecodedAreLeftOut) {
    // Two frames, the second a text frame without image: one picture is left,
    // shown as a still.
    std::vector<std::uint8_t> gif = ReadFixture("single-frame.gif");
    gif.pop_back();
    const std::uint8_t more[] = {0x21, 0xF9, 0x04, 0x08, 0x0A, 0x00, 0x00, 0x00, 0x21, 0x01,
                                 0x0C, 0,    0,    0,    0,    4,    0,    2,    0,    8,
                                 8,    1,    0,    2,    'h',  'i',  0,    0x3B};
    gif.insert(gif.end(), std::begin(more), std::end(more));
    ASSERT_TRUE(picture_->LoadFromMemory(gif.data(), gif.size()));
    EXPECT_EQ(picture_->GetFrameCount(), 1u);
    EXPECT_FALSE(picture_->IsAnimating());
    EXPECT_EQ(picture_->CopySurface()->GetPixel(5, 5), kYellow);
}

TEST_F(PictureTest, PlacingAgainDoesNotRestartTheAnimation) {
    auto* p = new ZRPicture;
    p->SetAttribute(L"normalimage", L"res='172' restype='PNG'");
    Place(w_, p, {60, 10, 80, 30});
    ASSERT_TRUE(p->IsAnimating());
    ASSERT_TRUE(WaitFor([&] { return p->GetFramesShown() >= 2; }));
    const unsigned shown = p->GetFramesShown();
    p->SetPos({60, 10, 90, 40});
    EXPECT_GE(p->GetFramesShown(), shown);
    p->Unload();
    p->SetPos({60, 10, 90, 40});
    EXPECT_TRUE(p->IsAnimating()) << "placed while empty, it loads again";
}

TEST_F(PictureTest, LoadingAgainStopsTheRunningAnimationFirst) {
    ASSERT_TRUE(LoadFixture("three-frames.gif"));
    ASSERT_TRUE(WaitFor([&] { return picture_->GetFramesShown() >= 1; }));
    ASSERT_TRUE(LoadFixture("single-frame.gif"));
    EXPECT_FALSE(picture_->IsAnimating());
    EXPECT_EQ(picture_->GetFrameCount(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(picture_->GetFramesShown(), 0u);
    EXPECT_EQ(picture_->CopySurface()->GetPixel(0, 0), kYellow);

    ASSERT_TRUE(LoadFixture("zero-delay.gif"));
    ASSERT_TRUE(LoadFixture("three-frames.gif"));
    EXPECT_EQ(picture_->GetFrameCount(), 3u);
    picture_->Unload();
    EXPECT_FALSE(picture_->IsLoaded());
    EXPECT_FALSE(picture_->IsAnimating());
}

TEST_F(PictureTest, FailedLoadsLeaveTheControlEmpty) {
    const std::vector<std::uint8_t> noFrame = {'G', 'I', 'F', '8', '9', 'a', 1,
                                               0,   1,   0,   0,   0,   0,   0x3B};
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(LoadFixture("three-frames.gif"));
    EXPECT_FALSE(picture_->LoadFromMemory(noFrame.data(), noFrame.size()));
    EXPECT_FALSE(picture_->IsLoaded());
    EXPECT_FALSE(picture_->IsAnimating());
    EXPECT_FALSE(picture_->IsGif());
    EXPECT_FALSE(picture_->LoadFromMemory(garbage.data(), garbage.size()));
    EXPECT_FALSE(picture_->LoadFromMemory(nullptr, 0));
    EXPECT_FALSE(picture_->LoadFromFile(WideFixture("no-such-file.gif")));
    EXPECT_FALSE(picture_->LoadFromResource(9999u, L"PNG"));
    EXPECT_FALSE(picture_->LoadFromResource(L"missing", L"GIF"));
    EXPECT_FALSE(picture_->IsLoaded());
}

TEST_F(PictureTest, NoWindowNoLoad) {
    ZRPicture loose;
    const auto bytes = ReadFixture("three-frames.gif");
    EXPECT_FALSE(loose.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_FALSE(loose.IsLoaded());
    EXPECT_FALSE(loose.IsAnimating());
}

TEST_F(PictureTest, LoadsFromEmbeddedResources) {
    ASSERT_TRUE(picture_->LoadFromResource(172u, L"PNG"));
    EXPECT_TRUE(picture_->IsAnimating());
    ASSERT_TRUE(picture_->LoadFromResource(L"still", L"GIF"));
    EXPECT_TRUE(picture_->HasStillPicture());
}

TEST_F(PictureTest, PlacementLoadsTheNormalImage) {
    struct Case {
        std::wstring image;
        bool loaded;
        bool animating;
    };
    const Case cases[] = {
        {L"file='" + WideFixture("single-frame.gif") + L"'", true, false},
        {L"res='172' restype='PNG'", true, true},
        {L"res='0' restype='PNG'", false, false},
        {L"dest='0,0,4,4'", false, false},
        {WideFixture("single-frame.gif"), false, false},  // a bare name has no file key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.image));
        auto* p = new ZRPicture;
        p->SetAttribute(L"normalimage", c.image);
        Place(w_, p, {60, 10, 80, 30});
        EXPECT_EQ(p->IsLoaded(), c.loaded);
        EXPECT_EQ(p->IsAnimating(), c.animating);
        w_.root->Remove(p);
    }
}

}  // namespace
}  // namespace Korvane
