// A web view among painted controls on a real X server: repainting the
// controls around it, or one reaching under its edge, leaves the page it
// shows whole on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WebTestUtil.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScreenBand.h"
#include "ui/core/ZRContainer.h"

namespace Korvane::webtest {
namespace {

constexpr int kLeft = 50, kTop = 50;  // the window's client area on the screen
constexpr std::uint32_t kBackground = 0xFFFFFFFFu;
constexpr const char* kBackgroundName = "#FFFFFF";
constexpr const char* kPageColour = "#20C040";
const ZRRect kViewPos{20, 70, 520, 440};

// A painted control and a point of it outside the view, where the screen
// shows its colour.
struct Painted {
    ZRRect pos;
    int watchX, watchY;
};

class PaintedNeighbours : public ::testing::Test {
protected:
    using Window = testsupport::RootWindow<ZRContainer>;

    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        const std::filesystem::path pages = std::filesystem::path(DataFolder()) / "pages";
        std::filesystem::create_directories(pages);
        page_ = pages / "colour.html";
        std::ofstream(page_) << "<!DOCTYPE html><html><body style=\"margin:0;background:"
                             << kPageColour << "\"></body></html>";
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_->Handle())) {
            platform::DestroyWindow(window_->Handle());
        }
        PumpFor(50);
        window_.reset();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    static void Place(ZRControl* c, const ZRRect& r) {
        c->SetAttribute(L"float", L"true");
        c->SetAttribute(L"pos", std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
                                    std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom));
    }

    // The window with the view showing the page, and the controls.
    void Open(const std::vector<Painted>& painted) {
        window_ = std::make_unique<Window>(new ZRContainer, L"TomelPaintedNeighbours");
        ZRContainer& root = *window_->root;
        root.SetBkColor(kBackground);
        browser_ = new TestBrowser;
        Place(browser_, kViewPos);
        root.Add(browser_);
        for (const Painted& p : painted) {
            auto* c = new ZRControl;
            Place(c, p.pos);
            c->SetBkColor(0xFFC0C0C0u);
            root.Add(c);
            controls_.push_back(c);
        }
        ASSERT_NE(
            window_->Create(nullptr, L"painted neighbours",
                            platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft, kTop, 640, 480),
            nullptr);
        ASSERT_TRUE(PumpUntil([&] { return browser_->GetWebView() != nullptr; }));
        browser_->Navigate(platform::Utf8ToWide(page_.string()));
        ASSERT_TRUE(PumpUntil([&] { return browser_->documents > 0; }));
    }

    // The page's part of the screen, a few pixels inside the view's edges.
    static testsupport::ScreenBand PageBand() {
        return {kLeft + kViewPos.left + 4, kTop + kViewPos.top + 4,
                kViewPos.right - kViewPos.left - 8, kViewPos.bottom - kViewPos.top - 8};
    }

    // Whether the screen shows the colour at every control's watched point.
    static bool ScreenShows(const std::vector<Painted>& painted, const std::string& colour) {
        for (const Painted& p : painted) {
            if (testsupport::ScreenPixel(kLeft + p.watchX, kTop + p.watchY) != colour) return false;
        }
        return true;
    }

    std::filesystem::path page_;
    std::unique_ptr<Window> window_;
    TestBrowser* browser_ = nullptr;
    std::vector<ZRControl*> controls_;
};

TEST_F(PaintedNeighbours, RepaintingControlsAroundTheViewLeavesItsPageWhole) {
    struct Case {
        const char* what;
        std::vector<Painted> painted;
    };
    const Case cases[] = {
        // Above the view's left end and beside its right edge, lower than
        // its top: together they span a band across the view's top.
        {"two small controls far apart",
         {{{24, 20, 112, 60}, 60, 40}, {{560, 90, 612, 116}, 586, 103}}},
        {"a control reaching under the view's edge", {{{480, 300, 600, 340}, 560, 320}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Open(c.painted));
        const testsupport::ScreenBand band = PageBand();
        const long area = static_cast<long>(band.width) * band.height;
        ASSERT_TRUE(PumpUntil([&] { return band.CountColour(kPageColour) == area; }))
            << "the page shows " << band.CountColour(kPageColour) << " of " << area << " pixels";
        const std::string kept = DataFolder() + "/page-before.png";
        ASSERT_FALSE(band.Read(kept).digest.empty());

        // Each round repaints the controls in another colour; once the
        // screen shows it, the page is as it was.
        const std::pair<std::uint32_t, const char*> colours[] = {
            {0xFF3050E0u, "#3050E0"}, {0xFFE08020u, "#E08020"}, {0xFF3050E0u, "#3050E0"}};
        for (const auto& [argb, name] : colours) {
            SCOPED_TRACE(name);
            for (ZRControl* control : controls_) control->SetBkColor(argb);
            ASSERT_TRUE(PumpUntil([&] { return ScreenShows(c.painted, name); }));
            EXPECT_TRUE(band.Shows(kept))
                << "pixels of the window's background over the page: "
                << band.CountColour(kBackgroundName)
                << ", of the page: " << band.CountColour(kPageColour) << " of " << area;
        }
        platform::DestroyWindow(window_->Handle());
        PumpFor(50);
        window_.reset();
        controls_.clear();
    }
}

}  // namespace
}  // namespace Korvane::webtest
