// The gallery window on a real X server: built from its layout resource,
// shaped, dragged by its caption, hovered and photographed, and closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "platform/core/Text.h"
#include "platform/gui/Tooltip.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZREdit.h"
#include "ui/controls/ZRProgress.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/core/ZRContainer.h"
#include "ui/gallery/GalleryTestSupport.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/images/ZRPicture.h"

namespace Korvane::gallery {
namespace {

using platform::Rect;

constexpr int kLeft = 160, kTop = 120;
constexpr const wchar_t* kTitle = L"TomelGallery";

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_)) {
            platform::DestroyWindow(window_);
            PumpUntil([&] { return w_.destroyed; }, 2000);
        }
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    // Opens the gallery at (kLeft, kTop) and waits until the X server shows
    // its surface.
    void Open() {
        window_ = w_.Create(nullptr, kTitle, platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft,
                            kTop, 300, 200);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(w_.built);
        button_ = w_.Find(L"button");
        ASSERT_NE(nullptr, button_);
        ASSERT_TRUE(PumpUntil([&] {
            const platform::Bitmap* s = platform::GetWindowSurface(window_);
            return s && s->Width() == 720 && s->Height() == 520 &&
                   SurfacePixel(ButtonSpot()) == kButton;
        })) << Describe();
        // The window system has drawn it once the screen shows the button.
        ASSERT_TRUE(
            PumpUntil([&] { return ScreenPixel(ScreenOf(ButtonSpot())) == Hex(kButton); }, 6000));
    }

    std::string Describe() const {
        const platform::Bitmap* s = platform::GetWindowSurface(window_);
        std::ostringstream out;
        const ZRPoint c = ButtonSpot();
        out << "surface " << (s ? s->Width() : 0) << "x" << (s ? s->Height() : 0) << ", button at "
            << c.x << "," << c.y << " is " << std::hex << SurfacePixel(c);
        return out.str();
    }
    // A point of the button's own colour, away from its text.
    ZRPoint ButtonSpot() const {
        const ZRRect r = button_->GetPos();
        return {r.left + 6, r.top + 5};
    }
    static ZRPoint Centre(ZRControl* c) {
        const ZRRect r = c->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    ZRPoint ScreenOf(ZRPoint client) const {
        Rect r;
        platform::GetWindowRect(window_, &r);
        return {r.left + client.x, r.top + client.y};
    }
    std::uint32_t SurfacePixel(ZRPoint p) const {
        const platform::Bitmap* s = platform::GetWindowSurface(window_);
        return s ? s->GetPixel(p.x, p.y) : 0;
    }
    static std::string ScreenPixel(ZRPoint p) { return gallery::ScreenPixel(p.x, p.y); }
    void Click(ZRPoint client) {
        const ZRPoint at = ScreenOf(client);
        Xdo(MoveTo(at.x, at.y));
        Idle(100);
        Xdo(MoveTo(at.x, at.y) + " click 1");
        Idle(200);
    }

    // Saves the screen around the window (a 20-pixel margin, so that the cut
    // corners show) under the build folder; gives the file.
    std::filesystem::path Shoot(const std::string& name) const {
        const std::filesystem::path folder = std::filesystem::path(TOMEL_BINARY_DIR) / "gallery";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / name;
        // Written under a name of its own and renamed into place, so that two
        // runs at once never see each other's half-written file.
        const std::filesystem::path part =
            folder / (name + "." + std::to_string(std::random_device{}()) + ".png");
        Rect r;
        platform::GetWindowRect(window_, &r);
        std::ostringstream crop;
        crop << (r.right - r.left + 40) << "x" << (r.bottom - r.top + 40) << "+" << (r.left - 20)
             << "+" << (r.top - 20);
        RunTool("import -window root -crop " + crop.str() + " +repage " + part.string() +
                " 2>/dev/null");
        EXPECT_TRUE(std::filesystem::exists(part)) << name;
        const std::string size =
            RunTool("identify -format '%wx%h' " + part.string() + " 2>/dev/null");
        std::error_code ignored;
        std::filesystem::rename(part, file, ignored);
        // ImageMagick reads it back at the size asked for.
        EXPECT_EQ(
            std::to_string(r.right - r.left + 40) + "x" + std::to_string(r.bottom - r.top + 40),
            size);
        return file;
    }

    static constexpr std::uint32_t kButton = 0xFF3C7BD9u, kButtonHot = 0xFFE0701Au;
    static constexpr std::uint32_t kCaption = 0xFF2B5797u;
    // In the caption band, away from the title's text and the close button.
    static constexpr ZRPoint kCaptionSpot{400, 8};

    GalleryWindow w_;
    platform::HWindow window_ = nullptr;
    ZRControl* button_ = nullptr;
};

