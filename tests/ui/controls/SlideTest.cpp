#include <gtest/gtest.h>

#include "ui/controls/ZRSlide.h"
#include "ui/support/ControlsTestUtil.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using ui2test::Heard;

std::unique_ptr<ZRSlide> MakeSlide(bool horizontal, int thumbSize,
                                   const std::wstring& inset = L"") {
    auto s = std::make_unique<ZRSlide>();
    s->SetAttribute(L"hor", horizontal ? L"true" : L"false");
    s->SetAttribute(L"thumbsize", std::to_wstring(thumbSize));
    if (!inset.empty()) s->SetAttribute(L"inset", inset);
    return s;
}

struct GeometryCase {
    const char* what;
    bool horizontal;
    ZRRect pos;
    int thumbSize;
    const wchar_t* inset;
    int value;
    int range, expectedValue;
    ZRRect thumb;
};

TEST(SlideGeometry, RangeAndThumbFollowTheTrack) {
    const GeometryCase cases[] = {
        {"horizontal", true, {0, 0, 120, 20}, 20, L"", 50, 100, 50, {50, 0, 70, 20}},
        {"horizontal at the end", true, {0, 0, 120, 20}, 20, L"", 100, 100, 100, {100, 0, 120, 20}},
        {"inset track", true, {10, 5, 130, 25}, 20, L"5,2,5,2", 90, 90, 90, {105, 7, 125, 23}},
        {"value above range", true, {0, 0, 120, 20}, 20, L"", 500, 100, 100, {100, 0, 120, 20}},
        {"negative value", true, {0, 0, 120, 20}, 20, L"", -7, 100, 0, {0, 0, 20, 20}},
        {"vertical at the bottom", false, {0, 0, 20, 120}, 20, L"", 0, 100, 0, {0, 100, 20, 120}},
        {"vertical counts upward", false, {0, 0, 20, 120}, 20, L"", 30, 100, 30, {0, 70, 20, 90}},
        {"vertical at the top", false, {0, 0, 20, 120}, 20, L"", 100, 100, 100, {0, 0, 20, 20}},
        {"thumb fills the track", true, {0, 0, 20, 10}, 20, L"", 50, 0, 0, {0, 0, 20, 10}},
        {"thumb longer than the track", true, {0, 0, 10, 10}, 20, L"", 5, 0, 0, {-10, 0, 10, 10}},
        {"vertical thumb longer than the track",
         false,
         {0, 0, 10, 10},
         20,
         L"",
         5,
         0,
         0,
         {0, 0, 10, 20}},
        {"inverted rectangle", true, {50, 0, 10, 20}, 0, L"", 5, 0, 0, {50, 0, 50, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = MakeSlide(c.horizontal, c.thumbSize, c.inset);
        s->SetPos(c.pos);
        s->SetValue(c.value);
        EXPECT_EQ(c.range, s->GetRange());
        EXPECT_EQ(c.expectedValue, s->GetValue());
        EXPECT_EQ(c.thumb, s->GetThumbRect());
        EXPECT_GE(s->GetPercent(), 0);
        EXPECT_LE(s->GetPercent(), 100);
    }
}

struct RescaleCase {
    const char* what;
    int firstWidth, value, secondWidth;
    int expectedValue;
};

TEST(SlideGeometry, ResizingRescalesTheValue) {
    const RescaleCase cases[] = {
        {"wider", 120, 50, 220, 100},
        {"narrower", 120, 100, 70, 50},
        {"truncated percentage", 120, 33, 70, 16},
        {"to a zero range", 120, 50, 20, 0},
        {"from a zero range", 20, 0, 120, 0},
        {"thumb longer than the new track", 120, 80, 5, 0},
        {"same size", 120, 42, 120, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = MakeSlide(true, 20);
        s->SetPos({0, 0, c.firstWidth, 20});
        s->SetValue(c.value);
        s->SetPos({0, 0, c.secondWidth, 20});
        EXPECT_EQ(c.expectedValue, s->GetValue());
        EXPECT_GE(s->GetRange(), 0);
    }
}

TEST(SlideGeometry, ValueGivenBeforeLayoutIsTakenAsShareOfTheDefaultRange) {
    auto s = MakeSlide(true, 20);
    s->SetAttribute(L"value", L"50");  // default range 100
    s->SetPos({0, 0, 220, 20});        // range 200
    EXPECT_EQ(100, s->GetValue());
    EXPECT_EQ((ZRRect{100, 0, 120, 20}), s->GetThumbRect());
}

TEST(SlideNotify, EveryValueChangeReportsItsPercentage) {
    ZRPaintManager pm;
    ui2test::Listener heard;
    pm.AddNotifier(&heard);
    auto s = MakeSlide(true, 20);
    s->SetManager(&pm);
    s->SetPos({0, 0, 220, 20});  // range 200
    s->SetValue(50);
    s->SetValue(50);             // no change, no report
    s->SetValue(1000);           // clamped to 200
    s->SetPos({0, 0, 120, 20});  // rescaled to 100, still 100 %
    s->SetPos({0, 0, 20, 20});   // range 0: value 0, reported as 0 %
    s->SetValue(10);             // stays 0 in a zero range
    ZRSlide* p = s.get();
    EXPECT_EQ((std::vector<Heard>{{25, p, 25}, {25, p, 100}, {25, p, 100}, {25, p, 0}}),
              heard.Take());
    s->SetManager(nullptr);
}

class SlideWindowTest : public uitest::OffscreenTest {
protected:
    ZRSlide* Place(uitest::TestWindow& w, bool horizontal, const ZRRect& pos) {
        auto* s = MakeSlide(horizontal, 20).release();
        w.Root()->Add(s, pos);
        return s;
    }
};

TEST_F(SlideWindowTest, HorizontalDragCentresTheThumbAndFollowsThePointer) {
    uitest::TestWindow w;
    Open(w);
    ZRSlide* s = Place(w, true, {10, 10, 130, 30});  // range 100
    std::vector<int> percents;
    w.onNotify = [&](ZRNotifyMsg& m) {
        if (m.type == UINOTIFY_VALUECHANGED) percents.push_back(static_cast<int>(m.wParam));
    };
    MoveTo(70, 20);
    Press();  // thumb centres on x 70: value 50, thumb 60..80
    EXPECT_EQ(50, s->GetValue());
    EXPECT_EQ((ZRRect{60, 10, 80, 30}), s->GetThumbRect());
    EXPECT_EQ(UISTATE_PUSHED | UISTATE_CAPTURED, s->GetThumbState());
    MoveTo(90, 20);  // right, right of the centre
    EXPECT_EQ(70, s->GetValue());
    MoveTo(250, 20);  // far past the end: clamped
    EXPECT_EQ(100, s->GetValue());
    MoveTo(200, 20);  // left, but still right of the thumb's centre: the thumb stays
    EXPECT_EQ(100, s->GetValue());
    MoveTo(115, 20);  // left of the centre (120): moves by the whole way from the last point
    EXPECT_EQ(100 - 85, s->GetValue());
    Release();
    EXPECT_EQ(0u, s->GetThumbState() & (UISTATE_PUSHED | UISTATE_CAPTURED));
    EXPECT_EQ((std::vector<int>{50, 70, 100, 15}), percents);
}

TEST_F(SlideWindowTest, VerticalDragCountsFromTheBottom) {
    uitest::TestWindow w;
    Open(w);
    ZRSlide* s = Place(w, false, {10, 10, 30, 130});  // range 100
    MoveTo(20, 70);
    Press();  // centre on y 70: value 50, thumb 60..80
    EXPECT_EQ(50, s->GetValue());
    EXPECT_EQ((ZRRect{10, 60, 30, 80}), s->GetThumbRect());
    MoveTo(20, 50);  // up
    EXPECT_EQ(70, s->GetValue());
    MoveTo(20, 125);  // down to near the bottom
    EXPECT_EQ(0, s->GetValue());
    Release();
    MoveTo(20, 15);
    Press();
    Release();
    EXPECT_EQ(100, s->GetValue());
    EXPECT_EQ((ZRRect{10, 10, 30, 30}), s->GetThumbRect());
}

TEST_F(SlideWindowTest, ThumbHotFollowsThePointerAndDisablingClearsIt) {
    uitest::TestWindow w;
    Open(w);
    ZRSlide* s = Place(w, true, {10, 10, 130, 30});
    MoveTo(15, 20);  // on the thumb at 10..30
    EXPECT_TRUE(s->GetThumbState() & UISTATE_HOT);
    MoveTo(80, 20);  // on the track, off the thumb
    EXPECT_FALSE(s->GetThumbState() & UISTATE_HOT);
    MoveTo(20, 20);
    EXPECT_TRUE(s->GetThumbState() & UISTATE_HOT);
    s->SetEnabled(false);
    EXPECT_EQ(0u, s->GetThumbState());
    Press();
    Release();
    EXPECT_EQ(0, s->GetValue());
}

TEST(SlidePaint, ImagesByThumbStateWithFallbacks) {
    const std::wstring red =
        ui2test::RegisterImage(L"slide-red", 4, 4, [](int, int) { return 0xFFFF0000u; });
    const std::wstring green =
        ui2test::RegisterImage(L"slide-green", 4, 4, [](int, int) { return 0xFF00FF00u; });
    const std::wstring blue =
        ui2test::RegisterImage(L"slide-blue", 4, 4, [](int, int) { return 0xFF0000FFu; });
    const std::wstring grey =
        ui2test::RegisterImage(L"slide-grey", 4, 4, [](int, int) { return 0xFF808080u; });

    ui2test::Canvas canvas(200, 40);
    auto s = MakeSlide(true, 20);
    s->SetPos({10, 10, 130, 30});
    s->SetValue(50);  // thumb 60..80
    auto paint = [&] { s->DoPaint(canvas.dc, {0, 0, 200, 40}); };

    // No images at all: the track stays, the thumb gets its outline.
    paint();
    EXPECT_EQ(0xFFFFFFFFu, canvas.At(20, 20));
    EXPECT_EQ(0xFF85E4FFu, canvas.At(60, 20));
    EXPECT_EQ(0xFF85E4FFu, canvas.At(61, 20));
    EXPECT_EQ(0xFFFFFFFFu, canvas.At(70, 20));

    s->SetAttribute(L"bknormalimage", grey);
    s->SetAttribute(L"bkhotimage", L"slide-no-such-image");
    s->SetAttribute(L"thumbnormalimage", red);
    s->SetAttribute(L"thumbhotimage", green);
    s->SetAttribute(L"thumbpushedimage", blue);
    paint();
    EXPECT_EQ(0xFF808080u, canvas.At(20, 20));
    EXPECT_EQ(0xFFFF0000u, canvas.At(70, 20));

    ZREventMsg enter = ui2test::Event(UIEVENT_MOUSEENTER, 70, 20);
    s->HandleEvent(enter);
    paint();  // hot: the missing hot background falls back to the normal one
    EXPECT_EQ(0xFF808080u, canvas.At(20, 20));
    EXPECT_EQ(0xFF00FF00u, canvas.At(70, 20));

    ZREventMsg down = ui2test::Event(UIEVENT_BUTTONDOWN, 70, 20);
    s->HandleEvent(down);
    paint();
    EXPECT_EQ(0xFF0000FFu, canvas.At(70, 20));

    s->SetEnabled(false);
    paint();  // no disabled thumb image: the normal one
    EXPECT_EQ(0xFFFF0000u, canvas.At(70, 20));
    EXPECT_TRUE(s->GetThumbState() & UISTATE_DISABLED);
}

}  // namespace
}  // namespace Korvane
