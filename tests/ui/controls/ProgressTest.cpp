#include <gtest/gtest.h>

#include "ui/controls/ZRProgress.h"
#include "ui/support/ControlsTestUtil.h"

namespace Korvane {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

TEST(Progress, ValueAndStepStayInRange) {
    ZRProgress p;
    EXPECT_EQ(40, p.SetValue(40));
    EXPECT_EQ(0, p.SetValue(-5));
    EXPECT_EQ(100, p.SetValue(150));
    struct {
        const wchar_t* step;
        int expected;
    } steps[] = {{L"25", 25}, {L"0", 1}, {L"-3", 1}, {L"500", 100}, {L"abc", 1}};
    for (const auto& s : steps) {
        p.SetAttribute(L"step", s.step);
        EXPECT_EQ(s.expected, p.GetStep()) << "step " << s.step;
    }
}

struct FillCase {
    const char* what;
    const wchar_t* extra;  // attributes beyond the image
    int value;
    int filledTo;  // first column left white (-1: nothing drawn)
    int firstFilled;
};

// A 200 x 20 bar with a plain red image: which columns are painted.
TEST(Progress, FilledWidthFollowsValueStepInsetAndCorners) {
    const std::wstring red =
        ui2test::RegisterImage(L"progress-red", 40, 8, [](int, int) { return kRed; });
    const FillCase cases[] = {
        {"half", L"", 50, 100, 0},
        {"full", L"", 100, 200, 0},
        {"empty bar draws nothing", L"", 0, -1, 0},
        {"one unit", L"", 1, 2, 0},
        {"step counts units", L"step='25'", 2, 100, 0},
        {"fore inset", L"foreinset='10,0,10,0'", 50, 100, 10},
        {"filled part narrower than the corners", L"corner='10,0,10,0'", 5, -1, 0},
        {"filled part as wide as the corners", L"corner='10,0,10,0'", 10, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui2test::Canvas canvas(220, 30);
        ZRProgress p;
        std::wstring image = red;
        std::wstring extra = c.extra;
        if (extra.rfind(L"corner", 0) == 0) {
            image = L"file='" + red + L"' " + extra;
        } else if (!extra.empty()) {
            const auto eq = extra.find(L'=');
            p.SetAttribute(extra.substr(0, eq), extra.substr(eq + 2, extra.size() - eq - 3));
        }
        p.SetAttribute(L"normalimage", image);
        p.SetPos({0, 0, 200, 20});
        p.SetValue(c.value);
        p.DoPaint(canvas.dc, {0, 0, 220, 30});
        if (c.filledTo < 0) {
            for (int x = 0; x < 220; x += 5) EXPECT_EQ(kWhite, canvas.At(x, 10)) << "x " << x;
        } else {
            if (c.firstFilled > 0) {
                EXPECT_EQ(kWhite, canvas.At(c.firstFilled - 1, 10));
            }
            EXPECT_EQ(kRed, canvas.At(c.firstFilled, 10));
            EXPECT_EQ(kRed, canvas.At(c.filledTo - 1, 10));
            EXPECT_EQ(kRed, canvas.At(c.filledTo - 1, 19));
            EXPECT_EQ(kWhite, canvas.At(c.filledTo, 10));
        }
        EXPECT_FALSE(p.GetStatusImage(0).empty());
    }
}

TEST(Progress, SourceCutShowsTheImageUnstretched) {
    // Left half red, right half blue, as wide as the bar.
    const std::wstring halves = ui2test::RegisterImage(
        L"progress-halves", 200, 20, [](int x, int) { return x < 100 ? kRed : kBlue; });
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "stretched");
        ui2test::Canvas canvas(200, 20);
        ZRProgress p;
        p.SetAttribute(L"normalimage", halves);
        p.SetAttribute(L"source", cut ? L"true" : L"false");
        p.SetPos({0, 0, 200, 20});
        p.SetValue(50);
        p.DoPaint(canvas.dc, {0, 0, 200, 20});
        // Cut: columns 0-99 of the image, all red. Stretched: the whole image
        // squeezed into 100 columns, blue from column 50.
        EXPECT_EQ(kRed, canvas.At(10, 10));
        EXPECT_EQ(cut ? kRed : kBlue, canvas.At(90, 10));
        EXPECT_EQ(kWhite, canvas.At(150, 10));
    }
}

TEST(Progress, ImageThatFailsIsDropped) {
    ui2test::Canvas canvas(200, 20);
    ZRProgress p;
    p.SetAttribute(L"normalimage", L"progress-no-such-image.png");
    p.SetPos({0, 0, 200, 20});
    p.SetValue(50);
    p.DoPaint(canvas.dc, {0, 0, 200, 20});
    EXPECT_TRUE(p.GetStatusImage(0).empty());
}

}  // namespace
}  // namespace Korvane
