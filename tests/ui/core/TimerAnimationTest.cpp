#include <gtest/gtest.h>

#include "ui/images/ZRImageString.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using namespace uitest;

class TimerTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        one_ = new ProbeControl(L"one");
        two_ = new ProbeControl(L"two");
        win_.Root()->Add(one_, {0, 0, 10, 10});
        win_.Root()->Add(two_, {10, 0, 20, 10});
        Open(win_);
    }
    std::vector<platform::WParam> TimerIds(const ProbeControl* c) {
        std::vector<platform::WParam> v;
        for (const auto& e : c->events) {
            if (e.code == UIEVENT_TIMER) v.push_back(e.wParam);
        }
        return v;
    }
    TestWindow win_;
    ProbeControl* one_ = nullptr;
    ProbeControl* two_ = nullptr;
};

TEST_F(TimerTest, NativeIdsRotateFrom17AndSkipLiveTimers) {
    ZRPaintManager& pm = win_.PaintManager();
    const int first = pm.AllocTimer(1000);
    EXPECT_EQ(17, first);
    // Hand out and free ids until the rotation comes back round to 17.
    int last = first;
    int count = 1;
    while (true) {
        const int id = pm.AllocTimer(1000);
        ASSERT_GE(id, 0);
        ++count;
        if (count == 238) {
            EXPECT_EQ(254, id);
        }
        if (count == 239) {
            EXPECT_EQ(0, id);
        }
        pm.FreeTimer(id);
        last = id;
        if (id == 16) break;
    }
    EXPECT_EQ(16, last);
    // 17 is still running: the next id skips it.
    EXPECT_EQ(18, pm.AllocTimer(1000));
}

TEST_F(TimerTest, OneRecordPerControlAndUserId) {
    ZRPaintManager& pm = win_.PaintManager();
    EXPECT_TRUE(pm.SetTimer(one_, 10, 100));
    EXPECT_TRUE(pm.SetTimer(one_, 10, 200));
    EXPECT_EQ(1u, pm.GetTimerCount());
    EXPECT_TRUE(pm.SetTimer(one_, 11, 100));
    EXPECT_TRUE(pm.SetTimer(one_, 12, 100));
    EXPECT_TRUE(pm.SetTimer(two_, 10, 100));
    EXPECT_EQ(4u, pm.GetTimerCount());
    EXPECT_TRUE(pm.KillTimer(one_, UITIMER_ALL));
    EXPECT_EQ(1u, pm.GetTimerCount());
    EXPECT_FALSE(pm.KillTimer(one_, 10));
    // The killed timers no longer fire.
    Advance(150);
    EXPECT_TRUE(TimerIds(one_).empty());
    EXPECT_EQ(std::vector<platform::WParam>{10}, TimerIds(two_));
}

TEST_F(TimerTest, ControlsWithTheSameUserIdGetOnlyTheirOwnEvents) {
    ZRPaintManager& pm = win_.PaintManager();
    ASSERT_TRUE(pm.SetTimer(one_, 10, 100));
    ASSERT_TRUE(pm.SetTimer(two_, 10, 250));
    Advance(100);
    Advance(100);
    EXPECT_EQ(2u, TimerIds(one_).size());
    EXPECT_TRUE(TimerIds(two_).empty());
    Advance(50);
    EXPECT_EQ(std::vector<platform::WParam>{10}, TimerIds(two_));
    for (auto id : TimerIds(one_)) EXPECT_EQ(10u, id);
}

TEST_F(TimerTest, DestroyingAControlKillsItsTimers) {
    ZRPaintManager& pm = win_.PaintManager();
    ASSERT_TRUE(pm.SetTimer(one_, 1, 100));
    ASSERT_TRUE(pm.SetTimer(one_, 2, 100));
    win_.Root()->Remove(one_);
    delete one_;
    EXPECT_EQ(0u, pm.GetTimerCount());
    Advance(200);  // nothing reaches the deleted control
}

TEST_F(TimerTest, NoWindowNoTimer) {
    ZRPaintManager bare;
    ProbeControl c;
    EXPECT_FALSE(bare.SetTimer(&c, 1, 10));
    EXPECT_EQ(-1, bare.AllocTimer(10));
}

