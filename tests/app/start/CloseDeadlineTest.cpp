// The program's bound on its close: whatever the close still waits for once
// it goes ahead, the process ends at the deadline, with status 0 and a word
// on the standard error stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/OffscreenDataFolder.h"
#include "app/ZRTomelWnd.h"
#include "app/start/MCCloseDeadline.h"
#include "database/MCSettings.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

namespace p = platform;

// A close step that never ends, as a wait on something that never comes.
class HangingClose : public MCMainFeature {
public:
    void Attach(MCFeatureHost& host) override {
        host.OnStep(MCMainStep::Closing, [] {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        });
    }
};

TEST(CloseDeadline, AClosingWindowThatNeverFinishesStillEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::TestTempDir dir;
            if (!testsupport::StartOffscreenWithDatabase(dir)) std::exit(3);
            MCSettings::SetMinimizeToTray(false);
            auto* window = new ZRTomelWnd();
            window->Features().Add<MCCloseDeadline>(300);
            window->Features().Add<HangingClose>();
            if (!window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40, 30,
                                1024, 680)) {
                std::exit(4);
            }
            window->ShowWindow(true, true);
            testsupport::PumpPending();
            p::PostMessage(window->GetHWND(), p::WM_CLOSE, 0, 0);
            testsupport::PumpPending();
            std::exit(5);  // the close returned: not what this test is about
        },
        ::testing::ExitedWithCode(0), "关闭超时");
}

// With tracing on, the deadline still ends the process while a thread is
// stuck inside a write to the error stream (and so holds it): its trace
// and its word go out past the stream.
TEST(CloseDeadline, EndsWhileAThreadIsStuckWritingTheErrorStream) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);
            setenv("TOMEL_TRACE", "1", 1);
            static std::atomic<bool> taken{false};
            std::thread([] {
                flockfile(stderr);
                taken = true;
                for (;;) pause();
            }).detach();
            while (!taken) std::this_thread::yield();
            ArmCloseDeadline(100);
            for (;;) pause();
        },
        ::testing::ExitedWithCode(0), "tomel: the close did not end in time.*关闭超时");
}

}  // namespace
}  // namespace Korvane
