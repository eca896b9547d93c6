// The download-finished tip on an X server: it fades in at the corner of the
// screen's work area without taking the focus, and a click on "开始阅读"
// reaches its sink; a screenshot is kept for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/downloads/MCDownloadTipWnd.h"
#include "app/shelf/ShelfWorld.h"
#include "platform/gui/Window.h"
#include "support/RealDisplay.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;
using shelftest::ShelfWorld;

class Sink : public IDownloadTip {
public:
    void RemoveTip(MCDownloadTipWnd*) override { ++removed; }
    void StartRead(const std::wstring&, const std::wstring& storyId) override { read = storyId; }
    void ShowShelf() override {}
    int removed = 0;
    std::wstring read;
};

TEST(DownloadTipDisplayTest, TheTipFadesInAtTheCornerAndItsButtonsWork) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ShelfWorld world;
    ShelfWorld::Save(ShelfWorld::Book(L"9", L"诡秘之主", L"爱潜水的乌贼", L""));
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Gtk));
    Sink sink;
    auto* tip = new MCDownloadTipWnd(L"site", L"9");
    ASSERT_NE(tip->CreateAtCorner(nullptr), nullptr);
    const HWindow handle = tip->GetHWND();
    tip->SetSink(&sink);
    tip->FadeIn();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return tip->GetAlpha() == 255; }, 10000));
    testsupport::Idle(300);

    p::Rect r;
    p::GetWindowRect(handle, &r);
    const p::Rect work = p::GetWorkArea(nullptr);
    EXPECT_EQ(r.right, work.right - 10);
    EXPECT_EQ(r.bottom, work.bottom);
    const fs::path folder = TOMEL_ARTEFACTS_DIR;
    fs::create_directories(folder);
    const std::string file = (folder / "download-tip.png").string();
    const std::string command = "import -window root -crop " + std::to_string(r.Width() + 40) +
                                "x" + std::to_string(r.Height() + 40) + "+" +
                                std::to_string(r.left - 20) + "+" + std::to_string(r.top - 40) +
                                " '" + file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    // "开始阅读" with the mouse: the sink hears it, the tip closes.
    const p::Rect button = tip->FindControlById(kIdDownloadTipRead)->GetPos();
    p::Point at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    p::ClientToScreen(handle, &at);
    testsupport::Xdo(testsupport::At(at.x, at.y) + " click 1");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !p::IsWindow(handle); }, 10000));
    EXPECT_EQ(sink.read, L"9");
    EXPECT_EQ(sink.removed, 1);
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
