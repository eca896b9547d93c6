// The main window's search box and the main program's modal dialogs, on a
// real X server under a window manager with real keys and clicks: the box
// that had the keyboard before the "≡" menu opened 设置, a message box or the
// folder chooser, or before a click on the shelf's + or 管理分类 asked for a
// category's name or opened 分类管理, or a click on 登录 or the avatar
// opened 登录 (a page of the stand-in service), has it again, with its
// caret, once the dialog is gone, whichever way it went (its ×, its
// buttons, Escape, the window manager's close). Typed keys land in it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "SearchWindow.h"
#include "StandinService.h"
#include "app/account/MCAccountFeature.h"
#include "app/commands/MCMainCommands.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "support/CloseRequest.h"
#include "support/CommandOutput.h"
#include "support/DialogCloserThread.h"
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

// The menu's items by name; the buttons by id, as the dialogs' layouts
// number them: 设置's caption × (100), 确定 (111) and 取消 (112); the
// category name's × (100), 确定 (102, with no name: nothing is added) and
// 取消 (103); 分类管理's × (100) and 确定 (107).
// The folder chooser's 取消 is the toolkit's cancel button.
enum class Closing { Click, Escape, WindowManager, ChooserCancel };

// What opens the dialog: an item of the "≡" menu, 设置's own 选择目录 (the
// case closes the folder chooser it opens, then 设置 by its ×), the export
// window (as the shelf's 导出小说 opens it for the chosen book), or a click
// on the main window's button: the shelf's + (a category's name) or 管理分类
// on the shelf page, 登录 or the avatar of a user who is not signed in.
enum class Opens { MenuItem, SettingsChooser, ExportChooser, AddCategory, CategoryManager, SignIn };

struct Case {
    const char* name;
    Opens opens;
    const wchar_t* control;  // the menu's item, or the button clicked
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

// A click on the folder chooser's cancel button, at its place on the
// screen; empty while the chooser is not laid out.
std::string ChooserCancelClick() {
    std::string command;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(w->data) || !gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
            continue;
        }
        GtkWidget* button =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
        GdkWindow* window = button ? gtk_widget_get_window(button) : nullptr;
        if (!window || !gtk_widget_get_mapped(button)) continue;
        GtkAllocation box;
        gtk_widget_get_allocation(button, &box);
        if (box.width <= 1 || box.height <= 1) continue;
        int x = 0, y = 0;
        gdk_window_get_origin(window, &x, &y);
        command =
            testsupport::At(x + box.x + box.width / 2, y + box.y + box.height / 2) + " click 1";
    }
    g_list_free(windows);
    return command.empty() ? command : "xdotool " + command + " 2>/dev/null";
}

// Closes the dialog the case opens, the case's way, from a thread of its
// own. The dialog runs its loop inside the click that opened it, so the
// test's own steps wait there; the thread asks the UI thread (a task the
// dialog's loop runs) whether the dialog shows, has the keyboard and has its
// button laid out, then gives the input as a user does, from outside, for
// the dialog's loop to take. For the folder chooser of 设置 or of the export
// window it gives three: the window's button that opens it, the chooser's
// close, then the window's × once the window has the keyboard again (or has
// not had it for a while).
class DialogCloser {
public:
    DialogCloser(const Case& how, HWindow main, HWindow menu, const std::string& mainX)
        : look_(std::make_shared<Look>(how, main, menu, mainX)), thread_([this] { Run(); }) {}

    // The last input has been given.
    bool Sent() const { return thread_.Sent(); }
    // The input left the dialog up, and the window manager closed it.
    bool Missed() const { return thread_.Missed(); }
    // After its chooser, the chooser's window had the keyboard again, on the
    // button that opened the chooser.
    bool OwnerKept() const {
        std::lock_guard<std::mutex> lock(look_->mutex);
        return look_->ownerKept;
    }

private:
    // The window under a folder chooser: its button that opens the chooser,
    // the tab of that button's page (0: none) and its ×, as its layout
    // numbers them; whether it holds the main window as 设置 does.
    struct ChooserOwner {
        int browse, tab, close;
        bool modal;
    };
    static ChooserOwner OwnerOf(Opens opens) {
        return opens == Opens::SettingsChooser ? ChooserOwner{133, 103, 100, true}
                                               : ChooserOwner{104, 0, 100, false};
    }
    // 设置 before its chooser, the chooser, 设置 after it.
    enum class Stage { Dialog, Chooser, Owner };

    // What the UI thread found: the input to give, once there is one.
    struct Look {
        Look(const Case& how, HWindow main, HWindow menu, const std::string& mainX)
            : how(how), main(main), menu(menu), mainX(mainX) {}

