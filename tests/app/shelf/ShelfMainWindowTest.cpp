// The shelf page in the main window with its real layout: the book card and
// the sync tip hide when the window loses the focus or the wheel turns, the
// recent-reading panel folds under its button, "新增书籍" leads to the
// store's category list and "导入本地书籍" starts the reader on a local file
// (the stand-in reader beside the test, readerprobe/, writes down how it was
// started).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ZRTomelWnd.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/ShelfWorld.h"
#include "app/web/MCStorePages.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/ControlNotify.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;
using shelftest::ShelfWorld;

class ShelfMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of the test's own: no reader of another test or
        // session can be found there.
        fs::permissions(runtime_.Path(), fs::perms::owner_all, fs::perm_options::replace);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = old ? old : "";
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        probe_ = world_.Root() / "reader-saw.txt";
        setenv("TOMEL_READER_PROBE", probe_.c_str(), 1);

        ShelfWorld::Save(ShelfWorld::Book(L"7", L"斗罗大陆", L"唐家三少", L""));
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        window_ = new ZRTomelWnd();
        shelf_ = &window_->Features().Add<MCShelfMainFeature>();
        window_->Features().Add<MCStorePages>();
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  950, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        testsupport::PumpPending();
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
        unsetenv("TOMEL_READER_PROBE");
        if (oldRuntime_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        }
    }
    ZRControl* Control(const wchar_t* name) { return window_->FindControlByName(name); }
    ZRControl* Control(int id) { return window_->FindControlById(id); }
    void Click(ZRControl* control) {
        ASSERT_NE(control, nullptr);
        testsupport::RaiseNotify(control, UINOTIFY_CLICK);
        testsupport::PumpPending();
    }
    int CurrentTab() {
        auto* tabs = window_->FindControl<ZRTabCtrl>(kIdMainTabs);
        for (int i = 0; tabs && i < tabs->GetCount(); ++i) {
            if (tabs->GetItemAt(i) == tabs->GetCurItem()) return i;
        }
        return -1;
    }

    ShelfWorld world_;
    testing::TestTempDir runtime_;
    std::string oldRuntime_;
    fs::path probe_;
    ZRTomelWnd* window_ = nullptr;
    MCShelfMainFeature* shelf_ = nullptr;
    HWindow handle_ = nullptr;
};

// Neither tip stays over what the wheel scrolls under it, nor over another
// application's window.
TEST_F(ShelfMainWindowTest, TipsHideWhenTheWindowLosesTheFocusOrTheWheelTurns) {
    MCBookTipWnd* card = shelf_->Shelf().BookTip();
    MCSyncTipWnd* syncTip = shelf_->Shelf().SyncTip();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(syncTip, nullptr);
    struct Case {
        const char* what;
        std::uint32_t message;
        p::WParam wParam;
    };
    const Case cases[] = {
        {"wheel", p::WM_MOUSEWHEEL, static_cast<p::WParam>(-120) << 16},
        {"focus lost", p::WM_KILLFOCUS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p::ShowWindow(card->GetHWND(), p::SW_SHOWNOACTIVATE);
        p::ShowWindow(syncTip->GetHWND(), p::SW_SHOWNOACTIVATE);
        ASSERT_TRUE(p::IsWindowVisible(card->GetHWND()));
        p::SendMessage(handle_, c.message, c.wParam, (300 << 16) | 400);
        EXPECT_FALSE(p::IsWindowVisible(card->GetHWND()));
        EXPECT_FALSE(p::IsWindowVisible(syncTip->GetHWND()));
    }
}

// Open at start; the button folds the panel with the strip away (the card
// keeps its title row, the shelf takes the room) and opens it again, its
// image showing the way it will go.
TEST_F(ShelfMainWindowTest, TheRecentPanelFoldsUnderItsButton) {
    Control(L"shelftab")->As<ZRTabItem>()->Selected(true);
    testsupport::PumpPending();
    ZRControl* button = Control(kIdStripToggle);
    ZRControl* panel = Control(kIdStripPanel);
    ZRControl* card = Control(L"recentcard");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Control(kIdStripClosed), nullptr);
    ASSERT_NE(card, nullptr);
    struct State {
        bool open;
        const wchar_t* image;
        int cardHeight;
    };
    const State states[] = {
        {true, L"res='306' restype='PNG' source='0,14,178,27'", 132},
        {false, L"res='306' restype='PNG' source='0,0,178,13'", 42},
        {true, L"res='306' restype='PNG' source='0,14,178,27'", 132},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.open);
        EXPECT_EQ(shelf_->Shelf().IsStripOpen(), state.open);
        EXPECT_EQ(button->GetStatusImage(0), state.image);
        EXPECT_EQ(panel->IsVisible(), state.open);
        EXPECT_FALSE(Control(kIdStripClosed)->IsVisible());
        EXPECT_EQ(card->GetFixedHeight(), state.cardHeight);
        Click(button);
    }
}

TEST_F(ShelfMainWindowTest, NewBooksLeadToTheStoresCategoryList) {
    Control(L"shelftab")->As<ZRTabItem>()->Selected(true);
    testsupport::PumpPending();
    ASSERT_EQ(CurrentTab(), 1);
    Click(Control(kIdShelfCategoryStore));
    EXPECT_EQ(CurrentTab(), 0);
    EXPECT_TRUE(Control(L"storepage")->IsVisible());
    EXPECT_TRUE(window_->FindControl<ZROption>(kIdCategoryOption)->IsSelected());
    EXPECT_TRUE(Control(L"categoryview")->IsVisible());
    EXPECT_FALSE(Control(L"todayview")->IsVisible());
}

// Until now only a user who typed "tomelreader -localread" could read a
// local file.
TEST_F(ShelfMainWindowTest, ImportingALocalBookStartsTheReaderOnALocalFile) {
    Click(Control(kIdShelfLocalRead));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(probe_) && std::chrono::steady_clock::now() < until) {
        testsupport::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(probe_)) << "the reader was not started";
    std::ifstream in(probe_);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "args=-localread");
}

}  // namespace
}  // namespace Korvane
