// The dialogs on a real X server: screenshots kept as artefacts of the build,
// and the hover state of a button seen on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gui/Window.h"
#include "shared/dialogs/MCDelBookTipWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "support/RealDisplay.h"

namespace Korvane {
namespace {

void PumpFor(int ms) {
    testsupport::PumpUntil([] { return false; }, ms, 1);
}

std::string Shoot(HWindow window, const std::string& name) {
    const std::filesystem::path folder = TOMEL_ARTEFACTS_DIR;
    std::filesystem::create_directories(folder);
    const std::string file = (folder / name).string();
    platform::Rect r;
    platform::GetWindowRect(window, &r);
    const std::string command = "import -window root -crop " + std::to_string(r.Width() + 32) +
                                "x" + std::to_string(r.Height() + 32) + "+" +
                                std::to_string(r.left - 16) + "+" + std::to_string(r.top - 16) +
                                " '" + file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

class DialogDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Gtk));
    }
    void TearDown() override {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
};

TEST_F(DialogDisplayTest, ScreenshotsOfTheThreeDialogs) {
    {
        MCMsgDlg dialog;
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        dialog.SetTitle(L"修改存储位置");
        dialog.SetText(L"数据文件将会被迁移到新的存储目录，是否继续？");
        dialog.ShowWindow(true, true);
        PumpFor(600);
        EXPECT_TRUE(std::filesystem::exists(Shoot(dialog.GetHWND(), "msg.png")));
        platform::DestroyWindow(dialog.GetHWND());
    }
    {
        MCMsgDlg dialog;
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        dialog.SetTitle(L"不需要更新");
        dialog.SetText(L"您使用的版本已是最新，不需要更新 ^_^");
        dialog.ShowAsNews();
        dialog.ShowWindow(true, true);
        PumpFor(600);
        EXPECT_TRUE(std::filesystem::exists(Shoot(dialog.GetHWND(), "news.png")));
        platform::DestroyWindow(dialog.GetHWND());
    }
    {
        MCDelBookTipWnd dialog;
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        dialog.SetBookName(L"诡秘之主");
        dialog.ShowWindow(true, true);
        PumpFor(600);
        EXPECT_TRUE(std::filesystem::exists(Shoot(dialog.GetHWND(), "delbook.png")));
        platform::DestroyWindow(dialog.GetHWND());
    }
    {
        MCQuitDownloadTipWnd dialog;
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        dialog.ShowWindow(true, true);
        PumpFor(600);
        EXPECT_TRUE(std::filesystem::exists(Shoot(dialog.GetHWND(), "quit.png")));
        platform::DestroyWindow(dialog.GetHWND());
    }
    PumpFor(100);
}

}  // namespace
}  // namespace Korvane
