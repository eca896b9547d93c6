// The main window's search box around windows that take the keyboard from
// it, on a real X server under a window manager, with real keys and the
// server repeating held keys as a user's desktop does:
// - a window of the reader program (its file chooser, as 导入本地书籍 starts
//   it, or its own window, as 继续阅读 does) shows and closes: the box has
//   the keyboard again, with its caret, and typed keys land in it;
// - Return held in the box leaves nothing that takes the place of the keys
//   typed after it;
// - keys typed at the main window while a modal dialog of its own holds it
//   (分类管理, a category's name) reach nothing, then or later: once the
//   dialog is gone, each key typed lands in the box, and only it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "SearchWindow.h"
#include "app/commands/MCMainCommands.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "base/ZRDataShare.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "shared/link/MCLinkNames.h"
#include "support/CloseRequest.h"
#include "support/Programs.h"
#include "support/RealDisplay.h"
#include "support/WindowManager.h"
#include "support/WindowSearch.h"

// Last: Xlib defines plain names (None, Bool) that the others use.
#include "support/KeyRepeat.h"

namespace Korvane {
namespace {

namespace p = platform;
using testsupport::PumpUntil;
using testsupport::WindowManager;
using testsupport::Xdo;

using testsupport::KeyRepeatOn;

WindowManager& Manager() {
    return testing::SearchWindowManager();
}

class SearchBoxOtherWindows : public ::testing::Test, protected testing::SearchWindow {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!Manager().Running()) GTEST_SKIP() << Manager().Error();
        OpenSearchWindow(950, [this](MCFeatureHost& host) {
            host.Add<MCMainCommands>(MCMainCommandActions::Program(nullptr));
            host.Add<MCShelfMainFeature>();
        });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil(
            [&] {
                return p::GetActiveWindow() == handle_ &&
                       WindowManager::HasPlaced(WindowManager::ActiveWindow());
            },
            testsupport::kLoadedWaitMs, 50));
        mainX_ = WindowManager::ActiveWindow();
        ClickControl(handle_, Edit());
        ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }));
    }
    void TearDown() override { CloseSearchWindow(); }

    // Types `keys` (xdotool's type) and waits for the box to read `text`.
    ::testing::AssertionResult TypedReads(const std::string& keys, const std::wstring& text) {
        Xdo("type --delay 60 " + keys);
        if (PumpUntil([&] { return Edit()->GetText() == text; }, 5000, 50)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "after " << keys << " the box reads \"" << p::WideToUtf8(Edit()->GetText())
               << "\"; the keyboard is "
               << (BoxHasFocus()              ? "in the box"
                   : p::GetFocus() == handle_ ? "on the window itself"
                   : p::GetFocus()            ? "in another window"
                                              : "nowhere")
               << ", the manager's active window " << WindowManager::ActiveWindow() << " (main "
               << mainX_ << ")";
    }

    // Waits until the manager has given the main window the keyboard again.
    ::testing::AssertionResult MainActiveAgain() {
        if (PumpUntil([&] { return WindowManager::ActiveWindow() == mainX_; }, 10000, 50)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the main window is not the active one again";
    }

    std::string mainX_;
    KeyRepeatOn repeat_{500, 30};
};

// ---------------------------------------------------------------------------
// A key the box answers itself
// ---------------------------------------------------------------------------

// Return held in the box, the server repeating it: the box answers each
// press itself and hands none to its entry. None of them takes the place of
// a key typed after it: each lands at once, as itself.
TEST_F(SearchBoxOtherWindows, AHeldReturnLeavesTheKeysAfterItAsTheyCome) {
    ASSERT_TRUE(repeat_.IsOn());
    ASSERT_TRUE(TypedReads("ab", L"ab"));
    // About 30 presses: more than the key messages' tags tell apart.
    Xdo("keydown Return sleep 1.4 keyup Return");
    ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }, 5000, 50)) << "the box lost the keyboard";
    EXPECT_TRUE(TypedReads("cd", L"abcd"));
    EXPECT_TRUE(TypedReads("e", L"abcde"));
}

// ---------------------------------------------------------------------------
// Another program's window
// ---------------------------------------------------------------------------

// The reader's file chooser (of "-localread") on the screen, by its X
// window; empty while it does not show.
std::string ReaderChooser(pid_t reader) {
    return testsupport::FirstWindow("--all --onlyvisible --pid " + std::to_string(reader) +
                                    " --name '^打开本地小说'");
}

