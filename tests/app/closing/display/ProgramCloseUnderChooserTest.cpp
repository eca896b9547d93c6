// The program "tomel" under a window manager with its folder chooser open
// (the main menu's "修改存储位置…"): the chooser is the main window's modal
// dialog, and the window manager's close request to the main window while it
// shows does nothing, neither then nor once the chooser is cancelled. The
// main window closes as ever afterwards, and the program ends. The program
// goes on serving its own messages under the chooser: a second start with a
// keyword is taken and the keyword searched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ClosingProgram.h"
#include "database/MCSettings.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/CloseRequest.h"
#include "support/ClosedPort.h"
#include "support/LayoutMap.h"
#include "support/Programs.h"
#include "support/ScreenBand.h"
#include "support/WindowGeometry.h"
#include "support/WindowManager.h"
#include "support/WindowSearch.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

using closingtest::ProgramEnvironment;
using closingtest::ShownMainWindow;
using tomel_test::CommandOutput;
using tomel_test::ReadFile;
using tomel_test::WaitFor;

#ifdef TOMEL_SANITIZED
constexpr int kSoonSeconds = 30;
#else
constexpr int kSoonSeconds = 5;
#endif

// The visible window titled `title` of the process; empty when none shows.
std::string ShownWindowTitled(pid_t program, const std::string& title) {
    return testsupport::FirstWindow("--all --onlyvisible --pid " + std::to_string(program) +
                                    " --name '^" + title + "$'");
}

// A window's property as xprop prints it.
std::string Property(const std::string& window, const std::string& name) {
    return CommandOutput("xprop -id " + window + " " + name + " 2>/dev/null");
}

std::string Hex(const std::string& decimal) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::strtoul(decimal.c_str(), nullptr, 10));
    return text;
}

using Place = testsupport::ShownGeometry;

// Where `window` shows; all zeros when it is gone.
Place PlaceOf(const std::string& window) {
    return testsupport::ShownGeometryOf(window).value_or(Place{});
}

