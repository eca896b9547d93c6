// The program with the sign-in dialog open over its main window while the
// service answers every request with status 500: the window manager's close
// request (a desktop's close button, Alt+F4) closes the dialog, and closes
// the program when it is made to the main window under the dialog.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "ProgramWindows.h"
#include "support/CloseRequest.h"
#include "support/RealDisplay.h"
#include "support/TestServer.h"
#include "support/WindowManager.h"

extern char** environ;

namespace Korvane {
namespace {

using Clock = std::chrono::steady_clock;
using programwindows::FindWindow;
using programwindows::Geometry;
using programwindows::GeometryOf;
using programwindows::WaitFor;
using testsupport::RunCommand;

class ProgramCloseOverDialog : public ::testing::Test {
public:
    void SetUp() override {
        if (!wm_.Running()) GTEST_SKIP() << wm_.Error();
        server_.Http().Get(".*", Fail);
        server_.Http().Post(".*", Fail);
        server_.Start();
        for (const char* name :
             {"TOMEL_SERVICE_API_BASE", "TOMEL_ACCOUNT_BASE", "TOMEL_PRODUCT_SITE"}) {
            ::setenv(name, server_.Base().c_str(), 1);
        }
        std::string program = TOMEL_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    void TearDown() override {
        if (pid_ == 0 || ended_) return;
        programwindows::StopProgram(pid_);
    }

    // The main window, laid out, with the sign-in dialog open over it and
    // showing the program's own page about the service.
    void OpenSignIn() {
        main_ = FindWindow("", 60);
        ASSERT_FALSE(main_.empty());
        const Geometry m = GeometryOf(main_);
        ASSERT_TRUE(
            WaitFor([&] { return testsupport::ScreenPixel(m.x + 30, m.y + 30) == "#2B6CB0"; }, 60));
        const std::size_t asked = server_.RequestCount();
        // "登录" in the caption row (as in the sign-in test).
        RunCommand("xdotool mousemove " + std::to_string(m.x + m.width - 104 - 36 - 96 + 68) + " " +
                   std::to_string(m.y + 39) + " sleep 0.2 click 1 2>&1");
        dialog_ = FindWindow(main_, 20);
        ASSERT_FALSE(dialog_.empty());
        // The page has been asked for and failed; our page has had time to
        // come.
        ASSERT_TRUE(WaitFor([&] { return server_.RequestCount() > asked; }, 30));
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    bool Ended(int seconds) {
        ended_ = WaitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, seconds);
        return ended_;
    }

    static void Fail(const httplib::Request&, httplib::Response& reply) {
        reply.status = 500;
        reply.set_content("<html><body>Internal Server Error</body></html>", "text/html");
    }

    // As on a user's desktop.
    testsupport::WindowManager wm_;
    tomel_test::TestServer server_;
    pid_t pid_ = 0;
    bool ended_ = false;
    std::string main_;
    std::string dialog_;
};

TEST_F(ProgramCloseOverDialog, TheDialogClosesOnTheWindowManagersRequest) {
    ASSERT_NO_FATAL_FAILURE(OpenSignIn());
    ASSERT_TRUE(testsupport::RequestClose(dialog_));
    EXPECT_TRUE(WaitFor([&] { return FindWindow(main_, 0).empty(); }, 5));
    // The main window takes clicks again: the dialog opens once more.
    ASSERT_NO_FATAL_FAILURE(OpenSignIn());
    ASSERT_TRUE(testsupport::RequestClose(dialog_));
    EXPECT_TRUE(WaitFor([&] { return FindWindow(main_, 0).empty(); }, 5));
}

TEST_F(ProgramCloseOverDialog, ClosingTheMainWindowEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(OpenSignIn());
    ASSERT_TRUE(testsupport::RequestClose(main_));
    EXPECT_TRUE(Ended(5));
}

}  // namespace
}  // namespace Korvane
