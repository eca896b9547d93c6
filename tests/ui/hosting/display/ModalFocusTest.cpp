// The keyboard after a modal dialog, on a real X server under a window
// manager with real keys: the control that had it before the dialog (an open
// edit box, a painted rich edit, a field of a page) has it again once the
// dialog is gone, however the dialog went (its button, Escape, the window
// manager's close) and whichever it was (a window of ours run modally, the
// desktop's folder chooser). Typed keys after the close land there.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Text.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "support/CloseRequest.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "support/WindowManager.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZREdit.h"
#include "ui/core/ZRContainer.h"
#include "ui/hosting/ZRRichEdit.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {
namespace {

namespace p = platform;
using testsupport::Idle;
using testsupport::kLoadedWaitMs;
using testsupport::PumpUntil;
using testsupport::Xdo;

constexpr const char* kDialogTitle = "ModalFocusDialog";
constexpr const char* kChooserTitle = "ModalFocusChooser";
constexpr const char* kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
    "<input id=\"field\" style=\"width:200px\"></body></html>";

// A window of ours run modally over the test's window: a button that closes
// it, Escape closes it too.
class Dialog : public testsupport::RootWindow<ZRContainer> {
public:
    Dialog() : RootWindow(new ZRContainer, L"TomelModalFocusDialog") {}
    void Notify(ZRNotifyMsg& msg) override {
        if (msg.type == UINOTIFY_CLICK && msg.sender == button) Close();
    }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == p::WM_KEYDOWN && wParam == p::VK_ESCAPE) {
            Close();
            return 0;
        }
        return RootWindow::HandleMessage(message, wParam, lParam);
    }
    ZRButton* button = nullptr;
};

// The test's window: an edit, a rich edit and a page.
class HostWindow : public testsupport::RootWindow<ZRContainer> {
public:
    HostWindow() : RootWindow(new ZRContainer, L"TomelModalFocusWindow") {}
};

// Where the keyboard was before the dialog.
enum class Target { Box, RichEdit, Page };
// Which dialog, closed how.
enum class Closing {
    DialogButton,
    DialogEscape,
    DialogWindowManager,
    ChooserEscape,
    ChooserWindowManager
};

struct Case {
    const char* name;
    Target target;
    Closing closing;
};