        void Step() {
            std::lock_guard<std::mutex> lock(mutex);
            if (pending) return;
            // The dialog (ours or the toolkit's chooser) holds the main
            // window, the menu is gone, and the window manager has placed
            // the dialog and given it the keyboard.
            const bool overChooser =
                how.opens == Opens::SettingsChooser || how.opens == Opens::ExportChooser;
            const bool held = !overChooser || stage == Stage::Chooser || OwnerOf(how.opens).modal;
            if ((held && p::IsWindowEnabled(main)) ||
                (p::IsWindow(menu) && p::IsWindowVisible(menu))) {
                return;
            }
            const std::string shown = testsupport::WindowManager::ActiveWindow();
            if (shown.empty() || shown == mainX) return;
            if (!testsupport::WindowManager::HasPlaced(shown)) return;
            if (overChooser && !StepOverOwner(shown)) return;
            // 登录's page has the keyboard, in the dialog's view.
            if (how.opens == Opens::SignIn && !p::IsChild(OwnDialog(), p::GetFocus())) return;
            switch (how.closing) {
                case Closing::Click:
                    command = ClickOn(shown, OwnDialog(), how.closeId);
                    if (command.empty()) return;
                    break;
                case Closing::Escape:
                    command = "xdotool key Escape";
                    break;
                case Closing::ChooserCancel:
                    command = ChooserCancelClick();
                    if (command.empty()) return;
                    break;
                case Closing::WindowManager:
                    command.clear();
                    break;
            }
            window = shown;
            last = !overChooser;
            advance = true;
            pending = true;
        }

        // The steps around the chooser of 设置 or the export window; true
        // when the chooser shows and is the one to close now.
        bool StepOverOwner(const std::string& shown) {
            const ChooserOwner ids = OwnerOf(how.opens);
            if (stage == Stage::Dialog) {
                // 设置's 选择目录 is on the 下载设置 page, shown by its tab.
                const HWindow dialog = OwnDialog();
                const auto now = std::chrono::steady_clock::now();
                command = ClickOn(shown, dialog, ids.browse);
                advance = !command.empty();
                if (!advance && ids.tab && now >= tabAgain) {
                    command = ClickOn(shown, dialog, ids.tab);
                    tabAgain = now + std::chrono::seconds(2);
                }
                if (command.empty()) return false;
                owner = dialog;
                ownerX = shown;
                window.clear();
                pending = true;
                return false;
            }
            if (stage == Stage::Chooser) return shown != ownerX;
            ZRWindowImplBase* object = WindowObject(owner);
            ownerKept = shown == ownerX && p::GetActiveWindow() == owner && object &&
                        object->GetFocusControl() == object->FindControlById(ids.browse);
            if (!ownerKept && std::chrono::steady_clock::now() < ownerDeadline) return false;
            command = ClickOn(ownerX, owner, ids.close);
            if (command.empty()) return false;
            window = ownerX;
            last = true;
            advance = true;
            pending = true;
            return false;
        }

        // The program's own idea of the active window lags the manager's.
        HWindow OwnDialog() const {
            const HWindow dialog = p::GetActiveWindow();
            return dialog == main || dialog == menu ? nullptr : dialog;
        }

        // A click on the button of the dialog at its point of the dialog's
        // X window, wherever the window manager has placed it by then;
        // empty while the button is not laid out.
        static std::string ClickOn(const std::string& x, HWindow dialog, int id) {
            ZRWindowImplBase* object = dialog ? WindowObject(dialog) : nullptr;
            ZRControl* button = object ? object->FindControlById(id) : nullptr;
            if (!button || button->GetPos().right <= button->GetPos().left) return {};
            const ZRRect pos = button->GetPos();
            return "xdotool mousemove --window " + x + " " +
                   std::to_string((pos.left + pos.right) / 2) + " " +
                   std::to_string((pos.top + pos.bottom) / 2) + " click 1 2>/dev/null";
        }

        // The input has been given and its window is gone.
        void Advance() {
            pending = false;
            if (!advance) return;
            stage = stage == Stage::Dialog ? Stage::Chooser : Stage::Owner;
            ownerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        }

        const Case how;
        const HWindow main, menu;
        const std::string mainX;
        std::mutex mutex;
        // An input to give: a command (none: the window manager's close of
        // the window), the window it closes (none: it closes nothing).
        bool pending = false, last = false;
        std::string command, window;
        Stage stage = Stage::Dialog;
        bool advance = true;
        std::chrono::steady_clock::time_point tabAgain;
        HWindow owner = nullptr;
        std::string ownerX;
        std::chrono::steady_clock::time_point ownerDeadline;
        bool ownerKept = false;
    };

