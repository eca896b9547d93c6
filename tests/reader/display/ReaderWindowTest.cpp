// The reader window in this process under the test's X server: full screen
// and back, the messages of the main program, and what the window does for
// its reading view.
#include <gtest/gtest.h>

#include "app/link/MCLinkNames.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ZRTomelReaderWnd.h"
#include "support/RealDisplay.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

using testing::World;
using testsupport::PumpUntil;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

platform::Rect RectOf(platform::HWindow window) {
    platform::Rect r;
    platform::GetWindowRect(window, &r);
    return r;
}

class ReaderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        testing::InstallReadingPages();
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        Db().ClearTable(L"User");
        ReaderModes() = MCReaderModes{};
        ReaderModes().ReadMode = true;
        wnd = new ZRTomelReaderWnd;
        ASSERT_TRUE(wnd->Create(nullptr, L"Vellora阅读器", 0x06CF0000, 0, platform::CW_USEDEFAULT,
                                platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                                platform::CW_USEDEFAULT));
        window = wnd->GetHWND();
        wnd->RestoreWindowPos();
        ASSERT_TRUE(PumpUntil([&] { return wnd->Initialised; }, 5000));
    }
    void TearDown() override {
        if (window && platform::IsWindow(window)) {
            platform::DestroyWindow(window);
            testsupport::Idle(50);
        }
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    ZRControl* Control(int id) { return wnd->paintManager.FindControlById(id); }
    void Send(std::uint32_t message, platform::WParam w, platform::LParam l) {
        platform::SendMessage(window, message, w, l);
    }

    ZRTomelReaderWnd* wnd = nullptr;  // frees itself with its window
    platform::HWindow window = nullptr;
};

TEST_F(ReaderWindow, FullScreenShowsOnlyTheReadingViewAndComesBack) {
    platform::SetWindowPos(window, nullptr, 100, 80, 1000, 660, platform::SWP_NOZORDER);
    testsupport::Idle(200);
    const platform::Rect normal = RectOf(window);
    const int sw = platform::GetSystemMetrics(platform::SM_CXSCREEN);
    const int sh = platform::GetSystemMetrics(platform::SM_CYSCREEN);

    wnd->SetFullScreen(true);
    testsupport::Idle(200);
    const platform::Rect full = RectOf(window);
    const ZRRect view = wnd->View->GetPos();
    // The view covers the screen exactly; the toolbar lies above it.
    EXPECT_EQ(full.left, 0);
    EXPECT_LT(full.top, 0);
    EXPECT_EQ(full.top + view.top, 0);
    EXPECT_EQ(full.top + view.bottom, sh);
    EXPECT_EQ(full.right, sw);
    EXPECT_NE(platform::GetWindowExStyle(window) & platform::WS_EX_TOPMOST, 0u);
    // What the window comes back to is the normal rectangle, also on disk.
    EXPECT_EQ(wnd->NormalRect.left, normal.left);
    EXPECT_EQ(wnd->NormalRect.top, normal.top);
    wnd->SaveWindowPos();
    EXPECT_EQ(platform::IniGetInt(GetSettingsIniPath(), L"WindowExReader", L"Top", -1), normal.top);

    wnd->SetFullScreen(false);
    testsupport::Idle(200);
    const platform::Rect back = RectOf(window);
    EXPECT_EQ(back.left, normal.left);
    EXPECT_EQ(back.top, normal.top);
    EXPECT_EQ(back.bottom - back.top, normal.bottom - normal.top)
        << wnd->FullScreenRect.top << " " << wnd->FullScreenRect.bottom << " full " << full.top
        << " " << full.bottom;
    EXPECT_EQ(platform::GetWindowExStyle(window) & platform::WS_EX_TOPMOST, 0u);

    // From a maximised window full screen starts from the restored one and
    // ends there.
    platform::ShowWindow(window, platform::SW_SHOWMAXIMIZED);
    testsupport::Idle(200);
    wnd->SetFullScreen(true);
    testsupport::Idle(200);
    EXPECT_FALSE(platform::IsZoomed(window));
    wnd->SetFullScreen(false);
    testsupport::Idle(200);
    EXPECT_EQ(RectOf(window).top, normal.top);
}

TEST_F(ReaderWindow, MessagesOfTheMainProgram) {
    // 2058: a set bit sets its flag, a clear bit clears nothing.
    Send(kMsgSyncFlags, 0, 4);
    EXPECT_TRUE(wnd->HistoryAllowed);
    EXPECT_FALSE(wnd->CategoryAllowed);
    Send(kMsgSyncFlags, 0, 0);
    EXPECT_TRUE(wnd->HistoryAllowed);
    Send(kMsgSyncFlags, 0, 3);
    EXPECT_TRUE(wnd->CategoryAllowed);

    // 2051 loads the user signed in at the main program; a reader that has
    // one keeps it.
    EXPECT_FALSE(wnd->IsSignedIn());
    Db().SaveUser(L"读者", L"key", L"uid", 1, 2, 0);
    Send(kMsgUserSignedIn, 0, 0);
    EXPECT_TRUE(wnd->IsSignedIn());
    EXPECT_EQ(wnd->User.UserName, L"读者");
    Db().SaveUser(L"other", L"key2", L"uid", 1, 2, 0);
    Send(kMsgUserSignedIn, 0, 0);
    EXPECT_EQ(wnd->User.UserName, L"读者");

    // 2052 forgets the user, here and in the database.
    Send(kMsgUserSignedOut, 0, 0);
    EXPECT_FALSE(wnd->IsSignedIn());
    MCUserRecord stored;
    EXPECT_FALSE(Db().LoadUser(stored) && !stored.UserID.empty());
}

}  // namespace
}  // namespace Korvane