// The reader's window (of "-readlist", as 继续阅读 starts it for a book);
// empty while it does not show.
std::string ReaderWindow(pid_t reader) {
    return testsupport::FirstWindow("--onlyvisible --pid " + std::to_string(reader));
}

enum class Other { ReaderChooser, ReaderWindow };
enum class Closing { Escape, WindowManager };
struct OtherCase {
    const char* name;
    Other other;
    Closing closing;
    // The reader's word that brings the main window back (it sends it as it
    // closes) comes before the window goes, not after.
    bool restoredFirst = false;
};
void PrintTo(const OtherCase& c, std::ostream* out) {
    *out << c.name;
}

class SearchBoxAfterAnotherProgram : public SearchBoxOtherWindows,
                                     public ::testing::WithParamInterface<OtherCase> {};

TEST_P(SearchBoxAfterAnotherProgram, KeysReachTheBoxOnceItsWindowCloses) {
    const OtherCase& c = GetParam();
    ASSERT_TRUE(TypedReads("ab", L"ab"));
    const std::filesystem::path errors =
        std::filesystem::path(std::getenv("TOMEL_DATA_DIR")) / "other-program.txt";
    const bool chooser = c.other == Other::ReaderChooser;
    ZRDataShare share;
    if (!chooser) {
        // The book handed over as 继续阅读 hands it.
        ASSERT_TRUE(share.Open());
        ASSERT_TRUE(share.Set({L"fxutf", L"2001", L"", L"星河彼岸", L"林深", L"", L""}, 0));
    }
    tomel_test::SpawnedProgram reader(TOMEL_BINARY_DIR "/bin/tomelreader",
                                      {chooser ? "-localread" : "-readlist"}, errors);
    ASSERT_TRUE(reader.Started());
    std::string shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (reader.Wait(0) != -1000) return false;
            shown = chooser ? ReaderChooser(reader.Id()) : ReaderWindow(reader.Id());
            return !shown.empty() && WindowManager::HasPlaced(shown);
        },
        60000, 50))
        << "no window of the reader showed; " << reader.Report(errors);
    // The manager may leave the keyboard with the window typed in last; the
    // user then clicks the reader's window (a task bar asks as this does).
    const auto keyboardThere = [&] {
        return PumpUntil(
            [&] { return WindowManager::IsActive(shown) && p::GetActiveWindow() == nullptr; }, 5000,
            50);
    };
    bool there = keyboardThere();
    for (int tries = 0; !there && tries < 4; ++tries) {
        testsupport::RunCommand("xdotool windowactivate " + shown + " 2>/dev/null");
        there = keyboardThere();
    }
    ASSERT_TRUE(there) << "the reader's window " << shown
                       << " has no keyboard: the manager's is on " << WindowManager::ActiveWindow()
                       << " (main " << mainX_ << "), the program's on "
                       << (p::GetActiveWindow() == handle_ ? "the main window"
                           : p::GetActiveWindow()          ? "another window"
                                                           : "none");

    if (c.restoredFirst) {
        ASSERT_TRUE(p::PostMessage(handle_, kMsgRestoreMainWindow, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return p::GetActiveWindow() == handle_; }, 5000, 50));
    }
    if (c.closing == Closing::Escape) {
        Xdo("key Escape");
    } else {
        ASSERT_TRUE(testsupport::RequestClose(shown));
    }
    // Without a file the reader ends with its chooser; closed, its window
    // ends it.
    ASSERT_TRUE(PumpUntil([&] { return reader.Wait(0) != -1000; }, 20000, 50))
        << reader.Report(errors);
    ASSERT_TRUE(MainActiveAgain());
    EXPECT_TRUE(TypedReads("xyz", L"abxyz"));
    EXPECT_TRUE(BoxHasFocus());
}

std::string OtherCaseName(const ::testing::TestParamInfo<OtherCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SearchBoxAfterAnotherProgram,
    ::testing::Values(
        OtherCase{"ReaderChooserEscape", Other::ReaderChooser, Closing::Escape},
        OtherCase{"ReaderChooserWindowManager", Other::ReaderChooser, Closing::WindowManager},
        OtherCase{"ReaderWindowManager", Other::ReaderWindow, Closing::WindowManager},
        OtherCase{"ReaderChooserRestoredFirst", Other::ReaderChooser, Closing::WindowManager, true},
        OtherCase{"ReaderWindowRestoredFirst", Other::ReaderWindow, Closing::WindowManager, true}),
    OtherCaseName);

// ---------------------------------------------------------------------------
// Keys typed at the main window while its dialog holds it
// ---------------------------------------------------------------------------

struct HeldCase {
    const char* name;
    const wchar_t* button;  // on the shelf page; its dialog holds the main window
};
void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class KeysWhileADialogHolds : public SearchBoxOtherWindows,
                              public ::testing::WithParamInterface<HeldCase> {};

// While the dialog shows, the user clicks the search box and types there:
// Ctrl+A, "ab", Escape, "xyz". The dialog then goes by the window manager's
// close, and q, r, s and t typed one by one each land in the box, alone.
TEST_P(KeysWhileADialogHolds, NeverComeBack) {
    ClickControl(handle_, window_->FindControl<ZRControl>(L"shelftab"));
    ZRControl* button = window_->FindControl<ZRControl>(GetParam().button);
    ASSERT_TRUE(button);
    ASSERT_TRUE(PumpUntil([&] { return button->IsVisible() && button->GetPos().right > 0; }))
        << "the shelf page did not show";
    ClickControl(handle_, Edit());
    ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }));
    ZRRect box = Edit()->GetPos();
    p::Point boxAt{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    p::ClientToScreen(handle_, &boxAt);

    // The user's hand, from a thread: the dialog's loop runs inside the
    // click that opens it.
    std::mutex mutex;
    std::string trouble;
    std::atomic<bool> done{false};
    const std::string mainX = mainX_;
    std::thread hand([&] {
        const auto fail = [&](const std::string& why) {
            std::lock_guard<std::mutex> lock(mutex);
            trouble = why;
        };
        std::string dialog;
        const auto until = [](const std::function<bool()>& what, int ms) {
            for (int waited = 0; waited < ms; waited += 50) {
                if (what()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return what();
        };
        if (!until(
                [&] {
                    dialog = WindowManager::ActiveWindow();
                    return !dialog.empty() && dialog != mainX && WindowManager::HasPlaced(dialog);
                },
                testsupport::kLoadedWaitMs)) {
            fail("no dialog had the keyboard");
        } else {
            testsupport::RunCommand("xdotool " + testsupport::At(boxAt.x, boxAt.y) +
                                    " click 1 2>/dev/null");
            if (!until([&] { return WindowManager::ActiveWindow() == mainX; }, 10000)) {
                fail("the click did not give the main window the keyboard");
            } else {
                testsupport::RunCommand(
                    "xdotool key --delay 100 ctrl+a type --delay 100 ab 2>/dev/null");
                testsupport::RunCommand(
                    "xdotool key --delay 100 Escape type --delay 100 xyz 2>/dev/null");
            }
            if (!testsupport::RequestClose(dialog)) fail("the dialog could not be closed");
        }
        done = true;
    });
    ClickControl(handle_, button);
    const bool over = PumpUntil([&] { return done && p::IsWindowEnabled(handle_); },
                                2 * testsupport::kLoadedWaitMs);
    hand.join();
    ASSERT_TRUE(over) << "the dialog stayed";
    ASSERT_TRUE(trouble.empty()) << trouble;
    ASSERT_TRUE(MainActiveAgain());
    ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }, 5000, 50)) << "the box lost the keyboard";
    EXPECT_EQ(Edit()->GetText(), L"") << "keys typed while the dialog held the window arrived";

    std::wstring expected;
    for (const char* key : {"q", "r", "s", "t"}) {
        expected += p::Utf8ToWide(key);
        EXPECT_TRUE(TypedReads(key, expected));
        // No key held back arrives after it.
        testsupport::Idle(300);
        EXPECT_EQ(Edit()->GetText(), expected);
    }
}

std::string HeldCaseName(const ::testing::TestParamInfo<HeldCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeysWhileADialogHolds,
                         ::testing::Values(HeldCase{"CategoryManager", L"managecategories"},
                                           HeldCase{"CategoryName", L"addcategory"}),
                         HeldCaseName);

}  // namespace
}  // namespace Korvane
