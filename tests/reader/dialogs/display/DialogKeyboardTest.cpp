// The keyboard after the reader's modal dialogs, on a real X server under a
// window manager with real keys and clicks: the reading page, which has the
// keyboard as the dialog opens (a click on a toolbar button leaves it there),
// has it again once the dialog is gone, whichever way it went (its ×, its
// buttons, the window manager's close), and PageDown after it reaches the
// page. These dialogs do not close by Escape. The same after the reviews and
// sign-in dialogs, which show the stand-in service's account pages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "StandinService.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/web/BridgeTrust.h"
#include "reader/ReaderTestWorld.h"
#include "reader/dialogs/display/ReaderDialogsFixture.h"
#include "reader/window/ReaderWindowIds.h"
#include "service/ServiceDeploy.h"
#include "support/CloseRequest.h"
#include "support/CommandOutput.h"
#include "support/DialogCloserThread.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "support/WindowManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

namespace p = platform;
using testsupport::CommandOutput;
using testsupport::kLoadedWaitMs;
using testsupport::PumpUntil;
using testsupport::WindowManager;
using testsupport::Xdo;

using namespace readerdialogs;

// What opens the dialog: Right on the book's last chapter (the question
// whether to show the contents), a click on 自定义 (the theme dialog) or on
// 加入书架 (the add-to-shelf dialog); the reviews (what the page's call
// opens) or the sign-in.
enum class Opens { LastChapterQuestion, CustomButton, AddToShelfButton, Reviews, SignIn };
enum class Closing { Click, WindowManager };

struct Case {
    const char* name;
    Opens opens;
    Closing closing;
    int closeId;  // the dialog's button, for Closing::Click
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The question's × (100) and 取消 (103); the theme dialog's × (100), 确定
// (101) and 取消 (102); the add-to-shelf dialog's × (100) and 取消 (111);
// the reviews' × (100) and the sign-in's × (101), as their layouts number
// them.
const Case kCases[] = {
    {"QuestionClosedByItsX", Opens::LastChapterQuestion, Closing::Click, 100},
    {"QuestionCancelled", Opens::LastChapterQuestion, Closing::Click, 103},
    {"QuestionWindowManager", Opens::LastChapterQuestion, Closing::WindowManager, 0},
    {"ThemeClosedByItsX", Opens::CustomButton, Closing::Click, 100},
    {"ThemeConfirmed", Opens::CustomButton, Closing::Click, 101},
    {"ThemeCancelled", Opens::CustomButton, Closing::Click, 102},
    {"ThemeWindowManager", Opens::CustomButton, Closing::WindowManager, 0},
    {"AddToShelfClosedByItsX", Opens::AddToShelfButton, Closing::Click, 100},
    {"AddToShelfCancelled", Opens::AddToShelfButton, Closing::Click, 111},
    {"AddToShelfWindowManager", Opens::AddToShelfButton, Closing::WindowManager, 0},
    {"ReviewsClosedByItsX", Opens::Reviews, Closing::Click, 100},
    {"ReviewsWindowManager", Opens::Reviews, Closing::WindowManager, 0},
    {"SignInClosedByItsX", Opens::SignIn, Closing::Click, 101},
    {"SignInWindowManager", Opens::SignIn, Closing::WindowManager, 0},
};

// The window object of one of the process's own windows; null for others.
ZRWindowImplBase* WindowObject(HWindow window) {
    auto* object = reinterpret_cast<ZRWindowWnd*>(p::GetWindowUserData(window));
    return dynamic_cast<ZRWindowImplBase*>(object);
}

// Closes the dialog over the reader's window the case's way, from a thread
// of its own: the dialog runs its loop inside the key or click that opened
// it, where the test's own steps wait. The thread waits until the UI thread
// (a task the dialog's loop runs) finds a dialog of ours active, with the
// button laid out, and the window manager has placed that window and given
// it the keyboard; then it gives the input from outside, as a user does.
class DialogCloser {
public:
    DialogCloser(const Case& how, HWindow reader, const std::string& readerX)
        : how_(how), reader_(reader), readerX_(readerX), thread_([this] { Run(); }) {}

    // The input has been given.
    bool Sent() const { return thread_.Sent(); }
    // The click left the dialog up, and the window manager closed it.
    bool Missed() const { return thread_.Missed(); }

private:
    // What the UI thread found: a dialog of ours active, and the middle of
    // its button in its client area (id 0: none looked for).
    struct Look {
        void Step(HWindow reader, int id) {
            const HWindow dialog = p::GetActiveWindow();
            if (!dialog || dialog == reader) return;
            ZRWindowImplBase* object = WindowObject(dialog);
            if (!object) return;
            ZRRect pos{};
            if (id != 0) {
                ZRControl* button = object->FindControlById(id);
                if (!button || !button->IsVisible()) return;
                pos = button->GetPos();
                if (pos.right <= pos.left || pos.bottom <= pos.top) return;
            }
            std::lock_guard<std::mutex> lock(mutex);
            x = (pos.left + pos.right) / 2;
            y = (pos.top + pos.bottom) / 2;
            found = true;
        }
        std::mutex mutex;
        bool found = false;
        int x = 0, y = 0;
    };

