// The program as a user meets it: "登录" in the caption row opens the web
// dialog on the stand-in's sign-in page; typing the demonstration account
// signs in, the dialog closes and the caption row shows the user's name,
// whose menu offers the account pages. Screenshots go to
// $TOMEL_SCREENSHOT_DIR (default /tmp).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DemoAccount.h"
#include "ProgramWindows.h"
#include "StandinService.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookRecords.h"
#include "platform/core/Text.h"
#include "support/RealDisplay.h"

extern char** environ;

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using programwindows::FindWindow;
using programwindows::Geometry;
using programwindows::GeometryOf;
using programwindows::WaitFor;
using testsupport::RunCommand;

std::string Shots() {
    const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
    return out ? out : "/tmp";
}

bool IsBlue(const std::string& colour) {
    if (colour.size() != 7) return false;
    const long rgb = std::strtol(colour.c_str() + 1, nullptr, 16);
    const long r = rgb >> 16, b = rgb & 0xFF;
    return b > r + 60;
}

void ClickAt(int x, int y) {
    RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.2 click 1 2>&1");
}

void Shot(const std::string& window, const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    RunCommand("import -window " + window + " '" + Shots() + "/" + name + "' 2>&1");
}

TEST(ProgramSignIn, SignsInThroughTheWebDialog) {
    standin::StandinService service;
    ASSERT_TRUE(service.Start());
    standin::AddDemoAccount(service);
    for (const auto& [name, value] : service.ClientEnvironment()) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::string program = TOMEL_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() { programwindows::StopProgram(pid); }
    } stop{pid};

    const std::string main = FindWindow("", 60);
    ASSERT_FALSE(main.empty());
    const Geometry m = GeometryOf(main);
    // Laid out and painted: the logo's accent colour is on the screen.
    ASSERT_TRUE(
        WaitFor([&] { return testsupport::ScreenPixel(m.x + 30, m.y + 30) == "#2B6CB0"; }, 60));
    Shot(main, "main-signed-out.png");

    // "登录": the caption row's account area (96 wide while signed out) ends
    // with the menu button (36) and the window buttons (104); the link
    // follows the avatar (36) and a gap (4).
    ClickAt(m.x + m.width - 104 - 36 - 96 + 40 + 28, m.y + 39);
    const std::string dialog = FindWindow(main, 20);
    ASSERT_FALSE(dialog.empty());
    const Geometry d = GeometryOf(dialog);
    EXPECT_EQ(d.width, 361);
    EXPECT_EQ(d.height, 288);
    // The page has loaded: its sign-in button shows.
    const int buttonX = d.x + 60, buttonY = d.y + 65 + 34 + 124;
    if (!WaitFor([&] { return testsupport::ScreenPixel(buttonX, buttonY) == "#2B6CB0"; }, 60)) {
        Shot("root", "main-login-not-shown.png");
        const Geometry now = GeometryOf(dialog);
        FAIL() << "no sign-in button at " << buttonX << "," << buttonY << " (shows "
               << testsupport::ScreenPixel(buttonX, buttonY) << "); the dialog was found at " << d.x
               << "," << d.y << " and is now at " << now.x << "," << now.y << " " << now.width
               << "x" << now.height << "; see main-login-not-shown.png";
    }
    // The name field (focused by the page), then the password field.
    ClickAt(d.x + 180, d.y + 65 + 34 + 14 + 15);
    RunCommand("xdotool type --delay 50 demo 2>&1");
    ClickAt(d.x + 180, d.y + 65 + 34 + 14 + 30 + 6 + 15);
    RunCommand("xdotool type --delay 50 tomel2013 2>&1");
    Shot(dialog, "main-login-typed.png");
    RunCommand("xdotool key Return 2>&1");

    // The page signs in and closes the dialog; the account is stored for the
    // next start.
    ASSERT_TRUE(WaitFor([&] { return FindWindow(main, 0).empty(); }, 60));
    MCBookDataBase db;
    db.Open(platform::Utf8ToWide(std::string(std::getenv("TOMEL_DATA_DIR")) + "/idata.dll"));
    MCUserRecord user;
    ASSERT_TRUE(WaitFor([&] { return db.LoadUser(user); }, 30));
    EXPECT_EQ(user.UserName, L"demo");
    EXPECT_EQ(user.UserID, L"20130405");
    Shot(main, "main-signed-in.png");

    // The name (the area is 128 wide now) opens the account menu.
    const int nameLeft = m.x + m.width - 104 - 36 - 128 + 40;
    // The window has taken the change: the signed-in avatar (blue at its
    // left edge, where the signed-out one is pale) shows.
    ASSERT_TRUE(
        WaitFor([&] { return IsBlue(testsupport::ScreenPixel(nameLeft - 33, m.y + 39)); }, 30));
    ClickAt(nameLeft + 44, m.y + 39);
    // The menu's border runs down from the name's bottom-left corner.
    ASSERT_TRUE(WaitFor(
        [&] { return testsupport::ScreenPixel(nameLeft, m.y + 57 + 20) == "#D8DFE8"; }, 30));
    Shot("root", "main-user-menu.png");

    // "退出登录", the menu's fourth item (30 high, under a 4-pixel inset),
    // below the name button (whose bottom is 57 pixels down).
    ClickAt(nameLeft + 40, m.y + 57 + 4 + 3 * 30 + 15);
    EXPECT_TRUE(WaitFor([&] { return !db.LoadUser(user); }, 30));
    Shot(main, "main-signed-out-again.png");
}

}  // namespace
}  // namespace Korvane
