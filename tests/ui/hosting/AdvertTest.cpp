// The advertisement slot: parts, the close button and the click message.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/ZRButton.h"
#include "ui/hosting/ZRActiveX.h"
#include "ui/hosting/ZRAdvert.h"
#include "ui/images/ZRPicture.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

class AdvertTest : public ui3test::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        window_ = Open(w_);
        advert_ = new ZRAdvert;
        Place(w_, advert_, {10, 10, 210, 110});
    }
    void TearDown() override {
        platform::DestroyWindow(window_);
        OffscreenTest::TearDown();
    }
    // Shows the picture over the whole slot with a 20 x 20 close button.
    void ShowPicture() {
        advert_->GetPicture()->SetVisible(true);
        advert_->GetCloseButton()->SetVisible(true);
        advert_->GetCloseButton()->SetFixedWidth(20);
        advert_->GetCloseButton()->SetFixedHeight(20);
        advert_->NeedUpdate();
        PixelAt(window_, 0, 0);
    }
    int Clicks() const {
        return static_cast<int>(std::count(w_.posted.begin(), w_.posted.end(), WM_UI_ADVERTCLICK));
    }

    ui3test::Ui3Window w_;
    HWindow window_ = nullptr;
    ZRAdvert* advert_ = nullptr;
};

TEST_F(AdvertTest, PartsJoinTheTreeOnceAndStartHidden) {
    EXPECT_EQ(advert_->GetClass(), UICLASS_ADVERT);
    EXPECT_EQ(advert_->GetInterface(UICLASS_ADVERT), advert_);
    EXPECT_EQ(advert_->GetInterface(UICLASS_CONTROL), advert_);
    EXPECT_EQ(advert_->GetInterface(UICLASS_CONTAINER), nullptr);
    advert_->Init();  // again: nothing is added twice
    ASSERT_EQ(advert_->GetCount(), 2);
    EXPECT_EQ(advert_->GetItemAt(0), advert_->GetFlash());
    EXPECT_EQ(advert_->GetItemAt(1), advert_->GetPicture());
    ZRPicture* picture = advert_->GetPicture();
    ASSERT_EQ(picture->GetCount(), 2);
    EXPECT_EQ(picture->GetItemAt(0)->GetFixedHeight(), 1);
    EXPECT_EQ(picture->GetItemAt(1), advert_->GetCloseButton());
    EXPECT_EQ(advert_->GetCloseButton()->GetToolTip(), L"关闭");
    EXPECT_EQ(advert_->GetCloseButton()->GetToolTipDelayTime(), 200);
    EXPECT_TRUE(picture->HasFlag(UIFLAG_SETCURSOR));
    for (ZRControl* part :
         {static_cast<ZRControl*>(advert_->GetFlash()), static_cast<ZRControl*>(picture),
          static_cast<ZRControl*>(advert_->GetCloseButton())}) {
        EXPECT_FALSE(part->IsVisible());
    }
    // The Flash player is asked for but cannot be made here: it stays empty.
    EXPECT_EQ(advert_->GetFlash()->GetClsid(), kFlashPlayerClsid);
    EXPECT_EQ(advert_->GetFlash()->GetWebView(), nullptr);
}

TEST_F(AdvertTest, WithoutAPaintManagerInitLeavesThePartsOutside) {
    ZRAdvert loose;
    loose.Init();
    EXPECT_EQ(loose.GetCount(), 0);
    EXPECT_EQ(loose.GetPicture()->GetParent(), nullptr);
}

TEST_F(AdvertTest, ClickPostsTheMessageAndCloseButtonHides) {
    ShowPicture();
    const ZRRect close = advert_->GetCloseButton()->GetPos();
    ASSERT_FALSE(close.IsEmpty());
    Click(20, 80);  // on the picture, away from the button
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(advert_->IsVisible());
    w_.posted.clear();
    Click(close.left + 5, close.top + 5);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(advert_->IsVisible());
}

TEST_F(AdvertTest, VisibilityGoesToTheFlashPlayer) {
    advert_->SetVisible(true);
    EXPECT_TRUE(advert_->GetFlash()->IsVisible());
    EXPECT_FALSE(advert_->GetPicture()->IsVisible());
    advert_->SetVisible(false);
    EXPECT_FALSE(advert_->GetFlash()->IsVisible());
}

}  // namespace
}  // namespace Korvane
