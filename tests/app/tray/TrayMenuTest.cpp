// The real program's tray icon through a notification-area host on a bus of
// the test's own: the icon registers, its menu holds 显示/设置/退出, closing
// the window hides it into the tray, "显示" brings it back and "退出" ends the
// program with status 0, its helper processes and its icon with it, without
// one complaint of the toolkit. The same in an X tray, with real clicks.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/CommandOutput.h"
#include "support/EngineProcesses.h"
#include "support/Programs.h"
#include "support/RealDisplay.h"
#include "support/TrayHost.h"
#include "support/WindowGeometry.h"
#include "support/WindowSearch.h"

// Last: its macros would rename words of the headers above.
#include <X11/Xlib.h>

namespace Korvane {
namespace {

namespace fs = std::filesystem;

using testsupport::CommandOutput;
using testsupport::RunCommand;
using tomel_test::ReadFile;
using tomel_test::WaitFor;

// Whether an X tray (the owner of the screen's tray selection) runs.
bool XTrayRuns() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != 0;
    XCloseDisplay(display);
    return owned;
}

using ShownWindow = testsupport::ShownGeometry;

// The windows titled with the product name that the program shows mapped
// on the screen: its main window, and its icon in an X tray.
std::vector<ShownWindow> ShownWindows(pid_t program) {
    std::vector<ShownWindow> shown;
    for (const std::string& id : testsupport::SearchWindows(
             "--all --onlyvisible --pid " + std::to_string(program) + " --name '^Vellora$'")) {
        if (const auto window = testsupport::ShownGeometryOf(id)) shown.push_back(*window);
    }
    return shown;
}

bool IconSized(const ShownWindow& w) {
    return w.width > 0 && w.width <= 64 && w.height > 0 && w.height <= 64;
}

// Whether the program shows its main window.
bool MainWindowVisible(pid_t program) {
    for (const ShownWindow& w : ShownWindows(program)) {
        if (!IconSized(w)) return true;
    }
    return false;
}

// The centre of the program's icon in an X tray, or none.
std::optional<std::pair<int, int>> TrayIconCentre(pid_t program) {
    for (const ShownWindow& w : ShownWindows(program)) {
        if (IconSized(w)) return std::make_pair(w.x + w.width / 2, w.y + w.height / 2);
    }
    return std::nullopt;
}

// Whether the program shows a pop-up menu (a mapped override-redirect
// window of its own that takes the pointer).
bool MenuShown(pid_t program) {
    for (const std::string& id :
         testsupport::SearchWindows("--all --onlyvisible --pid " + std::to_string(program))) {
        const std::string info = CommandOutput("xwininfo -id " + id + " 2>/dev/null");
        if (info.find("Override Redirect State: yes") != std::string::npos) return true;
    }
    return false;
}

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string made = (fs::temp_directory_path() / "tomel-tray-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        folder_ = made;
        // No service here: the static-address request fails at once.
        setenv("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path folder_;
};

TEST_F(TrayMenuTest, TheIconsMenuShowsHidesAndEndsTheProgram) {
    tomel_test::TrayHost host;
    ASSERT_TRUE(host.Ready()) << host.Error();
    const fs::path errors = folder_ / "tomel.txt";
    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, errors, host.Environment());
    ASSERT_TRUE(program.Started());

    // The icon registers with the host, with the three entries.
    ASSERT_TRUE(host.WaitForItem(60)) << ReadFile(errors);
    ASSERT_EQ(host.Items().size(), 1u);
    EXPECT_NE(host.Items()[0].find("/org/ayatana/NotificationItem/"), std::string::npos)
        << host.Items()[0];
    const std::vector<std::wstring> expected{L"显示Vellora", L"设置", L"退出"};
    std::vector<std::wstring> labels;
    EXPECT_TRUE(WaitFor([&] { return (labels = host.MenuLabels()) == expected; }, 30))
        << labels.size() << " entries; " << host.Error();
    ASSERT_TRUE(WaitFor([&] { return MainWindowVisible(program.Id()); }, 60)) << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors).find("系统托盘"), std::string::npos) << ReadFile(errors);

    // Closing the window hides it into the tray; the program goes on.
    platform::RemoteWindow window;
    ASSERT_TRUE(window.Connect(kMainWindowClass));
    ASSERT_TRUE(window.Post(platform::WM_CLOSE, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return !MainWindowVisible(program.Id()); }, 30));
    EXPECT_EQ(program.Wait(1), -1000) << "the program ended on close";
    EXPECT_EQ(host.Items().size(), 1u);

    // "显示" brings it back.
    ASSERT_TRUE(host.Click(L"显示Vellora")) << host.Error();
    EXPECT_TRUE(WaitFor([&] { return MainWindowVisible(program.Id()); }, 30));

    // "退出" ends it: status 0, its icon gone from the host, no process left.
    std::set<pid_t> helpers;
    for (const auto& [helper, name] : testsupport::DescendantsOf(program.Id())) {
        helpers.insert(helper);
    }
    ASSERT_TRUE(host.Click(L"退出")) << host.Error();
    EXPECT_EQ(program.Wait(60), 0) << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors).find("CRITICAL"), std::string::npos) << ReadFile(errors);
    EXPECT_TRUE(host.WaitForNoItem(30));
    for (const pid_t helper : helpers) {
        EXPECT_TRUE(WaitFor(
            [&] {
                const char state =
                    testsupport::StateLetter(ReadFile("/proc/" + std::to_string(helper) + "/stat"));
                return state == 0 || state == 'Z';
            },
            30))
            << "helper process " << helper << " still runs";
    }
}