class ModalFocusTest : public testsupport::RealDisplayTest,
                       public ::testing::WithParamInterface<Case> {
protected:
    static void TearDownTestSuite() {
        delete wm_;
        wm_ = nullptr;
    }
    static constexpr int kLeft = 120, kTop = 120;

    void SetUp() override {
        testsupport::RealDisplayTest::SetUp();
        if (IsSkipped()) return;
        if (!wm_) wm_ = new testsupport::WindowManager;
        if (!wm_->Running()) GTEST_SKIP() << wm_->Error();
        window_ = std::make_unique<HostWindow>();
        window_->root->SetBkColor(0xFFF0F0F0u);
        edit_ = new ZREdit;
        rich_ = new ZRRichEdit;
        view_ = new ZRWebBrowser;
        Place(edit_, L"10,10,290,40");
        Place(rich_, L"10,60,290,200");
        Place(view_, L"300,10,590,390");
        ASSERT_TRUE(window_->Create(nullptr, L"ModalFocusWindow", p::WS_POPUP | p::WS_VISIBLE, 0,
                                    kLeft, kTop, 600, 400));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return p::GetWindowSurface(window_->Handle()) != nullptr &&
                       view_->GetWebView() != nullptr;
            },
            kLoadedWaitMs));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::string shown =
                    testsupport::WindowManager::ShownWindowTitled("ModalFocusWindow");
                return !shown.empty() && testsupport::WindowManager::HasPlaced(shown);
            },
            kLoadedWaitMs, 50));
        const std::filesystem::path pages =
            std::filesystem::path(std::getenv("TOMEL_DATA_DIR")) / "pages";
        std::filesystem::create_directories(pages);
        std::ofstream(pages / "modal-focus.html", std::ios::binary) << kPage;
        view_->Navigate(p::Utf8ToWide("file://" + (pages / "modal-focus.html").string()));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return view_->HasDocument() &&
                       testsupport::EvalScriptText(*view_, L"document.readyState") == L"complete";
            },
            kLoadedWaitMs, 50));
    }
    void TearDown() override {
        if (window_ && window_->Handle() && p::IsWindow(window_->Handle())) {
            p::DestroyWindow(window_->Handle());
        }
        Idle(50);
        window_.reset();  // its paint manager deletes the controls
        testsupport::RealDisplayTest::TearDown();
    }

    void Place(ZRControl* c, const std::wstring& pos) {
        c->SetAttribute(L"float", L"true");
        c->SetAttribute(L"pos", pos);
        window_->root->Add(c);
    }
    p::Point OnScreen(int x, int y) const {
        p::Point at{x, y};
        p::ClientToScreen(window_->Handle(), &at);
        return at;
    }
    void ClickClient(int x, int y) const {
        const p::Point at = OnScreen(x, y);
        Xdo(testsupport::At(at.x, at.y) + " click 1");
    }

    // Gives the target the keyboard and types "ab" into it.
    void TypeIntoTarget(Target target) {
        switch (target) {
            case Target::Box:
                // The first press focuses the edit, the second opens its box.
                ClickClient(100, 25);
                ASSERT_TRUE(PumpUntil([&] { return edit_->IsFocused(); }, kLoadedWaitMs));
                ClickClient(100, 25);
                ASSERT_TRUE(PumpUntil([&] { return BoxHasKeys(); }, kLoadedWaitMs));
                Xdo("type --delay 60 ab");
                break;
            case Target::RichEdit:
                ClickClient(100, 120);
                ASSERT_TRUE(PumpUntil([&] { return rich_->IsFocused(); }, kLoadedWaitMs));
                Xdo("type --delay 60 ab");
                break;
            case Target::Page: {
                const p::Point origin = OnScreen(300, 10);
                ASSERT_TRUE(
                    testsupport::TypeIntoPageField(*view_, origin.x, origin.y, L"#field", "ab"));
                break;
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return TextOf(target) == L"ab"; }, kLoadedWaitMs))
            << p::WideToUtf8(TextOf(target));
    }
    bool BoxHasKeys() const {
        const HWindow box = edit_->GetEditWnd() ? edit_->GetEditWnd()->GetHWND() : nullptr;
        return box && p::GetFocus() == box;
    }
    std::wstring TextOf(Target target) {
        switch (target) {
            case Target::Box:
                return edit_->GetText();
            case Target::RichEdit:
                return rich_->GetText();
            case Target::Page:
                return testsupport::PageFieldValue(*view_, L"#field");
        }
        return {};
    }

    // The closing input is read by the dialog's own loop once the steps
    // have returned, as a user's is: the steps do not run the loop for it.
    static void CloseBy(const std::string& xdotool) {
        testsupport::RunCommand("xdotool " + xdotool + " 2>/dev/null");
    }
    static void CancelChooser() {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data)) {
                gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
            }
        }
        g_list_free(windows);
    }

    // Runs the dialog of the case over the window and closes it as the case
    // says, from inside the dialog's own loop.
    void RunAndClose(Closing closing) {
        bool closed = false;
        const bool chooser =
            closing == Closing::ChooserEscape || closing == Closing::ChooserWindowManager;
        const std::string title = chooser ? kChooserTitle : kDialogTitle;
        Dialog dialog;
        const auto steps = [&] {
            std::string shown;
            ASSERT_TRUE(PumpUntil(
                [&] {
                    shown = testsupport::WindowManager::ShownWindowTitled(title);
                    return !shown.empty() && testsupport::WindowManager::IsActive(shown);
                },
                kLoadedWaitMs, 50))
                << title << " never had the keyboard";
            Idle(300);
            switch (closing) {
                case Closing::DialogButton: {
                    const ZRRect r = dialog.button->GetPos();
                    p::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                    p::ClientToScreen(dialog.Handle(), &at);
                    CloseBy(testsupport::At(at.x, at.y) + " click 1");
                    break;
                }
                case Closing::DialogEscape:
                case Closing::ChooserEscape:
                    CloseBy("key Escape");
                    break;
                case Closing::DialogWindowManager:
                case Closing::ChooserWindowManager:
                    ASSERT_TRUE(testsupport::RequestClose(shown));
                    break;
            }
            closed = true;
        };
        // A failed step leaves nothing waiting for a close that never comes.
        p::RunOnUiThread([&] {
            steps();
            if (closed) return;
            if (chooser) {
                CancelChooser();
            } else if (p::IsWindow(dialog.Handle())) {
                dialog.Close();
            }
        });
        if (chooser) {
            std::wstring path;
            EXPECT_FALSE(p::ChooseFolder(window_->Handle(), p::Utf8ToWide(title), &path));
        } else {
            dialog.button = new ZRButton;
            dialog.button->SetAttribute(L"float", L"true");
            dialog.button->SetAttribute(L"pos", L"20,20,120,50");
            dialog.button->SetText(L"OK");
            dialog.root->Add(dialog.button);
            ASSERT_TRUE(dialog.Create(window_->Handle(), p::Utf8ToWide(title), p::WS_POPUP, 0,
                                      kLeft + 100, kTop + 100, 240, 120));
            dialog.ShowModal();
        }
        ASSERT_TRUE(closed);
    }

    // One window manager for the whole table.
    static inline testsupport::WindowManager* wm_ = nullptr;
    std::unique_ptr<HostWindow> window_;
    ZREdit* edit_ = nullptr;
    ZRRichEdit* rich_ = nullptr;
    ZRWebBrowser* view_ = nullptr;
};