    void Pause() const { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
    // The window the manager has placed and given the keyboard, when it is
    // not the reader's; empty otherwise.
    std::string Shown() const {
        const std::string shown = WindowManager::ActiveWindow();
        if (shown.empty() || shown == readerX_ || !WindowManager::HasPlaced(shown)) return {};
        return testsupport::DialogCloserThread::Viewable(shown) ? shown : std::string();
    }

    void Run() {
        const bool click = how_.closing == Closing::Click;
        const auto look = std::make_shared<Look>();
        std::string shown;
        int x = 0, y = 0;
        while (!thread_.Stopping()) {
            p::RunOnUiThread([look, reader = reader_, id = click ? how_.closeId : 0] {
                look->Step(reader, id);
            });
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(look->mutex);
                found = look->found;
                x = look->x;
                y = look->y;
            }
            if (found && !(shown = Shown()).empty()) break;
            Pause();
        }
        if (thread_.Stopping()) return;
        if (!click) {
            if (testsupport::RequestClose(shown)) thread_.MarkSent();
            return;
        }
        // At the button's point of the dialog's X window, wherever the window
        // manager has placed it.
        testsupport::RunCommand("xdotool mousemove --window " + shown + " " + std::to_string(x) +
                                " " + std::to_string(y) + " click 1 2>/dev/null");
        thread_.MarkSent();
        thread_.WaitGoneOrClose(shown);
    }

    const Case how_;
    const HWindow reader_;
    const std::string readerX_;
    testsupport::DialogCloserThread thread_;
};

class DialogKeyboard : public ReaderDialogs, public ::testing::WithParamInterface<Case> {
protected:
    static void TearDownTestSuite() {
        delete wm_;
        wm_ = nullptr;
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!wm_) wm_ = new WindowManager;
        if (!wm_->Running()) GTEST_SKIP() << wm_->Error();
        // The web dialogs show the stand-in service's account pages, started
        // once for the cases that need it.
        const Opens opens = GetParam().opens;
        if (opens == Opens::Reviews || opens == Opens::SignIn) {
            if (!service_) {
                service_ = new standin::StandinService;
                ASSERT_TRUE(service_->Start());
            }
            for (const auto& [name, value] : service_->ClientEnvironment()) {
                env_.push_back(std::make_unique<tomel_test::ScopedEnv>(name.c_str(), value));
            }
            p::SetBridgeTrustedHosts(GetTrustedPageHosts());
        }
        ReaderDialogs::SetUp();
        if (!Started()) return;
        // The book's last chapter, long enough to scroll.
        std::wstring text;
        for (int i = 0; i < 150; ++i) text += L"<p>终章第" + std::to_wstring(i) + L"段。</p>";
        testing::WriteCachedChapter(kSite, kBook, L"6", text);
        wnd_->SetListMode(false);
        wnd_->GetView()->SetPreferCache(true);
        wnd_->GetView()->OpenChapter(kSite, kBook, L"6");
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Eval(
                           L"String(document.getElementById('text') !== null &&"
                           L" document.documentElement.scrollHeight > window.innerHeight * 2)") ==
                       L"true";
            },
            kLoadedWaitMs, 50));
        // Clicked and typed into once the window manager has placed it and
        // given it the keyboard.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return p::GetActiveWindow() == window_ &&
                       WindowManager::HasPlaced(readerX_ = WindowManager::ActiveWindow());
            },
            kLoadedWaitMs, 50));
    }

    // A click at the middle of a control of the reader's window.
    void ClickControl(ZRControl* control) const {
        const ZRRect pos = control->GetPos();
        p::Point at{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
        p::ClientToScreen(window_, &at);
        Xdo(testsupport::At(at.x, at.y) + " click 1");
    }
    HWindow PageWindow() const { return wnd_->GetView()->GetHostWindow(); }
    int ScrollY() {
        return std::atoi(testing::U(Eval(L"String(Math.round(window.scrollY))")).c_str());
    }
    std::string Keyboard() const {
        const HWindow focus = p::GetFocus();
        ZRControl* control = wnd_->GetFocusControl();
        return std::string(focus == PageWindow() ? "in the page"
                           : focus == window_    ? "on the window"
                           : focus               ? "in another window"
                                                 : "nowhere") +
               ", the focused control " +
               (control ? p::WideToUtf8(control->GetName()) : std::string("none"));
    }

    void TearDown() override {
        ReaderDialogs::TearDown();
        p::SetBridgeTrustedHosts({});
    }

    static inline WindowManager* wm_ = nullptr;
    static inline standin::StandinService* service_ = nullptr;
    std::vector<std::unique_ptr<tomel_test::ScopedEnv>> env_;
    std::string readerX_;
};