// Rolling text, driven by the window system's virtual clock.
class RollTextTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        roll_ = new ProbeControl(L"roll");
        roll_->ApplyAttributeList(
            L"flags=\"enterrolltext\" text=\"a rather long text that does not fit in its box\" "
            L"align=\"singleline\"");
        other_ = new ProbeControl(L"other");
        win_.Root()->Add(roll_, {10, 10, 60, 30});
        win_.Root()->Add(other_, {100, 10, 150, 30});
        Open(win_);
    }
    ZRAnimationManager& Anim() { return win_.PaintManager().GetAnimationManager(); }
    TestWindow win_;
    ProbeControl* roll_ = nullptr;
    ProbeControl* other_ = nullptr;
};

TEST_F(RollTextTest, EnteringRollsOnePixelPerTickAndLeavingResets) {
    MoveTo(20, 20);
    ASSERT_TRUE(Anim().IsRunning(roll_, UIANIM_ROLLTEXT));
    EXPECT_EQ(0, ImageStringGetRollText(roll_->AnimationState()));
    Advance(50);
    EXPECT_EQ(1, ImageStringGetRollText(roll_->AnimationState()));
    Advance(50);
    Advance(50);
    EXPECT_EQ(3, ImageStringGetRollText(roll_->AnimationState()));
    // Entering again keeps one animation.
    MoveTo(22, 20);
    EXPECT_EQ(1u, Anim().Count());
    EXPECT_FALSE(Anim().StartRollText(roll_));
    MoveTo(120, 20);
    EXPECT_FALSE(Anim().IsRunning(roll_, UIANIM_ROLLTEXT));
    EXPECT_EQ(L"rolltext='0'", roll_->AnimationState());
    Advance(200);
    EXPECT_EQ(0, ImageStringGetRollText(roll_->AnimationState()));
}

TEST_F(RollTextTest, TextThatFitsStopsRolling) {
    roll_->SetText(L"ab");
    MoveTo(20, 20);
    ASSERT_TRUE(Anim().IsRunning(roll_, UIANIM_ROLLTEXT));
    Advance(50);  // the tick sets offset 1 and the repaint finds the text fits
    EXPECT_FALSE(Anim().IsRunning(roll_, UIANIM_ROLLTEXT));
    EXPECT_EQ(0, ImageStringGetRollText(roll_->AnimationState()));
}

TEST_F(RollTextTest, LayeredWindowsRepaintOnceMoreInsteadOfNesting) {
    TestWindow layered;
    auto* fits = new ProbeControl(L"fits");
    fits->ApplyAttributeList(L"flags=\"enterrolltext\" text=\"ab\" normalbkcolor=\"#FF00FF00\"");
    layered.Root()->Add(fits, {0, 0, 100, 30});
    layered.beforeAttach = [](TestWindow& w) { w.PaintManager().SetLayered(true); };
    const HWindow h = Open(layered, 100, 30);
    ZRAnimationManager& anim = layered.PaintManager().GetAnimationManager();
    ASSERT_TRUE(anim.StartRollText(fits));
    // The tick invalidates, the paint finds the text fits and stops the
    // animation, which invalidates again from inside the paint.
    Advance(50);
    EXPECT_FALSE(anim.IsRunning(fits, UIANIM_ROLLTEXT));
    ASSERT_TRUE(platform::GetWindowSurface(h));
    EXPECT_EQ(0xFF00FF00u, platform::GetWindowSurface(h)->GetPixel(90, 25));
    platform::DestroyWindow(h);
}

TEST_F(RollTextTest, StopAllAndOddCalls) {
    auto* third = new ProbeControl(L"third");
    win_.Root()->Add(third, {200, 10, 250, 30});
    MoveTo(20, 20);
    EXPECT_TRUE(Anim().StartRollText(other_));
    EXPECT_TRUE(Anim().StartRollText(third));
    EXPECT_EQ(3u, Anim().Count());
    Anim().StopAll();
    EXPECT_EQ(0u, Anim().Count());
    Advance(100);
    EXPECT_EQ(0, ImageStringGetRollText(other_->AnimationState()));
    EXPECT_FALSE(Anim().Stop(other_, UIANIM_ROLLTEXT));
    EXPECT_FALSE(Anim().StartRollText(nullptr));
    ProbeControl loose;
    EXPECT_FALSE(Anim().StartRollText(&loose));
    Anim().OnTimer(250);  // a timer id of no animation changes nothing
}

}  // namespace
}  // namespace Korvane