TEST_F(GalleryTest, EveryControlComesFromTheLayoutInCodePage936) {
    Open();
    // One control of every standard kind, by its layout name.
    struct Case {
        const wchar_t* name;
        int classId;
    } cases[] = {
        {L"label", UICLASS_LABEL},    {L"button", UICLASS_BUTTON},
        {L"opt2", UICLASS_OPTION},    {L"progress", UICLASS_PROGRESS},
        {L"slide", UICLASS_SLIDE},    {L"tabs", UICLASS_TABCTRL},
        {L"tab2", UICLASS_TABITEM},   {L"edit", UICLASS_EDIT},
        {L"password", UICLASS_EDIT},  {L"combo", UICLASS_COMBO},
        {L"list", UICLASS_CONTAINER}, {L"picture", UICLASS_PICTURE},
        {L"rich", UICLASS_RICHEDIT},  {L"page1", UICLASS_CONTAINER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.name));
        ZRControl* control = w_.Find(c.name);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(c.classId, control->GetClass());
        // Every one of them was laid out inside the window.
        const ZRRect r = control->GetPos();
        EXPECT_LT(r.left, r.right);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 720);
        EXPECT_LE(r.bottom, 520);
    }
    // Text in code page 936 reached the controls as the same characters.
    EXPECT_EQ(L"标签 Label：你好，世界！Hello, world.", w_.Find(L"label")->GetText());
    EXPECT_EQ(L"苹果 Apple", static_cast<ZRCombo*>(w_.Find(L"combo"))->GetComboItem(0)->GetText());
    EXPECT_EQ(3, static_cast<ZRCombo*>(w_.Find(L"combo"))->GetItemCount());

    // The long list is taller than its box: it has a visible bar that can move.
    auto* list = static_cast<ZRContainer*>(w_.Find(L"list"));
    ZRScrollbar* bar = list->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_GT(bar->GetScrollRange(), 0);

    // The animated picture runs in the real window.
    auto* picture = static_cast<ZRPicture*>(w_.Find(L"picture"));
    EXPECT_TRUE(picture->IsGif());
    EXPECT_EQ(3u, picture->GetFrameCount());
    EXPECT_TRUE(PumpUntil([&] { return picture->GetFramesShown() >= 3; }));

    // The layout's option group holds one selection; the progress bar is
    // filled to 65 of 100 with its image.
    EXPECT_TRUE(w_.Find(L"opt2")->GetState() & UISTATE_SELECTED);
    const ZRRect p = w_.Find(L"progress")->GetPos();
    const int filledEnd = p.left + 1 + (p.right - p.left - 2) * 65 / 100;
    EXPECT_NE(0xFFE1E6EDu, SurfacePixel({p.left + 4, (p.top + p.bottom) / 2}));
    EXPECT_EQ(0xFFE1E6EDu, SurfacePixel({filledEnd + 4, (p.top + p.bottom) / 2}));
}