TEST_P(ModalFocusTest, KeysTypedAfterTheDialogReachWhatHadThemBefore) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(TypeIntoTarget(c.target));
    ASSERT_NO_FATAL_FAILURE(RunAndClose(c.closing));
    // Typed once the manager has given the window the keyboard back: a key
    // sent before reaches no window of the test's.
    ASSERT_TRUE(PumpUntil(
        [] {
            return testsupport::WindowManager::IsActive(
                testsupport::WindowManager::ShownWindowTitled("ModalFocusWindow"));
        },
        kLoadedWaitMs, 50))
        << "the manager did not give the window the keyboard back";
    Xdo("type --delay 60 xyz");
    EXPECT_TRUE(PumpUntil([&] { return TextOf(c.target) == L"abxyz"; }, 5000, 50))
        << "the text reads " << p::WideToUtf8(TextOf(c.target)) << "; the keyboard is "
        << (p::GetFocus() == window_->Handle() ? "on the window itself"
            : p::GetFocus()                    ? "in a child window"
                                               : "nowhere");
}

INSTANTIATE_TEST_SUITE_P(
    DialogsAndClosings, ModalFocusTest,
    ::testing::Values(
        Case{"BoxDialogButton", Target::Box, Closing::DialogButton},
        Case{"BoxDialogEscape", Target::Box, Closing::DialogEscape},
        Case{"BoxDialogWindowManager", Target::Box, Closing::DialogWindowManager},
        Case{"BoxChooserEscape", Target::Box, Closing::ChooserEscape},
        Case{"BoxChooserWindowManager", Target::Box, Closing::ChooserWindowManager},
        Case{"RichEditDialogButton", Target::RichEdit, Closing::DialogButton},
        Case{"RichEditDialogWindowManager", Target::RichEdit, Closing::DialogWindowManager},
        Case{"RichEditChooserEscape", Target::RichEdit, Closing::ChooserEscape},
        Case{"PageDialogEscape", Target::Page, Closing::DialogEscape},
        Case{"PageDialogWindowManager", Target::Page, Closing::DialogWindowManager},
        Case{"PageChooserWindowManager", Target::Page, Closing::ChooserWindowManager}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane
