// The commands of the tray and the "≡" menu in the main window: each opens
// what it names, "退出" ends the program even where closing would hide it,
// and closing hides the window only when a tray icon can bring it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/OffscreenDataFolder.h"
#include "app/ZRTomelWnd.h"
#include "app/commands/MCMainCommands.h"
#include "app/tray/MCTrayFeature.h"
#include "base/ProgramVersion.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/DesktopHandler.h"
#include "support/OffscreenUi.h"
#include "support/ScopedEnv.h"
#include "ui/controls/ZRMenu.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;

// Says whether a tray icon is shown, as the tray feature does.
class FakeTray : public MCMainFeature {
public:
    explicit FakeTray(bool shown) : shown_(shown) {}
    void Attach(MCFeatureHost& host) override {
        host.Answers(MCMainQuestion::TrayIconShown, [this] { return shown_; });
    }

private:
    bool shown_;
};

// The desktop of this test program: its browser handles http and https.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartOffscreenWithDatabase(dir_));
        actions_.settings = [this](HWindow) { log_.push_back(L"settings"); };
        actions_.checkUpdate = [this] { log_.push_back(L"update"); };
        actions_.moveData = [this](HWindow) { log_.push_back(L"move"); };
        actions_.cleanCache = [this](HWindow) { log_.push_back(L"clean"); };
        actions_.openUrl = [this](const std::wstring& url) {
            log_.push_back(L"open " + url);
            return true;
        };
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        Drain();
        p::ShutdownWindowSystem();
    }
    void Start(bool trayShown) {
        window_ = new ZRTomelWnd();
        commands_ = &window_->Features().Add<MCMainCommands>(actions_);
        window_->Features().Add<FakeTray>(trayShown);
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40,
                                  30, 1024, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        testsupport::PumpPending();
    }
    // Everything pending, a quit message included.
    static void Drain() {
        p::Msg msg;
        while (p::PeekMessage(&msg, true)) {
            if (msg.message != p::WM_QUIT) p::DispatchMessage(msg);
        }
    }
    void Command(int id) {
        p::SendMessage(handle_, p::WM_COMMAND, static_cast<WParam>(id), 0);
        testsupport::PumpPending();
    }
    static void ClickAt(HWindow window, const ZRRect& pos) {
        p::Point at{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
        p::ClientToScreen(window, &at);
        p::offscreen::MovePointer({at.x, at.y});
        testsupport::PumpPending();
        p::offscreen::PressButton(p::offscreen::Button::Left);
        testsupport::PumpPending();
        p::offscreen::ReleaseButton(p::offscreen::Button::Left);
        testsupport::PumpPending();
    }

    testing::TestTempDir dir_;
    tomel_test::ScopedEnv site_{"TOMEL_PRODUCT_SITE", "https://www.example.org"};
    MCMainCommandActions actions_;
    std::vector<std::wstring> log_;
    ZRTomelWnd* window_ = nullptr;
    MCMainCommands* commands_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(MainCommandsTest, EachCommandOpensWhatItNames) {
    Start(false);
    struct Case {
        int id;
        std::wstring logged;
    } cases[] = {
        {kCmdSettings, L"settings"},
        {kCmdMenuSettings, L"settings"},
        {kCmdCheckUpdate, L"update"},
        {kCmdMoveData, L"move"},
        {kCmdCleanCache, L"clean"},
        {kCmdFeedback, L"open https://www.example.org/help/cuowu?url=&v=" + GetVersionText()},
        {kCmdProductSite, L"open https://www.example.org"},
    };
    for (const Case& c : cases) {
        log_.clear();
        Command(c.id);
        EXPECT_EQ(log_, std::vector<std::wstring>{c.logged}) << c.id;
    }
    // Ids of no command do nothing.
    log_.clear();
    for (int id : {101, 113, 32821, 32825, 32829, 32837}) Command(id);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(p::IsWindow(handle_));
}

TEST_F(MainCommandsTest, ClosingHidesIntoTheTrayAndQuitEndsTheProgram) {
    MCSettings::SetMinimizeToTray(true);
    Start(true);
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    testsupport::PumpPending();
    ASSERT_TRUE(p::IsWindow(handle_));
    EXPECT_FALSE(p::IsWindowVisible(handle_));
    // "显示Vellora" brings it back; "设置" too, before the settings open.
    Command(kCmdShowWindow);
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    p::ShowWindow(handle_, p::SW_HIDE);
    log_.clear();
    Command(kCmdSettings);
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    EXPECT_EQ(log_, std::vector<std::wstring>{L"settings"});
    // "退出" closes for good although the settings would hide it.
    Command(kCmdQuit);
    Drain();
    EXPECT_FALSE(p::IsWindow(handle_));
}

// A modal dialog of the main window whose loop sees the tray's "退出" arrive:
// it posts the command to its owner as the tray does, lets the loop run a few
// rounds, then closes.
class TrayQuitDuringDialog : public ZRWindowWnd {
public:
    static constexpr std::uint32_t kStep = p::WM_APP + 77;
    std::wstring GetWindowClassName() const override { return L"TrayQuitDuringDialog"; }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message != kStep) return ZRWindowWnd::HandleMessage(message, wParam, lParam);
        if (steps_ == 0) {
            p::PostMessage(p::GetWindow(GetHWND(), p::GW_OWNER), p::WM_COMMAND,
                           static_cast<WParam>(command), 0);
        }
        if (++steps_ < 6) {
            PostMessage(kStep);
        } else {
            Close();
        }
        return 0;
    }
    int command = kCmdQuit;

private:
    int steps_ = 0;
};

TEST_F(MainCommandsTest, TrayCommandsWaitForNoModalDialog) {
    // "设置" of the tray opens a modal dialog; a tray command comes while it
    // is open.
    int command = 0;
    int opened = 0;
    bool windowLived = false;
    actions_.settings = [&](HWindow owner) {
        ++opened;
        TrayQuitDuringDialog dialog;
        dialog.command = command;
        ASSERT_NE(dialog.Create(owner, L"dialog", p::WS_POPUP, 0, 0, 0, 80, 80), nullptr);
        dialog.PostMessage(TrayQuitDuringDialog::kStep);
        dialog.ShowModal();
        windowLived = p::IsWindow(owner);
    };
    Start(true);
    for (int during : {kCmdQuit, kCmdSettings, kCmdShowWindow}) {
        command = during;
        opened = 0;
        windowLived = false;
        p::SendMessage(handle_, p::WM_COMMAND, static_cast<WParam>(kCmdSettings), 0);
        EXPECT_TRUE(windowLived) << during;
        EXPECT_EQ(opened, 1) << during;
        testsupport::PumpPending();
        ASSERT_TRUE(p::IsWindow(handle_)) << during;
        EXPECT_TRUE(p::IsWindowEnabled(handle_)) << during;
    }
    // With the dialog gone, "退出" ends the program.
    Command(kCmdQuit);
    Drain();
    EXPECT_FALSE(p::IsWindow(handle_));
}

TEST_F(MainCommandsTest, WithoutATrayIconClosingCloses) {
    MCSettings::SetMinimizeToTray(true);
    Start(false);
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Drain();
    EXPECT_FALSE(p::IsWindow(handle_));
}

TEST_F(MainCommandsTest, TheMenuButtonOpensTheMainMenuWhoseItemsAreCommands) {
    Start(false);
    ZRControl* button = window_->FindControlByName(L"menubutton");
    ASSERT_NE(button, nullptr);
    ClickAt(handle_, button->GetPos());
    ASSERT_EQ(ZRMenuWnd::GetOpenMenus().size(), 1u);
    ZRMenuWnd* menu = ZRMenuWnd::GetOpenMenus()[0];
    const std::vector<std::pair<int, std::wstring>> items = {
        {kCmdMenuSettings, L"设置"},      {kCmdCheckUpdate, L"检查更新"},
        {kCmdMoveData, L"修改存储位置…"}, {kCmdCleanCache, L"清理缓存"},
        {kCmdFeedback, L"反馈意见"},      {kCmdProductSite, L"Vellora 官网"},
        {kCmdMenuQuit, L"退出"},
    };
    for (const auto& [id, text] : items) {
        ZRControl* item = menu->FindControlById(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetText(), text);
        EXPECT_TRUE(item->IsVisible() && item->IsEnabled()) << id;
    }
    // The menu opens under the button, inside the main window.
    p::Rect menuRect, mainRect;
    p::GetWindowRect(menu->GetHWND(), &menuRect);
    p::GetWindowRect(handle_, &mainRect);
    p::Point below{button->GetPos().left, button->GetPos().bottom};
    p::ClientToScreen(handle_, &below);
    EXPECT_EQ(menuRect.top, below.y);
    EXPECT_LE(menuRect.right, mainRect.right);
    // A click on an item closes the menu and runs its command.
    ZRControl* clean = menu->FindControlById(kCmdCleanCache);
    ClickAt(menu->GetHWND(), clean->GetPos());
    testsupport::PumpPending();
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    EXPECT_EQ(log_, std::vector<std::wstring>{L"clean"});
}

// With the program's own actions, "Vellora 官网" and "反馈意见" of the menu
// hand their pages to the desktop's browser, each once.
TEST_F(MainCommandsTest, TheMenusWebPagesReachTheDesktopsBrowser) {
    actions_.openUrl = MCMainCommandActions::Program(nullptr).openUrl;
    Start(false);
    g_desktop.Clear();
    ZRControl* button = window_->FindControlByName(L"menubutton");
    ASSERT_NE(button, nullptr);
    const std::vector<std::pair<int, std::string>> items = {
        {kCmdProductSite, "browser https://www.example.org"},
        {kCmdFeedback,
         "browser https://www.example.org/help/cuowu?url=&v=" + p::WideToUtf8(GetVersionText())},
    };
    std::vector<std::string> expected;
    for (const auto& [id, line] : items) {
        ClickAt(handle_, button->GetPos());
        ASSERT_EQ(ZRMenuWnd::GetOpenMenus().size(), 1u);
        ZRMenuWnd* menu = ZRMenuWnd::GetOpenMenus()[0];
        ClickAt(menu->GetHWND(), menu->FindControlById(id)->GetPos());
        expected.push_back(line);
        ASSERT_TRUE(g_desktop.WaitForLines(expected.size())) << id;
    }
    EXPECT_EQ(g_desktop.Received(), expected);
}

TEST_F(MainCommandsTest, TheHotKeyPutsTheWindowAwayWhereItCanBeFoundAgain) {
    // The offscreen system has no tray: the tray feature shows no icon, so
    // the hot key minimises instead of hiding, and closing closes.
    window_ = new ZRTomelWnd();
    window_->Features().Add<MCTrayFeature>();
    ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40, 30,
                              1024, 680),
              nullptr);
    handle_ = window_->GetHWND();
    window_->ShowWindow(true, true);
    testsupport::PumpPending();
    // Another id is not the hot key.
    p::SendMessage(handle_, p::WM_HOTKEY, kMainHotKeyId + 1, 0);
    testsupport::PumpPending();
    EXPECT_FALSE(p::IsIconic(handle_));
    p::SendMessage(handle_, p::WM_HOTKEY, kMainHotKeyId, 0);
    testsupport::PumpPending();
    EXPECT_TRUE(p::IsIconic(handle_));
    EXPECT_TRUE(p::IsWindowVisible(handle_));
    // Pressed again while minimised: it stays so.
    p::SendMessage(handle_, p::WM_HOTKEY, kMainHotKeyId, 0);
    testsupport::PumpPending();
    EXPECT_TRUE(p::IsIconic(handle_));
    MCSettings::SetMinimizeToTray(true);
    p::PostMessage(handle_, p::WM_CLOSE, 0, 0);
    Drain();
    EXPECT_FALSE(p::IsWindow(handle_));
}

TEST(HotKeyRegistrationTest, LettersNameTheirKeyInEitherCase) {
    struct Case {
        const wchar_t* text;
        std::uint32_t modifiers;
        std::uint32_t key;
    } cases[] = {
        {L"alt+r", kHotKeyAlt, 'R'},  // not F3 (0x72)
        {L"ALT+R", kHotKeyAlt, 'R'}, {L" Ctrl+Shift+q ", kHotKeyControl | kHotKeyShift, 'Q'},
        {L"alt+", kHotKeyAlt, 0},  // no key: nothing to register
        {L"alt+5", kHotKeyAlt, '5'},
    };
    for (const Case& c : cases) {
        const MCHotKey key = HotKeyForRegistration(c.text);
        EXPECT_EQ(key.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(key.key, c.key) << c.text;
    }
}

}  // namespace
}  // namespace Korvane