TEST_F(GalleryTest, AnimationNamedByTheLayoutPlaysInTheWindow) {
    Open();
    // The picture's normal image names the GIF: a 20x10 red frame, then a
    // green square at (10, 2), then a blue one at (2, 2). Each must reach
    // the window, not only the picture's own surface.
    auto* picture = static_cast<ZRPicture*>(w_.Find(L"picture"));
    const ZRRect r = picture->GetPos();
    const auto at = [&](int ix, int iy) {
        return ZRPoint{r.left + (2 * ix + 1) * (r.right - r.left) / 40,
                       r.top + (2 * iy + 1) * (r.bottom - r.top) / 20};
    };
    for (const auto& [spot, colour] :
         {std::pair{at(12, 4), 0xFF00FF00u}, std::pair{at(4, 4), 0xFF0000FFu}}) {
        SCOPED_TRACE(std::to_string(colour));
        EXPECT_TRUE(PumpUntil([&] { return SurfacePixel(spot) == colour; }));
        std::string px;
        EXPECT_TRUE(PumpUntil([&] {
            px = ScreenPixel(ScreenOf(spot));
            return px == Hex(colour);
        })) << px;
    }
}

TEST_F(GalleryTest, RoundedShapeReachesTheServer) {
    Open();
    const std::string shape = RunTool("xwininfo -shape -name TomelGallery 2>&1");
    EXPECT_NE(std::string::npos, shape.find("Window shape extents:  720x520")) << shape;
    // The caption band shows; each corner pixel is cut away.
    EXPECT_EQ(Hex(kCaption), ScreenPixel(ScreenOf(kCaptionSpot)));
    for (ZRPoint corner : {ZRPoint{0, 0}, ZRPoint{719, 0}, ZRPoint{0, 519}, ZRPoint{719, 519}}) {
        SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
        const std::string px = ScreenPixel(ScreenOf(corner));
        EXPECT_EQ("#000000", px);  // the bare root window of the private server
    }
    // Where the shape is not cut, the window's own border shows.
    EXPECT_NE("#000000", ScreenPixel(ScreenOf({360, 519})));
}

TEST_F(GalleryTest, HoverColourAndTooltipOnTheButton) {
    Open();
    const ZRPoint centre = ButtonSpot();
    const ZRPoint at = ScreenOf(centre);
    Xdo(MoveTo(at.x, at.y));
    EXPECT_TRUE(PumpUntil([&] { return SurfacePixel(centre) == kButtonHot; }));
    std::string px;
    EXPECT_TRUE(PumpUntil([&] {
        px = ScreenPixel(at);
        return px == Hex(kButtonHot);
    })) << px;
    // The tooltip shows the control's text, Chinese and Latin, after its delay.
    EXPECT_TRUE(PumpUntil([&] {
        const platform::HWindow tip = w_.GetToolTipWindow();
        return tip && platform::IsWindowVisible(tip) &&
               GetTooltipShownText(tip) == L"点击按钮 Click the button";
    }));
    Idle(300);
    Shoot("gallery-tooltip.png");
    // Leaving the button takes the hot colour away again.
    Xdo(MoveTo(at.x, ScreenOf({0, 500}).y));
    EXPECT_TRUE(PumpUntil([&] { return SurfacePixel(centre) == kButton; }));
}

