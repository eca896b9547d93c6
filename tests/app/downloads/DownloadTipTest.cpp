// The download-finished tip on the offscreen window system with the virtual
// clock: it fades in, holds six seconds, fades out and closes, telling its
// sink once; the mouse on it holds it at full opacity; its buttons store
// "不再提示" as the FinishTip setting and call the sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteTestWorld.h"
#include "app/downloads/MCAdvertWnd.h"
#include "app/downloads/MCDownloadTipWnd.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::World;

class RecordingTipSink : public IDownloadTip {
public:
    void RemoveTip(MCDownloadTipWnd*) override { calls.push_back("remove"); }
    void StartRead(const std::wstring& siteId, const std::wstring& storyId) override {
        calls.push_back("read " + testing::U(siteId) + "/" + testing::U(storyId));
    }
    void ShowShelf() override { calls.push_back("shelf"); }
    std::vector<std::string> calls;
};

class DownloadTipTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        World().Reset();
        MCSettings::SetFinishTip(true);
        MCBookRecord book;
        book.ID = L"b1";
        book.SiteID = L"fxutf";
        book.StoryID = L"2001";
        book.StoryName = L"天涯明月";
        book.InShelf = true;
        ASSERT_TRUE(MCBookDataBase::Instance().SaveBook(book));
        OffscreenUiTest::SetUp();
        tip_ = new MCDownloadTipWnd(L"fxutf", L"2001");
        ASSERT_NE(tip_->CreateAtCorner(nullptr), nullptr);
        handle_ = tip_->GetHWND();
        tip_->SetSink(&sink_);
        // The mouse starts far from the corner.
        MoveToScreen(5, 5);
    }
    // The virtual clock in steps of 10 ms, so that every tick of a timer runs.
    static void Step(int ms) {
        for (int t = 0; t < ms; t += 10) Advance(10);
    }
    int Alpha() {
        std::uint8_t alpha = 0;
        if (!p::GetLayeredWindowAttributes(handle_, &alpha)) return -1;
        return alpha;
    }
    p::Point CentreOf(int id) {
        const ZRRect r = tip_->FindControlById(id)->GetPos();
        p::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        p::ClientToScreen(handle_, &at);
        return at;
    }
    void ClickControl(int id) {
        const p::Point at = CentreOf(id);
        ClickScreen(at.x, at.y);
    }

    RecordingTipSink sink_;
    MCDownloadTipWnd* tip_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(DownloadTipTest, UntouchedItFadesInHoldsSixSecondsFadesOutAndCloses) {
    EXPECT_EQ(tip_->FindControlById(kIdDownloadTipName)->GetText(), L"天涯明月");
    tip_->FadeIn();
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    Step(840);
    EXPECT_EQ(Alpha(), 252);
    Step(10);
    EXPECT_EQ(Alpha(), 255);  // 85 steps of 3
    Step(5990);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_TRUE(sink_.calls.empty());
    Step(20);  // the sixth hold tick, then the first fade-out step
    EXPECT_EQ(Alpha(), 252);
    Step(840);
    EXPECT_FALSE(p::IsWindow(handle_));  // closed, the object deleted itself
    EXPECT_EQ(sink_.calls, std::vector<std::string>{"remove"});
}

TEST_F(DownloadTipTest, TheMouseBringsAFadingTipBackAndLeavingRestartsTheHold) {
    tip_->FadeIn();
    Step(850 + 6000 + 300);  // fading out
    const int fading = Alpha();
    ASSERT_LT(fading, 255);
    ASSERT_GT(fading, 0);
    ZRRect r{};
    p::GetWindowRect(handle_, &r);
    MoveToScreen(r.left + 40, r.top + 60);
    Step(10);
    EXPECT_EQ(Alpha(), std::min(fading + 10, 255));
    Step(300);
    EXPECT_EQ(Alpha(), 255);
    Step(20000);  // the clock stands while the mouse is on it
    EXPECT_EQ(Alpha(), 255);
    EXPECT_TRUE(p::IsWindow(handle_));

    MoveToScreen(5, 5);
    Step(5990);
    EXPECT_EQ(Alpha(), 255);
    Step(20);
    EXPECT_LT(Alpha(), 255);
    Step(900);
    EXPECT_FALSE(p::IsWindow(handle_));
    EXPECT_EQ(sink_.calls, std::vector<std::string>{"remove"});
}

