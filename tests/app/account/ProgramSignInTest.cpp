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
#include <string>
#include <thread>
#include <vector>

#include "DemoAccount.h"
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
using testsupport::RunCommand;

std::string Shots() {
    const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
    return out ? out : "/tmp";
}

// The first visible window named "Vellora" that is not `other`; empty when
// none comes within the time.
std::string FindWindow(const std::string& other, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const std::string list =
            RunCommand("xdotool search --onlyvisible --name '^Vellora$' 2>/dev/null");
        std::size_t at = 0;
        while (at < list.size()) {
            const std::size_t eol = list.find('\n', at);
            const std::string id = list.substr(at, eol - at);
            if (!id.empty() && id != other) return id;
            if (eol == std::string::npos) break;
            at = eol + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry GeometryOf(const std::string& window) {
    Geometry g;
    const std::string text = RunCommand("xdotool getwindowgeometry --shell " + window);
    auto value = [&](const char* key) {
        const std::size_t at = text.find(std::string(key) + "=");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::strlen(key) + 1);
    };
    g.x = value("X");
    g.y = value("Y");
    g.width = value("WIDTH");
    g.height = value("HEIGHT");
    return g;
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
        ~Stop() {
            kill(pid, SIGTERM);
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{pid};

    const std::string main = FindWindow("", 30);
    ASSERT_FALSE(main.empty());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // laid out and painted
    const Geometry m = GeometryOf(main);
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
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the page has loaded
    // The name field (focused by the page), then the password field.
    ClickAt(d.x + 180, d.y + 65 + 34 + 14 + 15);
    RunCommand("xdotool type --delay 50 demo 2>&1");
    ClickAt(d.x + 180, d.y + 65 + 34 + 14 + 30 + 6 + 15);
    RunCommand("xdotool type --delay 50 tomel2013 2>&1");
    Shot(dialog, "main-login-typed.png");
    RunCommand("xdotool key Return 2>&1");

    // The page signs in and closes the dialog.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && !FindWindow(main, 0).empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(FindWindow(main, 0).empty());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot(main, "main-signed-in.png");

    // The name (the area is 128 wide now) opens the account menu.
    const int nameLeft = m.x + m.width - 104 - 36 - 128 + 40;
    ClickAt(nameLeft + 44, m.y + 39);
    Shot("root", "main-user-menu.png");

    // The account is stored for the next start.
    MCBookDataBase db;
    db.Open(platform::Utf8ToWide(std::string(std::getenv("TOMEL_DATA_DIR")) + "/idata.dll"));
    MCUserRecord user;
    ASSERT_TRUE(db.LoadUser(user));
    EXPECT_EQ(user.UserName, L"demo");
    EXPECT_EQ(user.UserID, L"20130405");

    // "退出登录", the menu's fourth item (30 high, under a 4-pixel inset),
    // below the name button (whose bottom is 57 pixels down).
    ClickAt(nameLeft + 40, m.y + 57 + 4 + 3 * 30 + 15);
    const auto out = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < out && db.LoadUser(user)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(db.LoadUser(user));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot(main, "main-signed-out-again.png");
}

}  // namespace
}  // namespace Korvane
