// The main window's search box and the dialogs of its "≡" menu, on a real X
// server under a window manager with real keys and clicks: the box that had
// the keyboard before the menu opened 设置, a message box or the folder
// chooser has it again, with its caret, once the dialog is gone, whichever
// way it went (its ×, its buttons, Escape, the window manager's close).
// Typed keys land in it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "SearchWindow.h"
#include "app/commands/MCMainCommands.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/CloseRequest.h"
#include "support/CommandOutput.h"
#include "support/RealDisplay.h"
#include "support/WindowManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::World;
using testsupport::CommandOutput;
using testsupport::PumpUntil;
using testsupport::Xdo;

// The menu's items by name; the settings dialog's caption × (100), 确定
// (111) and 取消 (112) by id, as its layout numbers them.
enum class Closing { Click, Escape, WindowManager };

struct Case {
    const char* name;
    const wchar_t* menuItem;
    Closing closing;
    int closeId;  // for Closing::Click
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The window object of one of the process's own windows; null for others.
ZRWindowImplBase* WindowObject(HWindow window) {
    auto* object = reinterpret_cast<ZRWindowWnd*>(p::GetWindowUserData(window));
    return dynamic_cast<ZRWindowImplBase*>(object);
}

std::string ActiveXWindow() {
    std::string active = CommandOutput("xdotool getactivewindow 2>/dev/null");
    return active.substr(0, active.find('\n'));
}

// Closes the dialog the menu opens, the case's way, from a thread of its
// own. The dialog runs its loop inside the click that opened it, so the
// test's own steps wait there; the thread asks the UI thread (a task the
// dialog's loop runs) whether the dialog shows, has the keyboard and has its
// button laid out, then gives the input as a user does, from outside, for
// the dialog's loop to take.
class DialogCloser {
public:
    DialogCloser(const Case& how, HWindow main, HWindow menu, const std::string& mainX)
        : look_(std::make_shared<Look>(how, main, menu, mainX)), thread_([this] { Run(); }) {}
    ~DialogCloser() {
        stop_ = true;
        thread_.join();
    }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

    // The input has been given.
    bool Sent() const { return sent_; }
    // The click left the dialog up, and the window manager closed it.
    bool Missed() const { return missed_; }

private:
    // What the UI thread found: the input to give, once there is one.
    struct Look {
        Look(const Case& how, HWindow main, HWindow menu, const std::string& mainX)
            : how(how), main(main), menu(menu), mainX(mainX) {}

        void Step() {
            std::lock_guard<std::mutex> lock(mutex);
            if (ready) return;
            // The dialog (ours or the toolkit's chooser) holds the main
            // window, the menu is gone, and the window manager has placed
            // the dialog and given it the keyboard.
            if (p::IsWindowEnabled(main) || (p::IsWindow(menu) && p::IsWindowVisible(menu))) {
                return;
            }
            const std::string shown = ActiveXWindow();
            if (shown.empty() || shown == mainX) return;
            if (!testsupport::WindowManager::HasPlaced(shown)) return;
            switch (how.closing) {
                case Closing::Click: {
                    // The program's own idea of the active window lags the
                    // manager's.
                    const HWindow dialog = p::GetActiveWindow();
                    if (dialog == main || dialog == menu) return;
                    ZRWindowImplBase* object = WindowObject(dialog);
                    ZRControl* button = object ? object->FindControlById(how.closeId) : nullptr;
                    if (!button || button->GetPos().right <= button->GetPos().left) return;
                    // At the button's point of the dialog's X window, wherever
                    // the window manager has placed it by then.
                    const ZRRect pos = button->GetPos();
                    command = "xdotool mousemove --window " + shown + " " +
                              std::to_string((pos.left + pos.right) / 2) + " " +
                              std::to_string((pos.top + pos.bottom) / 2) + " click 1 2>/dev/null";
                    break;
                }
                case Closing::Escape:
                    command = "xdotool key Escape";
                    break;
                case Closing::WindowManager:
                    break;
            }
            window = shown;
            ready = true;
        }

        const Case how;
        const HWindow main, menu;
        const std::string mainX;
        std::mutex mutex;
        bool ready = false;
        std::string command, window;
    };