TEST_F(GalleryTest, CaptionDragMovesTheWindowAndAButtonDoesNot) {
    Open();
    Rect before;
    platform::GetWindowRect(window_, &before);
    const auto drag = [&](ZRPoint from, int dx, int dy) {
        const ZRPoint at = ScreenOf(from);
        Xdo(MoveTo(at.x, at.y));
        Idle(150);
        Xdo("mousedown 1");
        Idle(150);
        for (int step = 1; step <= 5; ++step) {
            Xdo(MoveTo(at.x + dx * step / 5, at.y + dy * step / 5));
            Idle(80);
        }
        Xdo("mouseup 1");
        Idle(300);
    };
    // Pressing the title (a caption control) and moving drags the window.
    drag({200, 20}, 60, 40);
    Rect after;
    EXPECT_TRUE(PumpUntil([&] {
        platform::GetWindowRect(window_, &after);
        return after.left == before.left + 60 && after.top == before.top + 40;
    })) << after.left
        << "," << after.top << " from " << before.left << "," << before.top;

    // The close button sits in the caption band but is no caption: pressing
    // it and moving away leaves the window where it is (and does not close).
    platform::GetWindowRect(window_, &before);
    drag(Centre(w_.Find(L"close")), 0, 80);
    Idle(300);
    platform::GetWindowRect(window_, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_FALSE(w_.destroyed);
}

TEST_F(GalleryTest, BorderDragResizesDownToTheLayoutsMinimumAndTheShapeFollows) {
    Open();
    Rect r;
    platform::GetWindowRect(window_, &r);
    // The layout's size box is 4 pixels wide with 10-pixel corners; the
    // grip is taken just inside the rounded corner, where the shape keeps it.
    const auto dragCorner = [&](int dx, int dy) {
        platform::GetWindowRect(window_, &r);
        const int x = r.right - 10, y = r.bottom - 3;
        Xdo(MoveTo(x, y));
        Idle(150);
        Xdo("mousedown 1");
        Idle(150);
        for (int step = 1; step <= 5; ++step) {
            Xdo(MoveTo(x + dx * step / 5, y + dy * step / 5));
            Idle(80);
        }
        Xdo("mouseup 1");
        Idle(300);
    };
    const auto extents = [&] {
        const std::string out = RunTool("xwininfo -shape -name TomelGallery 2>&1");
        const auto at = out.find("Window shape extents:");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    struct Case {
        int dx, dy;
        int width, height;  // expected window size afterwards
    } cases[] = {
        {100, 80, 820, 600},     // larger: the tree is laid out again and the shape follows
        {-500, -400, 480, 360},  // far smaller: held at the layout's "mininfo"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        dragCorner(c.dx, c.dy);
        EXPECT_TRUE(PumpUntil([&] {
            platform::GetWindowRect(window_, &r);
            return r.right - r.left == c.width && r.bottom - r.top == c.height;
        })) << r.right - r.left
            << "x" << r.bottom - r.top;
        EXPECT_TRUE(PumpUntil([&] {
            const ZRRect root = w_.GetRoot()->GetPos();
            return root.right == c.width && root.bottom == c.height;
        }));
        const std::string expected = "Window shape extents:  " + std::to_string(c.width) + "x" +
                                     std::to_string(c.height) + "+0+0";
        std::string shape;
        EXPECT_TRUE(PumpUntil([&] {
            shape = extents();
            return shape == expected;
        })) << shape;
        EXPECT_EQ("#000000", ScreenPixel(ScreenOf({c.width - 1, c.height - 1})));
    }
}

TEST_F(GalleryTest, TabHeadersSwitchTheirPages) {
    Open();
    ZRControl* page1 = w_.Find(L"page1");
    ZRControl* page2 = w_.Find(L"page2");
    ASSERT_TRUE(page1->IsVisible());
    ASSERT_FALSE(page2->IsVisible());
    Click(Centre(w_.Find(L"tab2")));
    EXPECT_TRUE(PumpUntil([&] { return page2->IsVisible() && !page1->IsVisible(); }));
    EXPECT_EQ(w_.Find(L"tab2"), static_cast<ZRTabCtrl*>(w_.Find(L"tabs"))->GetCurItem());
    // The page's buttons were laid out when it showed, and paint there.
    ZRControl* g1 = w_.Find(L"g1");
    EXPECT_FALSE(g1->GetPos().IsEmpty());
    EXPECT_TRUE(PumpUntil([&] { return SurfacePixel(Centre(g1)) == 0xFFE8EEF6u; }));
}

TEST_F(GalleryTest, ScreenshotOfTheWholeGallery) {
    Open();
    // Some life first: the third tab chosen, and the long list scrolled by
    // the wheel (its bar comes from a style of the layout).
    Click(Centre(w_.Find(L"tab3")));
    ASSERT_TRUE(PumpUntil([&] { return w_.Find(L"page3")->IsVisible(); }));
    auto* list = static_cast<ZRContainer*>(w_.Find(L"list"));
    const ZRPoint listAt = ScreenOf(Centre(list));
    Xdo(MoveTo(listAt.x, listAt.y));
    Idle(100);
    Xdo("click --repeat 3 --delay 80 5");
    EXPECT_TRUE(PumpUntil([&] { return list->GetScrollPos().cy > 0; }));
    EXPECT_EQ(list->GetScrollPos().cy, list->GetVerticalScrollBar()->GetScrollPos());
    Idle(500);
    Shoot("gallery.png");
    // The screen shows what the window painted: the caption, the button.
    EXPECT_EQ(Hex(kCaption), ScreenPixel(ScreenOf(kCaptionSpot)));
    EXPECT_EQ(Hex(kButton), ScreenPixel(ScreenOf(ButtonSpot())));
}

TEST_F(GalleryTest, ScreenshotsWithTheEditAndTheComboOpen) {
    Open();
    // The edit opens its native box over itself on a click, with its text.
    auto* edit = static_cast<ZREdit*>(w_.Find(L"edit"));
    Click(Centre(edit));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditWnd() != nullptr; }));
    Xdo("key End");
    Xdo("type --delay 40 ' ok'");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == L"可编辑文本 Editable ok"; }))
        << platform::WideToUtf8(edit->GetText());
    Idle(300);
    Shoot("gallery-edit.png");

    // The combo's list drops below it; Down highlights the next item and a
    // click chooses it, whose text the window copies into the combo.
    auto* combo = static_cast<ZRCombo*>(w_.Find(L"combo"));
    Click(Centre(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() != nullptr; }));
    EXPECT_EQ(nullptr, edit->GetEditWnd());  // the box closed when the focus left it
    const platform::HWindow popup = combo->GetDropWnd()->GetHWND();
    Xdo("key Down");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetComboItem(1)->GetState() & UISTATE_SELECTED; }));
    Idle(300);
    Shoot("gallery-combo.png");
    Rect list;
    platform::GetWindowRect(popup, &list);
    const ZRRect pear = combo->GetComboItem(1)->GetPos();
    const int x = list.left + 40, y = list.top + (pear.top + pear.bottom) / 2;
    Xdo(MoveTo(x, y));
    Idle(100);
    Xdo(MoveTo(x, y) + " click 1");
    EXPECT_TRUE(PumpUntil([&] {
        return combo->GetDropWnd() == nullptr && combo->GetText() == L"梨 Pear";
    })) << platform::WideToUtf8(combo->GetText());
    EXPECT_EQ(1, combo->GetCurSel());
}

TEST_F(GalleryTest, CloseButtonClosesTheWindow) {
    Open();
    auto* picture = static_cast<ZRPicture*>(w_.Find(L"picture"));
    ASSERT_TRUE(PumpUntil([&] { return picture->IsAnimating(); }));
    Click(Centre(w_.Find(L"close")));
    EXPECT_TRUE(PumpUntil([&] { return w_.destroyed && !platform::IsWindow(window_); }));
    // The window is gone from the X server as well.
    EXPECT_TRUE(PumpUntil([&] {
        return RunTool("xwininfo -name TomelGallery 2>&1").find("No window with name") !=
               std::string::npos;
    }));
}

TEST_F(GalleryTest, ClosingWithTheComboListOpenTakesThePopupToo) {
    Open();
    auto* combo = static_cast<ZRCombo*>(w_.Find(L"combo"));
    Click(Centre(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() != nullptr; }));
    const platform::HWindow popup = combo->GetDropWnd()->GetHWND();
    // The program closes its window while the list is still down.
    w_.Close();
    EXPECT_TRUE(PumpUntil([&] {
        return w_.destroyed && !platform::IsWindow(window_) && !platform::IsWindow(popup);
    }));
    Idle(200);
}

}  // namespace
}  // namespace Korvane::gallery