TEST_F(DownloadTipTest, TheButtonsStoreNeverShowAgainAndCallTheSink) {
    struct Case {
        int button;
        bool neverAgain;
        const char* call;
    };
    for (const Case c : {Case{103, true, "read fxutf/2001"}, Case{104, false, "shelf"},
                         Case{103, false, "read fxutf/2001"}, Case{104, true, "shelf"}}) {
        SCOPED_TRACE(c.button);
        sink_.calls.clear();
        MCSettings::SetFinishTip(true);
        tip_->FadeIn();
        Step(850);
        if (c.neverAgain) ClickControl(102);
        EXPECT_EQ(tip_->FindControl<ZROption>(kIdDownloadTipNever)->IsSelected(), c.neverAgain);
        ClickControl(c.button);
        Pump();
        EXPECT_EQ(MCSettings::GetFinishTip(), !c.neverAgain);
        EXPECT_FALSE(p::IsWindow(handle_));
        EXPECT_EQ(sink_.calls, (std::vector<std::string>{c.call, "remove"}));
        // The next tip.
        tip_ = new MCDownloadTipWnd(L"fxutf", L"2001");
        ASSERT_NE(tip_->CreateAtCorner(nullptr), nullptr);
        handle_ = tip_->GetHWND();
        tip_->SetSink(&sink_);
        MoveToScreen(5, 5);
    }
    // The close box closes without a choice and tells the sink once.
    sink_.calls.clear();
    MCSettings::SetFinishTip(true);
    tip_->FadeIn();
    Step(850);
    const p::Point close = CentreOf(100);
    ClickScreen(close.x, close.y);
    ClickScreen(close.x, close.y);
    Pump();
    EXPECT_FALSE(p::IsWindow(handle_));
    EXPECT_EQ(sink_.calls, std::vector<std::string>{"remove"});
    EXPECT_TRUE(MCSettings::GetFinishTip());
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

class AdvertTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        advert_ = new MCAdvertWnd;
        ASSERT_NE(advert_->CreateHidden(), nullptr);
        handle_ = advert_->GetHWND();
        MoveToScreen(5, 5);
    }
    static void Step(int ms) {
        for (int t = 0; t < ms; t += 10) Advance(10);
    }
    MCAdvertWnd* advert_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(AdvertTest, OnlyAWebAddressShowsAndTheAdvertHidesAfterThirtySeconds) {
    for (const wchar_t* refused :
         {L"", L"file:///etc/passwd", L"javascript:alert(1)", L"https://"}) {
        EXPECT_FALSE(advert_->ShowAdvert(nullptr, refused)) << refused;
        EXPECT_FALSE(p::IsWindowVisible(handle_));
    }
    ASSERT_TRUE(advert_->ShowAdvert(nullptr, L"HTTPS://service.example/notice.html"));
    const ZRRect work = p::GetWorkArea(nullptr);
    ZRRect r{};
    p::GetWindowRect(handle_, &r);
    EXPECT_EQ(r, (ZRRect{work.right - 304, work.bottom - 224, work.right - 2, work.bottom}));
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    Step(850);
    EXPECT_EQ(advert_->GetAlpha(), 255);
    Step(29990);
    EXPECT_EQ(advert_->GetAlpha(), 255);
    Step(20 + 850);
    EXPECT_EQ(advert_->GetAlpha(), 0);
    // Hidden, kept for the next showing.
    EXPECT_TRUE(p::IsWindow(handle_));
    EXPECT_FALSE(p::IsWindowVisible(handle_));

    ASSERT_TRUE(advert_->ShowAdvert(nullptr, L"http://service.example/notice.html"));
    Step(100);
    advert_->DlgCancel();  // a page button
    EXPECT_FALSE(p::IsWindowVisible(handle_));
    p::DestroyWindow(handle_);
}

}  // namespace
}  // namespace Korvane
