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
        window = Open(w);
        advert = new ZRAdvert;
        Place(w, advert, {10, 10, 210, 110});
    }
    void TearDown() override {
        platform::DestroyWindow(window);
        OffscreenTest::TearDown();
    }
    // Shows the picture over the whole slot with a 20 x 20 close button.
    void ShowPicture() {
        advert->GetPicture()->SetVisible(true);
        advert->GetCloseButton()->SetVisible(true);
        advert->GetCloseButton()->SetFixedWidth(20);
        advert->GetCloseButton()->SetFixedHeight(20);
        advert->NeedUpdate();
        PixelAt(window, 0, 0);
    }
    int Clicks() const {
        return static_cast<int>(std::count(w.posted.begin(), w.posted.end(), WM_UI_ADVERTCLICK));
    }

    ui3test::Ui3Window w;
    HWindow window = nullptr;
    ZRAdvert* advert = nullptr;
};

TEST_F(AdvertTest, PartsJoinTheTreeOnceAndStartHidden) {
    EXPECT_EQ(advert->GetClass(), UICLASS_ADVERT);
    EXPECT_EQ(advert->GetInterface(UICLASS_ADVERT), advert);
    EXPECT_EQ(advert->GetInterface(UICLASS_CONTROL), advert);
    EXPECT_EQ(advert->GetInterface(UICLASS_CONTAINER), nullptr);
    advert->Init();  // again: nothing is added twice
    ASSERT_EQ(advert->GetCount(), 2);
    EXPECT_EQ(advert->GetItemAt(0), advert->GetFlash());
    EXPECT_EQ(advert->GetItemAt(1), advert->GetPicture());
    ZRPicture* picture = advert->GetPicture();
    ASSERT_EQ(picture->GetCount(), 2);
    EXPECT_EQ(picture->GetItemAt(0)->GetFixedHeight(), 1);
    EXPECT_EQ(picture->GetItemAt(1), advert->GetCloseButton());
    EXPECT_EQ(advert->GetCloseButton()->GetToolTip(), L"关闭");
    EXPECT_EQ(advert->GetCloseButton()->GetToolTipDelayTime(), 200);
    EXPECT_TRUE(picture->HasFlag(UIFLAG_SETCURSOR));
    for (ZRControl* part :
         {static_cast<ZRControl*>(advert->GetFlash()), static_cast<ZRControl*>(picture),
          static_cast<ZRControl*>(advert->GetCloseButton())})
        EXPECT_FALSE(part->IsVisible());
    // The Flash player is asked for but cannot be made here: it stays empty.
    EXPECT_EQ(advert->GetFlash()->GetClsid(), kFlashPlayerClsid);
    EXPECT_EQ(advert->GetFlash()->GetWebView(), nullptr);
}

TEST_F(AdvertTest, WithoutAPaintManagerInitLeavesThePartsOutside) {
    ZRAdvert loose;
    loose.Init();
    EXPECT_EQ(loose.GetCount(), 0);
    EXPECT_EQ(loose.GetPicture()->GetParent(), nullptr);
}

TEST_F(AdvertTest, ClickPostsTheMessageAndCloseButtonHides) {
    ShowPicture();
    const ZRRect close = advert->GetCloseButton()->GetPos();
    ASSERT_FALSE(close.IsEmpty());
    Click(20, 80);  // on the picture, away from the button
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(advert->IsVisible());
    w.posted.clear();
    Click(close.left + 5, close.top + 5);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(advert->IsVisible());
}

TEST_F(AdvertTest, VisibilityGoesToTheFlashPlayer) {
    advert->SetVisible(true);
    EXPECT_TRUE(advert->GetFlash()->IsVisible());
    EXPECT_FALSE(advert->GetPicture()->IsVisible());
    advert->SetVisible(false);
    EXPECT_FALSE(advert->GetFlash()->IsVisible());
}

}  // namespace
}  // namespace Korvane