TEST_P(DialogKeyboard, KeysAfterTheDialogReachThePage) {
    const Case& c = GetParam();
    ZRControl* button = nullptr;
    switch (c.opens) {
        case Opens::LastChapterQuestion:
        case Opens::Reviews:
        case Opens::SignIn:
            break;
        case Opens::CustomButton:
            button = wnd_->FindControlById(ReaderWindowIds::kCustomStyle);
            break;
        case Opens::AddToShelfButton:
            // 加入书架 shows beside the contents of a book not on the shelf.
            wnd_->GetView()->ShowChapterList();
            ASSERT_TRUE(PumpUntil(
                [&] {
                    return Eval(L"String(document.querySelectorAll('li a').length > 4)") == L"true";
                },
                kLoadedWaitMs, 50));
            button = wnd_->FindControlById(ReaderWindowIds::kAddToShelf);
            break;
    }
    if (button) {
        ASSERT_TRUE(PumpUntil([&] { return button->IsVisible(); }, kLoadedWaitMs))
            << p::WideToUtf8(button->GetName());
    }
    // The chapter takes the keyboard from a click into its text (the
    // contents have it already: a click there would open a chapter).
    const bool list = wnd_->GetView()->IsListMode();
    if (!list) {
        const ZRRect pos = wnd_->GetView()->GetPos();
        p::Point at{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
        p::ClientToScreen(window_, &at);
        Xdo(testsupport::At(at.x, at.y) + " click 1");
        ASSERT_TRUE(PumpUntil([&] { return p::GetFocus() == PageWindow(); }, kLoadedWaitMs))
            << "the keyboard is " << Keyboard();
    }

    std::string before;
    wnd_->GetHooks().DialogShown = [&](ZRWindowImplBase&) { before = Keyboard(); };
    {
        const DialogCloser closer(c, window_, readerX_);
        if (button) {
            ClickControl(button);
        } else if (c.opens == Opens::Reviews) {
            // As the page's call opens it: the dialog's loop runs inside.
            wnd_->ShowReviews();
        } else if (c.opens == Opens::SignIn) {
            wnd_->ShowLogin();
        } else {
            Xdo("key Right");
        }
        ASSERT_TRUE(PumpUntil([&] { return closer.Sent() && p::IsWindowEnabled(window_); }, 30000))
            << (closer.Sent() ? "the dialog stayed" : "no dialog had the keyboard");
        ASSERT_FALSE(closer.Missed()) << "the click left the dialog up";
    }
    wnd_->GetHooks().DialogShown = nullptr;
    if (button) {
        EXPECT_EQ(before.rfind("in the page", 0), 0u)
            << "as the dialog opened, the keyboard was " << before;
    }
    // Keys go once the window manager has given the reader the keyboard
    // again, as a user's do.
    ASSERT_TRUE(PumpUntil([&] { return WindowManager::IsActive(readerX_); }, kLoadedWaitMs, 50))
        << "the window manager left the keyboard with " << WindowManager::ActiveWindow();
    EXPECT_EQ(wnd_->GetView()->IsListMode(), list);

    // The page notes the keys that reach it.
    ASSERT_EQ(Eval(L"window.keys = []; window.addEventListener('keydown',"
                   L" function (e) { keys.push(e.key); }, true); 'ok'"),
              L"ok");
    const int top = ScrollY();
    Xdo("key Next");
    EXPECT_TRUE(PumpUntil([&] { return Eval(L"keys.join(' ')") == L"PageDown"; }, 5000, 50))
        << "the page saw '" << testing::U(Eval(L"keys.join(' ')")) << "'; the keyboard is "
        << Keyboard();
    // The chapter scrolls; on a loaded machine the page's scroll can take a
    // while after the key.
    if (!list) {
        EXPECT_TRUE(PumpUntil([&] { return ScrollY() > top; }, kLoadedWaitMs, 50))
            << "the chapter stayed at " << top
            << "; the page has the focus: " << testing::U(Eval(L"String(document.hasFocus())"));
    }
}

INSTANTIATE_TEST_SUITE_P(ReaderDialogsAndClosings, DialogKeyboard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Korvane