// An X tray (no StatusNotifier host): the icon comes without one complaint
// of the toolkit, a left click on it brings the hidden window back and its
// right-click menu ends the program.
TEST_F(TrayMenuTest, AnXTraysIconComesWithoutComplaintAndAnswersBothButtons) {
    tomel_test::SpawnedProgram tray("/usr/bin/trayer", {"--edge", "top", "--align", "right"},
                                    folder_ / "trayer.txt");
    ASSERT_TRUE(tray.Started());
    ASSERT_TRUE(tray.WaitWhileRunning(XTrayRuns, 30)) << ReadFile(folder_ / "trayer.txt");

    // No session bus: the indicator has only the X tray to go to.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) environment.push_back(*e);
    }
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder_ / "no-bus").string());
    const fs::path errors = folder_ / "tomel.txt";
    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, errors, environment);
    ASSERT_TRUE(program.Started());
    std::optional<std::pair<int, int>> icon;
    ASSERT_TRUE(program.WaitWhileRunning(
        [&] { return MainWindowVisible(program.Id()) && (icon = TrayIconCentre(program.Id())); },
        60))
        << program.State() << ReadFile(errors);
    const std::string at = std::to_string(icon->first) + " " + std::to_string(icon->second);

    // Closed into the tray, a left click on the icon shows it again.
    platform::RemoteWindow window;
    ASSERT_TRUE(window.Connect(kMainWindowClass));
    ASSERT_TRUE(window.Post(platform::WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !MainWindowVisible(program.Id()); }, 30));
    RunCommand("xdotool mousemove " + at + " click 1");
    EXPECT_TRUE(WaitFor([&] { return MainWindowVisible(program.Id()); }, 30));

    // A right click opens the menu; its last entry, 退出, ends the program.
    RunCommand("xdotool mousemove " + at + " click 3");
    ASSERT_TRUE(WaitFor([&] { return MenuShown(program.Id()); }, 30));
    RunCommand("xdotool key Up Return");
    EXPECT_EQ(program.Wait(60), 0) << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors).find("CRITICAL"), std::string::npos) << ReadFile(errors);
}

}  // namespace
}  // namespace Korvane