    void Run() {
        while (!stop_) {
            std::string command, window;
            bool ready = false;
            {
                std::lock_guard<std::mutex> lock(look_->mutex);
                ready = look_->ready;
                command = look_->command;
                window = look_->window;
            }
            if (ready) {
                if (command.empty()) {
                    sent_ = testsupport::RequestClose(window);
                    return;
                }
                testsupport::RunCommand(command);
                sent_ = true;
                // A click that left the dialog up would keep the test in the
                // dialog's loop: the window manager closes it, and the test
                // fails.
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
                while (!stop_ && Viewable(window) && std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                if (!stop_ && Viewable(window)) {
                    missed_ = true;
                    testsupport::RequestClose(window);
                }
                return;
            }
            p::RunOnUiThread([look = look_] { look->Step(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::atomic<bool> stop_{false};
    static bool Viewable(const std::string& window) {
        return CommandOutput("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") !=
               std::string::npos;
    }

    std::atomic<bool> sent_{false};
    std::atomic<bool> missed_{false};
    const std::shared_ptr<Look> look_;
    std::thread thread_;
};

// One window manager for the program, started with its first test.
testsupport::WindowManager& Manager() {
    static testsupport::WindowManager manager;
    return manager;
}

class SearchBoxModalTest : public ::testing::TestWithParam<Case>, protected testing::SearchWindow {
protected:
    static void SetUpTestSuite() { World(); }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!Manager().Running()) GTEST_SKIP() << Manager().Error();
        OpenSearchWindow(950, [](MCFeatureHost& host) {
            host.Add<MCMainCommands>(MCMainCommandActions::Program(nullptr));
        });
        if (HasFatalFailure()) return;
        // Clicked where the window manager has placed it, once it has the
        // keyboard.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return p::GetActiveWindow() == handle_ &&
                       testsupport::WindowManager::HasPlaced(ActiveXWindow());
            },
            testsupport::kLoadedWaitMs, 50));
    }
    void TearDown() override { CloseSearchWindow(); }
};

TEST_P(SearchBoxModalTest, KeysTypedAfterTheDialogReachTheSearchBox) {
    const Case& c = GetParam();
    ClickControl(handle_, Edit());
    ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }));
    Xdo("type --delay 60 ab");
    ASSERT_TRUE(PumpUntil([&] { return Edit()->GetText() == L"ab"; }));
    std::string mainX;
    ASSERT_TRUE(PumpUntil([&] { return !(mainX = ActiveXWindow()).empty(); }, 4000, 50));

    // The menu, as the user opens it: its button, then the item, once the
    // menu is laid out where it shows.
    ClickControl(handle_, window_->FindControl<ZRControl>(L"menubutton"));
    HWindow menu = nullptr;
    ZRControl* item = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        menu = p::GetActiveWindow();
        if (!menu || menu == handle_ || !p::IsWindowVisible(menu)) return false;
        ZRWindowImplBase* object = WindowObject(menu);
        item = object ? object->FindControlByName(c.menuItem) : nullptr;
        return item && item->GetPos().right > item->GetPos().left;
    }));
    const DialogCloser closer(c, handle_, menu, mainX);
    ClickControl(menu, item);
    ASSERT_TRUE(PumpUntil([&] { return closer.Sent() && p::IsWindowEnabled(handle_); }, 15000))
        << (closer.Sent() ? "the dialog stayed" : "no dialog had the keyboard");
    ASSERT_FALSE(closer.Missed()) << "the click left the dialog up";

    Xdo("type --delay 60 xyz");
    EXPECT_TRUE(PumpUntil([&] { return Edit()->GetText() == L"abxyz"; }, 5000, 50))
        << "the box reads " << p::WideToUtf8(Edit()->GetText()) << "; the keyboard is "
        << (p::GetFocus() == handle_ ? "on the window itself"
            : p::GetFocus()          ? "in a child window"
                                     : "nowhere");
    EXPECT_TRUE(BoxHasFocus());
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    MenuDialogs, SearchBoxModalTest,
    ::testing::Values(Case{"SettingsWindowManager", L"settings", Closing::WindowManager, 0},
                      Case{"SettingsClosedByItsX", L"settings", Closing::Click, 100},
                      Case{"SettingsCancelled", L"settings", Closing::Click, 112},
                      Case{"SettingsConfirmed", L"settings", Closing::Click, 111},
                      Case{"MessageBoxWindowManager", L"cleancache", Closing::WindowManager, 0},
                      Case{"FolderChooserEscape", L"movedata", Closing::Escape, 0},
                      Case{"FolderChooserWindowManager", L"movedata", Closing::WindowManager, 0}),
    CaseName);

}  // namespace
}  // namespace Korvane