    void Run() {
        while (!thread_.Stopping()) {
            std::string command, window;
            bool pending = false, last = false;
            {
                std::lock_guard<std::mutex> lock(look_->mutex);
                pending = look_->pending;
                last = look_->last;
                command = look_->command;
                window = look_->window;
            }
            if (pending) {
                if (command.empty()) {
                    if (!testsupport::RequestClose(window)) return;
                } else {
                    testsupport::RunCommand(command);
                }
                if (last) thread_.MarkSent();
                if (!window.empty() && !thread_.WaitGoneOrClose(window)) return;
                if (last) return;
                std::lock_guard<std::mutex> lock(look_->mutex);
                look_->Advance();
                continue;
            }
            p::RunOnUiThread([look = look_] { look->Step(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const std::shared_ptr<Look> look_;
    testsupport::DialogCloserThread thread_;
};

testsupport::WindowManager& Manager() {
    return testing::SearchWindowManager();
}

class SearchBoxModalTest : public ::testing::TestWithParam<Case>, protected testing::SearchWindow {
protected:
    static void SetUpTestSuite() {
        World();
        // The account's pages.
        service_ = new standin::StandinService();
        ASSERT_TRUE(service_->Start());
        for (const auto& [name, value] : service_->ClientEnvironment()) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!Manager().Running()) GTEST_SKIP() << Manager().Error();
        OpenSearchWindow(950, [this](MCFeatureHost& host) {
            host.Add<MCMainCommands>(MCMainCommandActions::Program(nullptr));
            shelf_ = &host.Add<MCShelfMainFeature>();
            account_ = &host.Add<MCAccountFeature>(*sync_, *shelf_);
        });
        if (HasFatalFailure()) return;
        // Clicked where the window manager has placed it, once it has the
        // keyboard.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return p::GetActiveWindow() == handle_ &&
                       testsupport::WindowManager::HasPlaced(
                           testsupport::WindowManager::ActiveWindow());
            },
            testsupport::kLoadedWaitMs, 50));
    }
    void TearDown() override { CloseSearchWindow(); }

    // Opens the case's dialog; returns a closer that waits for the dialog
    // and closes it.
    std::unique_ptr<DialogCloser> OpenDialog(const Case& c, const std::string& mainX) {
        if (c.opens == Opens::ExportChooser) {
            auto closer = std::make_unique<DialogCloser>(c, handle_, nullptr, mainX);
            // As the shelf's 导出小说 opens it for the selected book.
            p::RunOnUiThread([main = handle_] { OpenExportWindow(L"1", L"fxgbk", main); });
            return closer;
        }
        if (c.opens != Opens::MenuItem && c.opens != Opens::SettingsChooser) {
            // The button, as the user clicks it; the dialog's loop runs in
            // that click.
            ZRControl* button = window_->FindControl<ZRControl>(c.control);
            EXPECT_TRUE(button && button->IsVisible() && Laidout(button));
            if (!button) return nullptr;
            auto closer = std::make_unique<DialogCloser>(c, handle_, nullptr, mainX);
            ClickControl(handle_, button);
            return closer;
        }
        // The menu, as the user opens it: its button, then the item, once
        // the menu is laid out where it shows.
        ClickControl(handle_, window_->FindControl<ZRControl>(L"menubutton"));
        HWindow menu = nullptr;
        ZRControl* item = nullptr;
        EXPECT_TRUE(PumpUntil([&] {
            menu = p::GetActiveWindow();
            if (!menu || menu == handle_ || !p::IsWindowVisible(menu)) return false;
            ZRWindowImplBase* object = WindowObject(menu);
            item = object ? object->FindControlByName(c.control) : nullptr;
            return item && Laidout(item);
        }));
        if (!item) return nullptr;
        auto closer = std::make_unique<DialogCloser>(c, handle_, menu, mainX);
        ClickControl(menu, item);
        return closer;
    }

    static bool Laidout(ZRControl* control) {
        return control->GetPos().right > control->GetPos().left &&
               control->GetPos().bottom > control->GetPos().top;
    }

    // The page whose button opens the case's dialog shows: the shelf's, by
    // a click on its tab.
    void ShowPageOf(const Case& c) {
        if (c.opens != Opens::AddCategory && c.opens != Opens::CategoryManager) return;
        ClickControl(handle_, window_->FindControl<ZRControl>(L"shelftab"));
        ZRControl* button = window_->FindControl<ZRControl>(c.control);
        ASSERT_TRUE(button);
        ASSERT_TRUE(PumpUntil([&] { return button->IsVisible() && Laidout(button); }))
            << "the shelf page did not show";
    }

    MCShelfMainFeature* shelf_ = nullptr;
    MCAccountFeature* account_ = nullptr;
    static standin::StandinService* service_;
};
standin::StandinService* SearchBoxModalTest::service_ = nullptr;

TEST_P(SearchBoxModalTest, KeysTypedAfterTheDialogReachTheSearchBox) {
    const Case& c = GetParam();
    ShowPageOf(c);
    if (HasFatalFailure()) return;
    ClickControl(handle_, Edit());
    ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }));
    Xdo("type --delay 60 ab");
    ASSERT_TRUE(PumpUntil([&] { return Edit()->GetText() == L"ab"; }));
    std::string mainX;
    ASSERT_TRUE(PumpUntil(
        [&] { return !(mainX = testsupport::WindowManager::ActiveWindow()).empty(); }, 4000, 50));

    const std::unique_ptr<DialogCloser> closer = OpenDialog(c, mainX);
    ASSERT_TRUE(closer);
    // 登录's page comes from a page process started for it.
    const int wait = c.opens == Opens::SignIn ? 2 * testsupport::kLoadedWaitMs : 15000;
    ASSERT_TRUE(PumpUntil([&] { return closer->Sent() && p::IsWindowEnabled(handle_); }, wait))
        << (closer->Sent() ? "the dialog stayed" : "no dialog had the keyboard");
    ASSERT_FALSE(closer->Missed()) << "the input left the dialog up";
    // The window manager hands the keyboard back to the main window a moment
    // after the dialog went: keys typed before that reach no window of ours.
    ASSERT_TRUE(
        PumpUntil([&] { return testsupport::WindowManager::ActiveWindow() == mainX; }, 5000, 50))
        << "the main window is not the active one again";
    if (c.opens == Opens::SettingsChooser || c.opens == Opens::ExportChooser) {
        EXPECT_TRUE(closer->OwnerKept()) << "the chooser's window lost the keyboard";
    }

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
    ::testing::Values(
        Case{"SettingsWindowManager", Opens::MenuItem, L"settings", Closing::WindowManager, 0},
        Case{"SettingsClosedByItsX", Opens::MenuItem, L"settings", Closing::Click, 100},
        Case{"SettingsCancelled", Opens::MenuItem, L"settings", Closing::Click, 112},
        Case{"SettingsConfirmed", Opens::MenuItem, L"settings", Closing::Click, 111},
        Case{"MessageBoxWindowManager", Opens::MenuItem, L"cleancache", Closing::WindowManager, 0},
        Case{"FolderChooserEscape", Opens::MenuItem, L"movedata", Closing::Escape, 0},
        Case{"FolderChooserWindowManager", Opens::MenuItem, L"movedata", Closing::WindowManager, 0},
        Case{"FolderChooserCancelled", Opens::MenuItem, L"movedata", Closing::ChooserCancel, 0},
        Case{"SettingsChooserEscape", Opens::SettingsChooser, L"settings", Closing::Escape, 0},
        Case{"SettingsChooserWindowManager", Opens::SettingsChooser, L"settings",
             Closing::WindowManager, 0},
        Case{"SettingsChooserCancelled", Opens::SettingsChooser, L"settings",
             Closing::ChooserCancel, 0},
        Case{"ExportChooserEscape", Opens::ExportChooser, nullptr, Closing::Escape, 0},
        Case{"ExportChooserWindowManager", Opens::ExportChooser, nullptr, Closing::WindowManager,
             0},
        Case{"ExportChooserCancelled", Opens::ExportChooser, nullptr, Closing::ChooserCancel, 0},
        Case{"CategoryNameClosedByItsX", Opens::AddCategory, L"addcategory", Closing::Click, 100},
        Case{"CategoryNameCancelled", Opens::AddCategory, L"addcategory", Closing::Click, 103},
        Case{"CategoryNameConfirmed", Opens::AddCategory, L"addcategory", Closing::Click, 102},
        Case{"CategoryNameWindowManager", Opens::AddCategory, L"addcategory",
             Closing::WindowManager, 0},
        Case{"CategoryManagerClosedByItsX", Opens::CategoryManager, L"managecategories",
             Closing::Click, 100},
        Case{"CategoryManagerConfirmed", Opens::CategoryManager, L"managecategories",
             Closing::Click, 107},
        Case{"CategoryManagerWindowManager", Opens::CategoryManager, L"managecategories",
             Closing::WindowManager, 0},
        Case{"SignInClosedByItsX", Opens::SignIn, L"loginbutton", Closing::Click, 101},
        Case{"SignInWindowManager", Opens::SignIn, L"loginbutton", Closing::WindowManager, 0},
        Case{"AvatarSignInClosedByItsX", Opens::SignIn, L"useravatar", Closing::Click, 101},
        Case{"AvatarSignInWindowManager", Opens::SignIn, L"useravatar", Closing::WindowManager, 0}),
    CaseName);

}  // namespace
}  // namespace Korvane
