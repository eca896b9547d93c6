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
        one = new ProbeControl(L"one");
        two = new ProbeControl(L"two");
        win.Root()->Add(one, {0, 0, 10, 10});
        win.Root()->Add(two, {10, 0, 20, 10});
        Open(win);
    }
    std::vector<platform::WParam> TimerIds(const ProbeControl* c) {
        std::vector<platform::WParam> v;
        for (const auto& e : c->events)
            if (e.code == UIEVENT_TIMER) v.push_back(e.wParam);
        return v;
    }
    TestWindow win;
    ProbeControl* one = nullptr;
    ProbeControl* two = nullptr;
};

TEST_F(TimerTest, NativeIdsRotateFrom17AndSkipLiveTimers) {
    ZRPaintManager& pm = win.paintManager;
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
    ZRPaintManager& pm = win.paintManager;
    EXPECT_TRUE(pm.SetTimer(one, 10, 100));
    EXPECT_TRUE(pm.SetTimer(one, 10, 200));
    EXPECT_EQ(1u, pm.GetTimerCount());
    EXPECT_TRUE(pm.SetTimer(one, 11, 100));
    EXPECT_TRUE(pm.SetTimer(one, 12, 100));
    EXPECT_TRUE(pm.SetTimer(two, 10, 100));
    EXPECT_EQ(4u, pm.GetTimerCount());
    EXPECT_TRUE(pm.KillTimer(one, UITIMER_ALL));
    EXPECT_EQ(1u, pm.GetTimerCount());
    EXPECT_FALSE(pm.KillTimer(one, 10));
    // The killed timers no longer fire.
    Advance(150);
    EXPECT_TRUE(TimerIds(one).empty());
    EXPECT_EQ(std::vector<platform::WParam>{10}, TimerIds(two));
}

TEST_F(TimerTest, ControlsWithTheSameUserIdGetOnlyTheirOwnEvents) {
    ZRPaintManager& pm = win.paintManager;
    ASSERT_TRUE(pm.SetTimer(one, 10, 100));
    ASSERT_TRUE(pm.SetTimer(two, 10, 250));
    Advance(100);
    Advance(100);
    EXPECT_EQ(2u, TimerIds(one).size());
    EXPECT_TRUE(TimerIds(two).empty());
    Advance(50);
    EXPECT_EQ(std::vector<platform::WParam>{10}, TimerIds(two));
    for (auto id : TimerIds(one)) EXPECT_EQ(10u, id);
}

TEST_F(TimerTest, DestroyingAControlKillsItsTimers) {
    ZRPaintManager& pm = win.paintManager;
    ASSERT_TRUE(pm.SetTimer(one, 1, 100));
    ASSERT_TRUE(pm.SetTimer(one, 2, 100));
    win.Root()->Remove(one);
    delete one;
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
        roll = new ProbeControl(L"roll");
        roll->ApplyAttributeList(
            L"flags=\"enterrolltext\" text=\"a rather long text that does not fit in its box\" "
            L"align=\"singleline\"");
        other = new ProbeControl(L"other");
        win.Root()->Add(roll, {10, 10, 60, 30});
        win.Root()->Add(other, {100, 10, 150, 30});
        Open(win);
    }
    ZRAnimationManager& Anim() { return win.paintManager.GetAnimationManager(); }
    TestWindow win;
    ProbeControl* roll = nullptr;
    ProbeControl* other = nullptr;
};

TEST_F(RollTextTest, EnteringRollsOnePixelPerTickAndLeavingResets) {
    MoveTo(20, 20);
    ASSERT_TRUE(Anim().IsRunning(roll, UIANIM_ROLLTEXT));
    EXPECT_EQ(0, ImageStringGetRollText(roll->AnimationState()));
    Advance(50);
    EXPECT_EQ(1, ImageStringGetRollText(roll->AnimationState()));
    Advance(50);
    Advance(50);
    EXPECT_EQ(3, ImageStringGetRollText(roll->AnimationState()));
    // Entering again keeps one animation.
    MoveTo(22, 20);
    EXPECT_EQ(1u, Anim().Count());
    EXPECT_FALSE(Anim().StartRollText(roll));
    MoveTo(120, 20);
    EXPECT_FALSE(Anim().IsRunning(roll, UIANIM_ROLLTEXT));
    EXPECT_EQ(L"rolltext='0'", roll->AnimationState());
    Advance(200);
    EXPECT_EQ(0, ImageStringGetRollText(roll->AnimationState()));
}

TEST_F(RollTextTest, TextThatFitsStopsRolling) {
    roll->SetText(L"ab");
    MoveTo(20, 20);
    ASSERT_TRUE(Anim().IsRunning(roll, UIANIM_ROLLTEXT));
    Advance(50);  // the tick sets offset 1 and the repaint finds the text fits
    EXPECT_FALSE(Anim().IsRunning(roll, UIANIM_ROLLTEXT));
    EXPECT_EQ(0, ImageStringGetRollText(roll->AnimationState()));
}

TEST_F(RollTextTest, LayeredWindowsRepaintOnceMoreInsteadOfNesting) {
    TestWindow layered;
    auto* fits = new ProbeControl(L"fits");
    fits->ApplyAttributeList(L"flags=\"enterrolltext\" text=\"ab\" normalbkcolor=\"#FF00FF00\"");
    layered.Root()->Add(fits, {0, 0, 100, 30});
    layered.beforeAttach = [](TestWindow& w) { w.paintManager.SetLayered(true); };
    const HWindow h = Open(layered, 100, 30);
    ZRAnimationManager& anim = layered.paintManager.GetAnimationManager();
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
    win.Root()->Add(third, {200, 10, 250, 30});
    MoveTo(20, 20);
    EXPECT_TRUE(Anim().StartRollText(other));
    EXPECT_TRUE(Anim().StartRollText(third));
    EXPECT_EQ(3u, Anim().Count());
    Anim().StopAll();
    EXPECT_EQ(0u, Anim().Count());
    Advance(100);
    EXPECT_EQ(0, ImageStringGetRollText(other->AnimationState()));
    EXPECT_FALSE(Anim().Stop(other, UIANIM_ROLLTEXT));
    EXPECT_FALSE(Anim().StartRollText(nullptr));
    ProbeControl loose;
    EXPECT_FALSE(Anim().StartRollText(&loose));
    Anim().OnTimer(250);  // a timer id of no animation changes nothing
}

}  // namespace
}  // namespace Korvane