void ClickAt(int x, int y) {
    CommandOutput("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                  " sleep 0.3 click 1 2>&1");
}

// A close closes at once: no question about running downloads, and no tray
// to hide in, whatever the desktop has.
void CloseClosesAtOnce() {
    MCSettings::SetExitDownloadTip(false);
    MCSettings::SetMinimizeToTray(false);
}

// The program's main window once it shows; empty (with a failure) when the
// program did not start or its window did not show.
std::string MainWindowOf(tomel_test::SpawnedProgram& program, const fs::path& errors) {
    if (!program.Started()) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    std::string main;
    if (!program.WaitWhileRunning([&] { return !(main = ShownMainWindow(program.Id())).empty(); },
                                  120)) {
        ADD_FAILURE() << "its main window did not show: " << program.Report(errors);
    }
    return main;
}

// Opens the folder chooser of the program whose main window is `main`
// through the main menu; the chooser's X window, or empty (with a failure)
// when it does not show.
std::string OpenFolderChooser(tomel_test::SpawnedProgram& program, const std::string& main,
                              const fs::path& errors) {
    // The main menu under its button, then its "修改存储位置…" (the fourth
    // row: 设置 and 检查更新 of 32 pixels each and a rule, under the menu's
    // top inset of 6).
    Place window;
    if (!WaitFor([&] { return (window = PlaceOf(main)).width > 0; }, 30)) {
        ADD_FAILURE() << "the main window has no place";
        return {};
    }
    const auto layout = testsupport::LayoutMap::Build(
        TOMEL_SOURCE_DIR "/resources/layouts/tomel.xml", "Tomel", window.width, window.height);
    const auto button = layout ? layout->Find(L"menubutton") : std::nullopt;
    if (!button) {
        ADD_FAILURE() << "no menu button in the layout";
        return {};
    }
    // Each is clicked once it is drawn: a window mapped but not painted yet
    // has no controls laid out.
    const testsupport::ScreenBand title{window.x, window.y, window.width, 80};
    const testsupport::ScreenBand menu{window.x + button->right - 188, window.y + button->bottom,
                                       188, 120};
    std::string chooser;
    for (int attempt = 0; attempt < 3 && chooser.empty(); ++attempt) {
        program.WaitWhileRunning([&] { return title.Drawn(); }, 30);
        const auto underMenu = menu.Read();
        ClickAt(window.x + (button->left + button->right) / 2,
                window.y + (button->top + button->bottom) / 2);
        program.WaitWhileRunning([&] { return menu.Drawn(underMenu); }, 10);
        ClickAt(window.x + button->right - 188 + 90, window.y + button->bottom + 90);
        program.WaitWhileRunning(
            [&] {
                return !(chooser = ShownWindowTitled(program.Id(), "选择新的存储位置")).empty();
            },
            15);
    }
    if (chooser.empty()) {
        ADD_FAILURE() << "the folder chooser did not show: " << program.Report(errors);
    }
    return chooser;
}

TEST(ProgramCloseUnderChooser, TheMainWindowsCloseWhileTheFolderChooserShowsDoesNothing) {
    testsupport::WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << wm.Error();
    const fs::path data = std::getenv("TOMEL_DATA_DIR");
    const fs::path errors = data.parent_path() / (data.filename().string() + "-tomel.txt");
    CloseClosesAtOnce();
    tomel_test::SpawnedProgram program(
        TOMEL_PROGRAM, {}, errors,
        ProgramEnvironment("http://127.0.0.1:" + std::to_string(tomel_test::ClosedPort())));
    std::string main = MainWindowOf(program, errors);
    ASSERT_FALSE(main.empty());

    const std::string chooser = OpenFolderChooser(program, main, errors);
    ASSERT_FALSE(chooser.empty());

    // The chooser is the main window's modal dialog.
    EXPECT_NE(Property(chooser, "WM_TRANSIENT_FOR").find("# " + Hex(main)), std::string::npos)
        << Property(chooser, "WM_TRANSIENT_FOR") << " for " << Hex(main);
    EXPECT_NE(Property(chooser, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos)
        << Property(chooser, "_NET_WM_STATE");

    // The close request to the main window does nothing while the chooser
    // shows...
    ASSERT_TRUE(testsupport::RequestClose(main));
    EXPECT_EQ(program.Wait(5), -1000) << "the program ended under its chooser";
    ASSERT_FALSE(ShownWindowTitled(program.Id(), "选择新的存储位置").empty());
    // ...nor once the chooser is cancelled (the window manager's close of
    // the chooser cancels it).
    ASSERT_TRUE(testsupport::RequestClose(chooser));
    ASSERT_TRUE(program.WaitWhileRunning(
        [&] { return ShownWindowTitled(program.Id(), "选择新的存储位置").empty(); }, 30))
        << program.Report(errors);
    EXPECT_EQ(program.Wait(5), -1000) << "the close made under the chooser ended the program";

    // The main window closes as ever: the program ends, with status 0.
    main = ShownMainWindow(program.Id());
    ASSERT_FALSE(main.empty()) << program.Report(errors);
    ASSERT_TRUE(testsupport::RequestClose(main));
    const int status = program.Wait(kSoonSeconds);
    if (status == -1000) {
        FAIL() << "still running " << kSoonSeconds
               << " s after its window was closed: " << program.Report(errors);
    }
    EXPECT_EQ(status, 0) << ReadFile(errors);
}

// A start while the running copy shows its folder chooser hands over to it
// as to a copy without one: taken (-1), the window brought up and the
// keyword searched, the chooser left as it was. A close through the window
// link then closes the program, the chooser with it.
TEST(ProgramUnderChooser, ASecondStartWithAKeywordIsTakenAndSearched) {
    testsupport::WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << wm.Error();
    const fs::path data = std::getenv("TOMEL_DATA_DIR");
    const fs::path errors = data.parent_path() / (data.filename().string() + "-first.txt");
    const fs::path secondErrors = data.parent_path() / (data.filename().string() + "-second.txt");
    CloseClosesAtOnce();
    const std::vector<std::string> environment = ProgramEnvironment(
        {{"TOMEL_SERVICE_API_BASE", "http://127.0.0.1:" + std::to_string(tomel_test::ClosedPort())},
         {"TOMEL_TRACE", "1"}});
    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, errors, environment);
    const std::string main = MainWindowOf(program, errors);
    ASSERT_FALSE(main.empty());
    const std::string chooser = OpenFolderChooser(program, main, errors);
    ASSERT_FALSE(chooser.empty());

    // A copy that does not take it says so only after its answer time-out
    // and then waits in a message box: the status comes well before.
    tomel_test::SpawnedProgram second(TOMEL_PROGRAM, {"-search", "天涯明月"}, secondErrors,
                                      environment);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(30), 255) << second.Report(secondErrors);  // -1: taken
    EXPECT_EQ(ReadFile(secondErrors).find("没有回应"), std::string::npos) << ReadFile(secondErrors);
    // The keyword, as UTF-16 units, reached the search of the running copy.
    EXPECT_TRUE(program.WaitWhileRunning(
        [&] {
            return ReadFile(errors).find("search handed over: 5929 6daf 660e 6708") !=
                   std::string::npos;
        },
        30))
        << program.Report(errors);
    EXPECT_FALSE(ShownWindowTitled(program.Id(), "选择新的存储位置").empty());

    // A close through the window link (as a script sends it) is served
    // under the chooser too: the main window closes, the chooser goes with
    // it, and the program ends cleanly.
    platform::RemoteWindow remote;
    ASSERT_TRUE(remote.Connect(kMainWindowClass));
    ASSERT_TRUE(remote.Post(platform::WM_CLOSE, 0, 0));
    EXPECT_EQ(program.Wait(kSoonSeconds * 2), 0) << program.Report(errors);
}

}  // namespace
}  // namespace Korvane
