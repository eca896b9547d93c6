// The reader window in this process under the test's X server: full screen
// and back, the messages of the main program, and what the window does for
// its reading view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/TemplateFill.h"
#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Tooltip.h"
#include "platform/gui/Window.h"
#include "reader/ReaderFileDialog.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ReaderTitle.h"
#include "reader/chapters/MCChapterList.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ReaderWindowIds.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "service/MCUser.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "shared/link/MCLinkNames.h"
#include "support/DesktopHandler.h"
#include "support/EngineProcesses.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "support/ShownTooltips.h"
#include "support/WindowGeometry.h"
#include "support/WindowManager.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRContainer.h"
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

// Where the X server shows the reader's window; empty when it shows none.
platform::Rect ShownRect() {
    const auto shown = testsupport::ParseShownGeometry(testsupport::RunCommand(
        "xdotool search --onlyvisible --name '^Vellora阅读器$' getwindowgeometry --shell "
        "2>/dev/null"));
    if (!shown || shown->width <= 0 || shown->height <= 0) return {};
    return {shown->x, shown->y, shown->x + shown->width, shown->y + shown->height};
}

class ReaderWindow : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        // TOMEL_TEST_WINDOW_MANAGER=1 runs these tests under a window
        // manager, as a user's desktop has one.
        if (Managed()) {
            wm_ = std::make_unique<testsupport::WindowManager>();
            if (!wm_->Running()) GTEST_SKIP() << wm_->Error();
        }
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        Db().ClearTable(L"User");
        // Every test starts from the default reading settings: one that
        // stores others (a font size, a scheme) leaves them to no other.
        Db().ClearTable(L"HTMLParam");
        // No book waits in the hand-off block: the window opens nothing.
        ZRDataShare share;
        if (share.Open()) share.Clear();
        OpenWindow();
    }
    // The window manager ends after the window system.
    void TearDown() override {
        ReaderWindowFixture::TearDown();
        wm_.reset();
    }
    virtual bool Managed() const {
        const char* managed = std::getenv("TOMEL_TEST_WINDOW_MANAGER");
        return managed && std::string(managed) == "1";
    }
    void Screenshot(const std::string& name) {
        testsupport::Idle(500);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        testsupport::RunCommand("import -window root " + std::string(out ? out : "/tmp") + "/" +
                                name + ".png 2>/dev/null");
    }
    bool WaitForPage(const wchar_t* page, const std::wstring& ready) {
        return PumpUntil(
            [&] {
                return wnd_->GetView()->GetLocationUrl().find(page) != std::wstring::npos &&
                       Eval(ready) == L"true";
            },
            testsupport::kLoadedWaitMs, 50);
    }
    // Opens a cached chapter and waits until the page shows it.
    // The chapter list beside the chapter shown, filled.
    MCChapterList* OpenChapterList() {
        wnd_->ShowChapterList(true);
        wnd_->FillChapterList();
        return dynamic_cast<MCChapterList*>(Control(131));
    }
    void ShowChapter(const std::wstring& chapter) {
        testing::WriteCachedChapter(kSite, kBook, chapter, L"<p>正文 " + chapter + L"</p>");
        wnd_->SetBook(kSite, kBook);
        wnd_->SetListMode(false);
        wnd_->GetView()->SetPreferCache(true);
        wnd_->GetView()->OpenChapter(kSite, kBook, chapter);
        ASSERT_TRUE(
            WaitForPage(L"content.html",
                        L"document.getElementById('text').textContent == '正文 " + chapter + L"'"))
            << testing::U(wnd_->GetView()->GetLocationUrl()) << " | "
            << testing::U(Eval(L"document.getElementById('text').textContent")) << " | "
            << testing::U(wnd_->GetView()->GetChapterID()) << " list "
            << wnd_->GetView()->IsListMode();
        ASSERT_TRUE(PumpUntil([&] { return wnd_->GetView()->IsBrowserWindowSubclassed(); },
                              testsupport::kLoadedWaitMs));
    }
    // A message to the browser window, as the window system gives it.
    void ToBrowser(std::uint32_t message, platform::WParam w, platform::LParam l = 0) {
        platform::SendMessage(wnd_->GetView()->GetHostWindow(), message, w, l);
    }
    ZRControl* Control(int id) { return wnd_->FindControlById(id); }
    // The keys go to the reading view.
    bool ViewHasFocus() {
        const platform::HWindow host = wnd_->GetView()->GetHostWindow();
        const platform::HWindow focus = platform::GetFocus();
        return focus == host || platform::IsChild(host, focus);
    }
    std::unique_ptr<testsupport::WindowManager> wm_;
    // Puts the window full screen and back, and then once more from the
    // maximised window.
    void FullScreenAndBack(const std::string& shot, bool fromMaximised);
    // F11 and, at once or a moment later, Esc: the window comes back where
    // it was, and keeps that place.
    void FullScreenForAMoment();
    // Hovers chapter items until their tips show, moves on into the text,
    // then clicks one: each tip goes, and none comes back over the text.
    void ChapterTipGoes(const std::string& shot);
    void ContentsTipGoes(const std::string& shot);
    // Clicks the middle of a control with the real pointer.
    void ClickControl(int id) {
        ZRControl* control = Control(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsVisible()) << id;
        testsupport::Idle(200);
        const ZRRect r = control->GetPos();
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(window_, &p);
        testsupport::Xdo(testsupport::At(p.x, p.y) + " click 1");
    }
    void Send(std::uint32_t message, platform::WParam w, platform::LParam l) {
        platform::SendMessage(window_, message, w, l);
    }
};

TEST_F(ReaderWindow, FullScreenShowsOnlyTheReadingViewAndComesBack) {
    FullScreenAndBack("reader-full-screen", true);
}

void ReaderWindow::FullScreenAndBack(const std::string& shot, bool fromMaximised) {
    platform::SetWindowPos(window_, nullptr, 100, 80, 1000, 660, platform::SWP_NOZORDER);
    testsupport::Idle(200);
    const platform::Rect normal = RectOf(window_);
    const int sw = platform::GetSystemMetrics(platform::SM_CXSCREEN);
    const int sh = platform::GetSystemMetrics(platform::SM_CYSCREEN);

    wnd_->GetView()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ViewHasFocus(); }, 5000));

    wnd_->SetFullScreen(true);
    testsupport::Idle(200);
    // The reading view keeps the keys (arrows, Esc) in full screen.
    EXPECT_TRUE(ViewHasFocus());
    const platform::Rect full = RectOf(window_);
    const ZRRect view = wnd_->GetView()->GetPos();
    // The view covers the screen exactly; the toolbar lies above it.
    EXPECT_EQ(full.left, 0);
    EXPECT_LT(full.top, 0);
    EXPECT_EQ(full.top + view.top, 0);
    EXPECT_EQ(full.top + view.bottom, sh);
    EXPECT_EQ(full.right, sw);
    EXPECT_NE(platform::GetWindowExStyle(window_) & platform::WS_EX_TOPMOST, 0u);
    // On the screen too: its top row is the page's, with no toolbar.
    Screenshot(shot);
    EXPECT_EQ(testsupport::ScreenPixel(sw / 2, 0), testsupport::ScreenPixel(sw / 2, sh / 2));
    EXPECT_EQ(testsupport::ScreenPixel(sw / 2, sh - 1), testsupport::ScreenPixel(sw / 2, sh / 2));
    // What the window comes back to is the normal rectangle, also on disk.
    EXPECT_EQ(wnd_->GetNormalRect().left, normal.left);
    EXPECT_EQ(wnd_->GetNormalRect().top, normal.top);
    wnd_->SaveWindowPos();
    EXPECT_EQ(platform::IniGetInt(GetSettingsIniPath(), L"WindowExReader", L"Top", -1), normal.top);

    wnd_->SetFullScreen(false);
    testsupport::Idle(200);
    const platform::Rect back = RectOf(window_);
    EXPECT_EQ(back.left, normal.left);
    EXPECT_EQ(back.top, normal.top);
    EXPECT_EQ(back.bottom - back.top, normal.bottom - normal.top)
        << wnd_->GetFullScreenRect().top << " " << wnd_->GetFullScreenRect().bottom << " full "
        << full.top << " " << full.bottom;
    EXPECT_EQ(platform::GetWindowExStyle(window_) & platform::WS_EX_TOPMOST, 0u);

    if (!fromMaximised) return;
    // From a maximised window full screen starts from the restored one and
    // ends there.
    platform::ShowWindow(window_, platform::SW_SHOWMAXIMIZED);
    testsupport::Idle(200);
    wnd_->SetFullScreen(true);
    testsupport::Idle(200);
    EXPECT_FALSE(platform::IsZoomed(window_));
    wnd_->SetFullScreen(false);
    testsupport::Idle(200);
    EXPECT_EQ(RectOf(window_), normal);
}

TEST_F(ReaderWindow, EscRightAfterF11ComesBackToThePlaceBefore) {
    FullScreenForAMoment();
}

void ReaderWindow::FullScreenForAMoment() {
    using testsupport::kLoadedWaitMs;
    using testsupport::WindowManager;
    ShowChapter(L"2");
    // A window manager places a new window itself: the window is moved once
    // the manager is done with it, as a user moves it on the desktop.
    std::string shown;
    if (wm_) {
        ASSERT_TRUE(PumpUntil(
            [&] {
                shown = WindowManager::ShownWindowTitled("Vellora阅读器");
                return WindowManager::HasPlaced(shown);
            },
            kLoadedWaitMs, 50))
            << "window " << shown;
    }
    platform::SetWindowPos(window_, nullptr, 100, 80, 1000, 660, platform::SWP_NOZORDER);
    const platform::Rect normal = RectOf(window_);
    const auto back = [&] { return ShownRect() == normal && RectOf(window_) == normal; };
    const auto where = [&] {
        return "shown " + ::testing::PrintToString(ShownRect()) + ", window " +
               ::testing::PrintToString(RectOf(window_));
    };
    ASSERT_TRUE(PumpUntil(back, kLoadedWaitMs)) << where();
    const platform::Rect screen{0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN),
                                platform::GetSystemMetrics(platform::SM_CYSCREEN)};
    for (int delay : {0, 300, 1000}) {
        SCOPED_TRACE("Esc " + std::to_string(delay) + " ms after full screen began");
        wnd_->GetView()->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return ViewHasFocus(); }, kLoadedWaitMs));
        // The keys go where the manager gives the keyboard.
        if (wm_) {
            ASSERT_TRUE(
                PumpUntil([&] { return WindowManager::IsActive(shown); }, kLoadedWaitMs, 50));
        }
        testsupport::Xdo("key F11");
        ASSERT_TRUE(PumpUntil([&] { return wnd_->IsFullScreen(); }, kLoadedWaitMs));
        testsupport::Idle(delay);
        wnd_->SaveWindowPos();
        EXPECT_EQ(platform::IniGetInt(GetSettingsIniPath(), L"WindowExReader", L"Top", -1),
                  normal.top);
        testsupport::Xdo("key Escape");
        ASSERT_TRUE(PumpUntil([&] { return !wnd_->IsFullScreen(); }, kLoadedWaitMs));
        // The window manager may answer seconds later on a loaded machine;
        // once the window shows where it was, it stays there.
        EXPECT_TRUE(PumpUntil(back, kLoadedWaitMs)) << where();
        EXPECT_FALSE(PumpUntil([&] { return !back(); }, 1500)) << where();
        EXPECT_EQ(wnd_->GetNormalRect(), normal);
        EXPECT_NE(wnd_->GetNormalRect(), screen);
    }
    // That place is the one stored, and the one a restore comes back to.
    wnd_->SaveWindowPos();
    const std::wstring ini = GetSettingsIniPath();
    EXPECT_EQ(platform::IniGetInt(ini, L"WindowExReader", L"Left", -1), normal.left);
    EXPECT_EQ(platform::IniGetInt(ini, L"WindowExReader", L"Top", -1), normal.top);
    EXPECT_EQ(platform::IniGetInt(ini, L"WindowExReader", L"Right", -1), normal.right);
    EXPECT_EQ(platform::IniGetInt(ini, L"WindowExReader", L"Bottom", -1), normal.bottom);
    platform::ShowWindow(window_, platform::SW_SHOWMAXIMIZED);
    // Maximised on the screen: larger both ways (a move on the way there is
    // not it).
    EXPECT_TRUE(PumpUntil(
        [&] {
            const platform::Rect shownNow = ShownRect();
            return shownNow.Width() > normal.Width() && shownNow.Height() > normal.Height();
        },
        kLoadedWaitMs))
        << where();
    platform::ShowWindow(window_, platform::SW_RESTORE);
    EXPECT_TRUE(PumpUntil(back, kLoadedWaitMs)) << where();
}

TEST_F(ReaderWindow, ClosingTakesTheExportWindowsAlong) {
    wnd_->ExportBook(kSite, kBook);
    ASSERT_EQ(GetExportWindows().size(), 1u);
    const platform::HWindow exportWindow = GetExportWindows()[0]->GetHWND();
    platform::PostMessage(window_, platform::WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return GetExportWindows().empty(); }, 5000));
    EXPECT_FALSE(platform::IsWindow(exportWindow));
}

TEST_F(ReaderWindow, MessagesOfTheMainProgram) {
    // 2058: a set bit sets its flag, a clear bit clears nothing.
    Send(kMsgSyncFlags, 0, 4);
    EXPECT_TRUE(wnd_->IsHistoryAllowed());
    EXPECT_FALSE(wnd_->IsCategoryAllowed());
    Send(kMsgSyncFlags, 0, 0);
    EXPECT_TRUE(wnd_->IsHistoryAllowed());
    Send(kMsgSyncFlags, 0, 3);
    EXPECT_TRUE(wnd_->IsCategoryAllowed());

    // 2051 loads the user signed in at the main program; a reader that has
    // one keeps it.
    EXPECT_FALSE(wnd_->IsSignedIn());
    Db().SaveUser(L"读者", L"key", L"uid", 1, 2, 0);
    Send(kMsgReloadUser, 0, 0);
    EXPECT_TRUE(wnd_->IsSignedIn());
    EXPECT_EQ(ZRTomelReaderWnd::TheUser().Record().UserName, L"读者");
    Db().SaveUser(L"other", L"key2", L"uid", 1, 2, 0);
    Send(kMsgReloadUser, 0, 0);
    EXPECT_EQ(ZRTomelReaderWnd::TheUser().Record().UserName, L"读者");

    // 2052 forgets the user, here and in the database.
    Send(kMsgUserSignedOut, 0, 0);
    EXPECT_FALSE(wnd_->IsSignedIn());
    MCUserRecord stored;
    EXPECT_FALSE(Db().LoadUser(stored) && !stored.UserID.empty());
}

// Percent-encodes UTF-8 as the service's addresses do.
std::wstring Encoded(const std::wstring& text) {
    std::wstring out;
    for (unsigned char c : testing::U(text)) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<wchar_t>(c);
        } else {
            wchar_t hex[4];
            std::swprintf(hex, 4, L"%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The desktop of this test program: its browser handles http and https.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

// The status bar under the text: 112 reports the chapter's address on the
// product's error-report page in the desktop's browser, 125 opens the same
// page without an address, each once; its link 121 stays hidden.
TEST_F(ReaderWindow, TheStatusBarReportsErrorsInTheBrowser) {
    tomel_test::ScopedEnv site("TOMEL_PRODUCT_SITE", "http://product.test");
    g_desktop.Clear();
    std::size_t seen = 0;
    const auto openedAddress = [&]() -> std::wstring {
        if (!PumpUntil([&] { return g_desktop.Received().size() > seen; }, 10000)) return {};
        const std::string line = g_desktop.Received()[seen++];
        return platform::Utf8ToWide(line.rfind("browser ", 0) == 0 ? line.substr(8) : line);
    };

    ShowChapter(L"2");
    // The bar lies under the reading view, across the window.
    ZRControl* bar = wnd_->FindControlByName(L"statusbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->GetPos().top, wnd_->GetView()->GetPos().bottom);
    for (int id : {111, 112, 125}) EXPECT_TRUE(Control(id)->IsVisible()) << id;
    EXPECT_FALSE(Control(121)->IsVisible());
    Screenshot("reader-window-status-bar");

    const std::wstring chapterUrl = wnd_->GetView()->GetChapterUrl();
    ASSERT_NE(chapterUrl.find(L"/utf/c/2001/2"), std::wstring::npos) << testing::U(chapterUrl);
    const std::wstring version = GetVersionText();
    ClickControl(112);
    EXPECT_EQ(openedAddress(), L"http://product.test/help/cuowu?url=" + Encoded(chapterUrl) +
                                   L"&v=" + Encoded(version));
    ClickControl(125);
    EXPECT_EQ(openedAddress(), L"http://product.test/help/cuowu?url=&v=" + Encoded(version));
    EXPECT_EQ(g_desktop.Received().size(), 2u);
}

// 110 searches the book again with the main program: "-search=" and the
// book's name as stored for it when the hand-off had none; without a name
// nothing starts and the reader stays.
TEST_F(ReaderWindow, TheSearchButtonStartsTheMainProgramWithTheBooksName) {
    std::vector<std::vector<std::wstring>> started;
    wnd_->GetHooks().StartMainProgram = [&](const std::vector<std::wstring>& args) {
        started.push_back(args);
        return true;
    };
    ClickControl(110);
    testsupport::Idle(500);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(platform::IsWindow(window_));

    ShowChapter(L"2");
    const std::wstring stored = Db().GetStoryName(kSite, kBook);
    ASSERT_FALSE(stored.empty());
    ASSERT_TRUE(wnd_->GetSearchName().empty());
    ClickControl(110);
    ASSERT_TRUE(PumpUntil([&] { return !started.empty(); }, 5000));
    EXPECT_EQ(started[0], std::vector<std::wstring>{L"-search=" + stored});
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_); }, 5000));
    EXPECT_EQ(started.size(), 1u);
}

// The link 111 does the same with the name handed over, which wins over the
// stored one; the author is not part of the search.
TEST_F(ReaderWindow, TheLinkUnderTheTextSearchesWithTheNameHandedOver) {
    std::vector<std::vector<std::wstring>> started;
    wnd_->GetHooks().StartMainProgram = [&](const std::vector<std::wstring>& args) {
        started.push_back(args);
        return true;
    };
    ShowChapter(L"2");
    wnd_->SetSearchNames(L"交接的书名", L"某作者");
    ClickControl(111);
    ASSERT_TRUE(PumpUntil([&] { return !started.empty(); }, 5000));
    EXPECT_EQ(started[0], std::vector<std::wstring>{L"-search=交接的书名"});
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_); }, 5000));
}

// 2054: the main program stored reading settings it downloaded. Every style
// control takes the stored value, the font box too (the first item, the
// speed's third, when a value is not among the items), and none of it is
// sent back; a choice made afterwards is.
TEST_F(ReaderWindow, DownloadedSettingsReachTheStyleControlsAndAreNotSentBack) {
    ASSERT_TRUE(PumpUntil([&] { return wnd_->IsStyleReady(); }, 10000));
    int uploads = 0;
    wnd_->GetHooks().UploadSettings = [&] { ++uploads; };
    auto* fonts = Control(117)->As<ZRCombo>();
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->GetItemCount(), 1);
    ASSERT_EQ(fonts->GetComboItem(1)->GetText(), L"宋体");
    const std::wstring firstFont = fonts->GetComboItem(0)->GetText();
    const std::vector<ZRControl*>* schemes = wnd_->GetOptionGroup(100);
    ASSERT_NE(schemes, nullptr);
    struct Case {
        const wchar_t *font, *size, *speed, *wait, *scheme;
        std::wstring fontShown;
        const wchar_t *sizeShown, *speedShown, *waitShown;
        size_t option;
    } cases[] = {
        {L"宋体", L"24", L"10", L"30", L"夜间", L"宋体", L"大号", L"最快", L"30秒后翻页", 6},
        {L"没有的字体", L"15", L"7", L"99", L"未知", firstFont, L"最小", L"低速", L"不自动翻页", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::U(c.font));
        Db().SetFontName(c.font);
        Db().SetFontSize(c.size);
        Db().SetSpeed(c.speed);
        Db().SetScrollPageWaitTime(c.wait);
        Db().SetColorType(c.scheme);
        Send(kMsgReadingSettingsChanged, 0, 0);
        EXPECT_EQ(Control(117)->GetText(), c.fontShown);
        EXPECT_EQ(Control(118)->GetText(), c.sizeShown);
        EXPECT_EQ(Control(119)->GetText(), c.speedShown);
        EXPECT_EQ(Control(120)->GetText(), c.waitShown);
        EXPECT_TRUE(static_cast<ZROption*>((*schemes)[c.option])->IsSelected());
        EXPECT_EQ(uploads, 0);
    }
    Control(118)->As<ZRCombo>()->SelectItem(3);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Db().GetFontSize(), L"20");
}

// The fetcher's request thread reads the chapter list again and turns the
// refresh button back on: both reach the window on its own thread, the list
// read for the book the window shows.
TEST_F(ReaderWindow, ARequestThreadReloadsTheChapterListAndEnablesRefresh) {
    ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
    std::vector<MCChapterRecord> stored;
    Db().GetChapters(kSite, kBook, stored);
    ASSERT_FALSE(stored.empty());
    wnd_->SetBook(kSite, kBook);
    wnd_->ShowChapterList(true);
    wnd_->SetListMode(false);
    wnd_->EnableRefresh(false);
    ASSERT_TRUE(PumpUntil([&] { return !Control(105)->IsEnabled(); }, 5000));
    auto* list = static_cast<ZRContainer*>(Control(131));
    ASSERT_EQ(list->GetCount(), 0);

    std::thread request([&] {
        wnd_->ReloadChapterList();
        wnd_->EnableRefresh(true);
    });
    request.join();
    EXPECT_TRUE(
        PumpUntil([&] { return list->GetCount() == static_cast<int>(stored.size()); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return Control(105)->IsEnabled(); }, 5000));
    EXPECT_EQ(wnd_->GetView()->GetChapters().size(), stored.size());
}

// The page's refresh goes the refresh button's way: the button is disabled
// until the chapter has been fetched again; in local reading the page's
// refresh asks for a text file and shows the one chosen.
TEST_F(ReaderWindow, ThePagesRefreshGoesTheWayOfTheRefreshButton) {
    ShowChapter(L"2");
    ASSERT_TRUE(PumpUntil([&] { return Control(105)->IsEnabled(); }, 5000));
    const int before = World().sites.CountRequests("/utf/c/2001/2.html");
    World().sites.SetDelayMs(1500);
    Eval(L"window.external.ReaderRefresh(), 'ok'");
    EXPECT_TRUE(PumpUntil([&] { return !Control(105)->IsEnabled(); }, 5000));
    EXPECT_TRUE(PumpUntil(
        [&] { return World().sites.CountRequests("/utf/c/2001/2.html") > before; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return Control(105)->IsEnabled(); }, 15000));
    World().sites.SetDelayMs(0);

    namespace fs = std::filesystem;
    const fs::path file = fs::path(testing::U(GetDataFolder())) / "刷新.txt";
    std::ofstream(file, std::ios::binary) << "甲\r\n乙\r\n";
    int asked = 0;
    wnd_->GetHooks().ChooseFile = [&](std::wstring* chosen) {
        ++asked;
        *chosen = platform::Utf8ToWide(file.string());
        return true;
    };
    ReaderModes().LocalReadMode = true;
    Eval(L"window.external.ReaderRefresh(), 'ok'");
    ASSERT_TRUE(WaitForPage(L"Content_Local.html",
                            L"document.getElementById('text').textContent == '甲乙'"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(wnd_->GetView()->IsLocalFileMode());
}

struct ModeCase {
    bool list;
    bool local;
    bool onShelf;
    std::vector<int> shown;
    std::vector<int> hidden;
};

TEST_F(ReaderWindow, ToolbarFollowsContentsChapterAndLocalMode) {
    const ModeCase cases[] = {
        // Reading a chapter of a book from a site.
        {false, false, false, {106, 107, 108, 105, 110, 138}, {109, 134, 135, 136, 137, 114}},
        // Its contents, not on the shelf: continue, export, order, add.
        {true, false, false, {109, 134, 135, 137, 105, 110}, {106, 107, 108, 136, 138, 114, 132}},
        // On the shelf the add button goes.
        {true, false, true, {109, 134, 135}, {137, 136}},
        // A local file: no site commands, the local button while reading.
        {false, true, false, {114, 138}, {105, 106, 107, 108, 110, 109}},
        {true, true, false, {109}, {105, 106, 107, 108, 110, 114}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "list " << c.list << " local " << c.local << " shelf " << c.onShelf);
        ReaderModes().LocalReadMode = c.local;
        if (c.onShelf) {
            ASSERT_TRUE(Db().AddToShelf(MakeBookKey(kSite, kBook), kSite, kBook));
        } else {
            Db().RemoveFromShelf(kSite, kBook);
        }
        wnd_->SetBook(kSite, kBook);
        wnd_->SetListMode(c.list);
        EXPECT_EQ(wnd_->GetView()->IsListMode(), c.list);
        for (int id : c.shown) EXPECT_TRUE(Control(id)->IsVisible()) << id;
        for (int id : c.hidden) EXPECT_FALSE(Control(id)->IsVisible()) << id;
        // The style bar's labels only stand beside their boxes.
        for (const wchar_t* label : {L"fontlabel", L"speedlabel", L"themelabel"}) {
            ZRControl* control = wnd_->FindControlByName(label);
            ASSERT_TRUE(control);
            EXPECT_EQ(control->IsVisible(), !c.list);
        }
        if (c.list && !c.local && !c.onShelf) Screenshot("reader-window-contents-mode");
    }
}

TEST_F(ReaderWindow, AtTheEndsOfTheBookItOffersTheContents) {
    std::vector<std::wstring> asked;
    bool answer = false;
    wnd_->GetHooks().Ask = [&](const std::wstring& caption, const std::wstring& text) {
        asked.push_back(caption + L"|" + text);
        return answer;
    };
    wnd_->GetView()->SetPreferCache(true);
    testing::WriteCachedChapter(kSite, kBook, L"6", L"<p>终章</p>");
    wnd_->SetBook(kSite, kBook);
    wnd_->SetListMode(false);
    wnd_->GetView()->OpenChapter(kSite, kBook, L"6");
    wnd_->GetView()->NextChapter();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"已到最后一章|当前章节已是最后一章，您想跳转到目录页吗？");
    EXPECT_FALSE(wnd_->GetView()->IsListMode());  // "no" keeps the chapter

    answer = true;
    wnd_->GetView()->NextChapter();
    EXPECT_TRUE(wnd_->GetView()->IsListMode());
    EXPECT_TRUE(wnd_->GetView()->GetChapterID().empty());

    // In local reading a "yes" changes nothing.
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>首章</p>");
    wnd_->SetListMode(false);
    wnd_->GetView()->OpenChapter(kSite, kBook, L"1");
    ReaderModes().LocalReadMode = true;
    wnd_->GetView()->PreviousChapter();
    EXPECT_FALSE(wnd_->GetView()->IsListMode());
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), L"1");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], L"已到第一章|当前章节已是第一章，您想跳转到目录页吗？");

    // A disabled window asks nothing.
    platform::EnableWindow(window_, false);
    wnd_->OnLastChapter();
    EXPECT_EQ(asked.size(), 3u);
    platform::EnableWindow(window_, true);
}

TEST_F(ReaderWindow, ZoomNoticeShowsWhileThePageIsZoomed) {
    wnd_->OnZoomChanged(10);
    EXPECT_TRUE(Control(127)->IsVisible());
    wnd_->OnZoomChanged(0);
    EXPECT_FALSE(Control(127)->IsVisible());
    wnd_->OnZoomChanged(-80);
    EXPECT_TRUE(Control(127)->IsVisible());
}

TEST_F(ReaderWindow, TheChapterListBringsTheCurrentChapterIntoSight) {
    // A book long enough that the list scrolls.
    std::vector<MCChapterRecord> many;
    for (int i = 0; i < 80; ++i) {
        MCChapterRecord r;
        r.SiteID = kSite;
        r.ArticleID = kBook;
        r.ChapterID = L"c" + std::to_wstring(i);
        r.ChapterName = L"第" + std::to_wstring(i + 1) + L"章";
        many.push_back(r);
    }
    wnd_->SetBook(kSite, kBook);
    wnd_->GetView()->SetChapters(many);
    wnd_->ShowChapterList(true);
    wnd_->SetListMode(false);
    wnd_->FillChapterList();
    testsupport::Idle(200);
    auto* list = static_cast<ZRContainer*>(Control(131));
    ASSERT_EQ(list->GetCount(), 80);

    // Visible already: nothing moves.
    wnd_->GetView()->SetChapterID(L"c2");
    wnd_->ScrollChapterList();
    EXPECT_EQ(list->GetScrollPos().cy, 0);

    // Far below: it comes to the top.
    wnd_->GetView()->SetChapterID(L"c60");
    wnd_->ScrollChapterList();
    testsupport::Idle(100);
    EXPECT_GT(list->GetScrollPos().cy, 0) << "range " << list->GetScrollRange().cy;
    const ZRRect row = list->GetItemAt(60)->GetPos();
    const ZRRect area = list->GetPos();
    EXPECT_GE(row.top, area.top);
    EXPECT_LE(row.bottom, area.bottom);

    // An id that is not in the book moves nothing.
    wnd_->OnZoomChanged(10);
    Screenshot("reader-window-chapter-pane");
    const int before = list->GetScrollPos().cy;
    wnd_->GetView()->SetChapterID(L"none");
    wnd_->ScrollChapterList();
    EXPECT_EQ(list->GetScrollPos().cy, before);
}

TEST_F(ReaderWindow, CtrlAndTheWheelZoomThePageWithinItsBounds) {
    ShowChapter(L"1");
    const platform::WParam up = platform::MakeWParam(platform::MK_CONTROL, platform::WHEEL_DELTA);
    const platform::WParam down =
        platform::MakeWParam(platform::MK_CONTROL, -platform::WHEEL_DELTA);
    struct Case {
        int from;
        platform::WParam wheel;
        int to;
    };
    const Case cases[] = {{0, up, 10},      {990, up, 1000},  {1000, up, 1000},
                          {-70, down, -80}, {-80, down, -80}, {20, down, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        wnd_->GetView()->SetZoom(c.from);
        ToBrowser(platform::WM_MOUSEWHEEL, c.wheel);
        EXPECT_EQ(wnd_->GetView()->GetZoom(), c.to);
    }
    // The page took the last one and it is stored; the notice shows.
    EXPECT_TRUE(PumpUntil([] { return Db().GetContentPageZoom() == 10; }, 5000));
    EXPECT_EQ(Eval(L"document.body.style.zoom"), L"1.1");
    EXPECT_TRUE(Control(127)->IsVisible());
    // Without Ctrl the wheel only scrolls.
    ToBrowser(platform::WM_MOUSEWHEEL, platform::MakeWParam(0, platform::WHEEL_DELTA));
    EXPECT_EQ(wnd_->GetView()->GetZoom(), 10);

    // Ctrl+0 from the keyboard sets the zoom back.
    wnd_->GetView()->SetFocus();
    testsupport::Idle(200);
    testsupport::Xdo("key ctrl+0");
    EXPECT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetZoom() == 0; }, 5000));
    EXPECT_TRUE(PumpUntil([] { return Db().GetContentPageZoom() == 0; }, 5000));
    EXPECT_FALSE(Control(127)->IsVisible());
}

TEST_F(ReaderWindow, KeysAndClicksOnTheChapterPage) {
    ShowChapter(L"2");
    Screenshot("reader-window-chapter");
    // Arrow keys turn the page, Enter opens the contents.
    ToBrowser(platform::WM_KEYUP, platform::VK_RIGHT);
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), L"3");
    ToBrowser(platform::WM_KEYUP, platform::VK_LEFT);
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), L"2");

    // A double click starts automatic scrolling, a click stops it; the real
    // pointer reaches the view through the page.
    const ZRRect r = wnd_->GetView()->GetPos();
    platform::Rect window_rect;
    platform::GetWindowRect(window_, &window_rect);
    const int x = window_rect.left + (r.left + r.right) / 2;
    const int y = window_rect.top + (r.top + r.bottom) / 2;
    testsupport::Xdo(testsupport::At(x, y) + " click --repeat 2 --delay 80 1");
    EXPECT_TRUE(PumpUntil([&] { return wnd_->GetView()->IsAutoScroll(); }, 5000));
    testsupport::Idle(600);
    testsupport::Xdo("click 1");
    EXPECT_TRUE(PumpUntil([&] { return !wnd_->GetView()->IsAutoScroll(); }, 5000));

    // F11 from the page goes to the window: full screen through the page and
    // back with Esc.
    ToBrowser(platform::WM_KEYDOWN, platform::VK_F1 + 10);
    EXPECT_TRUE(PumpUntil([&] { return wnd_->IsFullScreen(); }, 5000));
    ToBrowser(platform::WM_KEYDOWN, platform::VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !wnd_->IsFullScreen(); }, 5000));

    ToBrowser(platform::WM_KEYUP, platform::VK_RETURN);
    EXPECT_TRUE(wnd_->GetView()->IsListMode());
    EXPECT_TRUE(wnd_->GetView()->GetChapterID().empty());
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    // On the contents the arrows do nothing.
    ToBrowser(platform::WM_KEYUP, platform::VK_RIGHT);
    EXPECT_TRUE(wnd_->GetView()->GetChapterID().empty());
}

// Each real press of F11 or Esc reaches the window once, however close the
// presses come (the web view hands keys it does not use back to the window
// system, and that copy is no second press): on the chapter page each press
// asks the page once to change full screen, and on the contents each press
// changes it once.
TEST_F(ReaderWindow, EachPressOfF11AndEscActsOnce) {
    ShowChapter(L"2");
    const auto focusView = [&] {
        wnd_->GetView()->SetFocus();
        // The key goes where the focus is: a loaded X server may give it to
        // the view late.
        PumpUntil([&] { return ViewHasFocus(); }, 5000);
        testsupport::Idle(200);
    };
    // Counts the window's calls of the page's full-screen functions.
    ASSERT_EQ(Eval(L"(function(){window.fullScreenCalls=0;var f=fullScreen,q=quitFullScreen;"
                   L"fullScreen=function(){++fullScreenCalls;f();};"
                   L"quitFullScreen=function(){++fullScreenCalls;q();};return 'ok';})()"),
              L"ok");
    const auto calls = [&] { return Eval(L"String(window.fullScreenCalls)"); };
    // A loaded machine can hold a key in the web process for seconds: the
    // next press is not sent before this one arrived, and whatever copy of
    // it came late would have arrived after a second more.
    const auto press = [&](const std::string& keys, const std::wstring& callsAfter) {
        focusView();
        testsupport::Xdo("key --delay 150 " + keys);
        EXPECT_TRUE(PumpUntil([&] { return calls() == callsAfter; }, 20000)) << keys;
        testsupport::Idle(1200);
        EXPECT_EQ(calls(), callsAfter) << keys;
    };
    press("F11", L"1");
    EXPECT_TRUE(PumpUntil([&] { return wnd_->IsFullScreen(); }, 5000));
    press("Escape", L"2");
    EXPECT_TRUE(PumpUntil([&] { return !wnd_->IsFullScreen(); }, 5000));
    // Esc outside full screen does nothing.
    press("Escape", L"2");
    // Two presses a moment apart are two presses (which state they end in
    // depends on how soon the page answered the first).
    press("F11 F11", L"4");

    wnd_->GetView()->ShowChapterList();
    wnd_->SetFullScreen(false);
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    const auto pressOnContents = [&](const std::string& keys, bool fullAfter) {
        focusView();
        testsupport::Xdo("key --delay 150 " + keys);
        EXPECT_TRUE(PumpUntil([&] { return wnd_->IsFullScreen() == fullAfter; }, 20000)) << keys;
        testsupport::Idle(1200);
        EXPECT_EQ(wnd_->IsFullScreen(), fullAfter) << keys;
    };
    pressOnContents("F11", true);
    pressOnContents("F11", false);
    pressOnContents("F11 F11 F11", true);
    pressOnContents("Escape", false);
}

// The style bar fits from the window's smallest width up: the last button
// keeps its width inside the bar's right margin and no control overlaps the
// next.
TEST_F(ReaderWindow, TheStyleBarFitsAtTheSmallestWidth) {
    for (int width : {950, 1100}) {
        platform::SetWindowPos(window_, nullptr, 0, 0, width, 660, platform::SWP_NOZORDER);
        testsupport::Idle(400);
        platform::Rect client;
        platform::GetClientRect(window_, &client);
        ZRControl* custom = Control(133);
        ASSERT_NE(custom, nullptr);
        const ZRRect button = custom->GetPos();
        EXPECT_EQ(button.right - button.left, 64) << width;
        EXPECT_LE(button.right, client.right - 16) << width;
        int previous = 0;
        for (int id : {117, 118, 119, 120, 115, 133}) {
            const ZRRect r = Control(id)->GetPos();
            EXPECT_GE(r.left, previous) << width << " " << id;
            EXPECT_GT(r.right, r.left) << width << " " << id;
            previous = r.right;
        }
        Screenshot("reader-window-stylebar-" + std::to_string(width));
    }
}

// The contents have no style controls: their bar goes with them, and the
// page starts right under the toolbar; a chapter brings the bar back.
TEST_F(ReaderWindow, NoEmptyRowStaysUnderTheToolbar) {
    wnd_->SetBook(kSite, kBook);
    ZRControl* bar = wnd_->FindControlByName(L"stylebar");
    ZRControl* toolRule = wnd_->FindControlByName(L"toolrule");
    ZRControl* styleRule = wnd_->FindControlByName(L"stylerule");
    ASSERT_TRUE(bar && toolRule && styleRule);
    for (const bool list : {true, false, true}) {
        SCOPED_TRACE(list ? "contents" : "chapter");
        wnd_->SetListMode(list);
        testsupport::Idle(300);
        EXPECT_EQ(bar->IsVisible(), !list);
        const int pageTop = wnd_->GetView()->GetPos().top;
        EXPECT_EQ(pageTop, list ? toolRule->GetPos().bottom : styleRule->GetPos().bottom);
        const ZRRect barRect = bar->GetPos();
        EXPECT_EQ(pageTop - toolRule->GetPos().bottom, list ? 0 : barRect.bottom - barRect.top + 1);
        if (list) Screenshot("reader-window-contents-no-band");
    }
}

// A book's title with its chapter and site, as a chapter of a site's book
// shows it, is read whole in the title row at the window's usual size; a
// longer one shows whole as the row's tip.
TEST_F(ReaderWindow, AUsualTitleFitsItsRow) {
    platform::SetWindowPos(window_, nullptr, 0, 0, 1100, 720, platform::SWP_NOZORDER);
    ShowChapter(L"2");
    ASSERT_FALSE(wnd_->GetView()->GetBookSiteName().empty());
    const std::wstring title = ReaderTitleText(L"长河落日", L"第1章 长河落日");
    wnd_->SetTitle(title);
    testsupport::Idle(400);
    ZRControl* label = Control(100);
    ASSERT_NE(label, nullptr);
    const std::wstring shown = label->GetText();
    const std::wstring line = title + L"      来源站点: " + wnd_->GetView()->GetBookSiteName();
    EXPECT_EQ(shown, L"  -  " + line);
    EXPECT_EQ(label->GetToolTip(), line);
    platform::FontPtr font = wnd_->Fonts().GetFontByName(L"title");
    ASSERT_NE(font, nullptr);
    platform::DeviceContext dc;
    dc.SelectFont(font);
    const ZRRect r = label->GetPos();
    EXPECT_LE(dc.GetTextExtent(shown).cx, r.right - r.left) << testing::U(shown);
    Screenshot("reader-window-usual-title");
}

// A chapter named with an '&' shows it once, in the title row and in the
// chapter list, as the book and its site do.
TEST_F(ReaderWindow, AChapterNamedWithAnAmpersandShowsItAsItIs) {
    {
        MCAddChapterTransaction transaction(Db());
        Db().SaveChapter(kSite, kBook, L"77", L"", L"X&Y", L"", 1000);
    }
    wnd_->GetView()->SetStoryTexts(L"风&雨", L"林深");
    MCChapterList* list = OpenChapterList();
    ASSERT_NE(list, nullptr);
    ShowChapter(L"77");
    ASSERT_NE(list->Selected(), nullptr);
    EXPECT_EQ(list->Selected()->Chapter().ChapterID, L"77");
    EXPECT_EQ(list->Selected()->Label()->GetText(), L"X&Y");
    EXPECT_EQ(list->Selected()->Label()->GetToolTip(), L"X&Y");
    const std::wstring line =
        L"《风&雨》--X&Y      来源站点: " + wnd_->GetView()->GetBookSiteName();
    EXPECT_EQ(Control(100)->GetText(), L"  -  " + line);
    EXPECT_EQ(Control(100)->GetToolTip(), line);
    Screenshot("reader-window-ampersand-chapter");
}

// Shown or hidden, a bar moves what lies below it at once, not at the next
// paint.
TEST_F(ReaderWindow, ControlsShownOrHiddenAreLaidOutAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> change;
        int moves;  // the reading view's top: 1 down, -1 up
    };
    const Case cases[] = {
        {"contents hide the style bar", [&] { wnd_->SetListMode(true); }, -1},
        {"a chapter shows it again", [&] { wnd_->SetListMode(false); }, 1},
        {"the zoom notice shows", [&] { wnd_->OnZoomChanged(10); }, 1},
        {"and goes", [&] { wnd_->OnZoomChanged(0); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Idle(300);
        const int before = wnd_->GetView()->GetPos().top;
        c.change();
        const int atOnce = wnd_->GetView()->GetPos().top;
        testsupport::Idle(300);
        EXPECT_EQ(atOnce, wnd_->GetView()->GetPos().top);
        EXPECT_EQ(atOnce > before ? 1 : atOnce < before ? -1 : 0, c.moves);
    }
}

// A stored place that cannot be used (none, too narrow, off the screen):
// the window takes its smallest width and 650 pixels, in the middle of the
// work area.
TEST_F(ReaderWindow, WithoutAUsablePlaceTheWindowOpensAtItsFallbackSizeCentred) {
    const platform::Rect work = platform::GetWorkArea(window_);
    struct Case {
        const char* what;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"nothing stored", 0, 0, 0, 0},
        {"too narrow", 100, 100, 1000, 800},
        {"off the screen", static_cast<int>(work.right) + 10, 100,
         static_cast<int>(work.right) + 1210, 900},
    };
    const std::wstring ini = GetSettingsIniPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::IniWriteString(ini, L"WindowExReader", L"Left", std::to_wstring(c.left));
        platform::IniWriteString(ini, L"WindowExReader", L"Top", std::to_wstring(c.top));
        platform::IniWriteString(ini, L"WindowExReader", L"Right", std::to_wstring(c.right));
        platform::IniWriteString(ini, L"WindowExReader", L"Bottom", std::to_wstring(c.bottom));
        platform::IniWriteString(ini, L"WindowExReader", L"FullScrren", L"0");
        platform::SetWindowPos(window_, nullptr, 10, 10, 1200, 800, platform::SWP_NOZORDER);
        wnd_->RestoreWindowPos();
        testsupport::Idle(200);
        const platform::Rect r = RectOf(window_);
        EXPECT_EQ(r.right - r.left, 950);
        EXPECT_EQ(r.bottom - r.top, 650);
        EXPECT_EQ(r.left, work.left + (work.right - work.left - 950) / 2);
        EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 650) / 2);
    }
}

// A title longer than its row ends in "..." inside the label: no glyph is
// cut at the label's edge, under the buttons that follow it.
TEST_F(ReaderWindow, ALongTitleEndsInsideItsRow) {
    platform::SetWindowPos(window_, nullptr, 0, 0, 960, 660, platform::SWP_NOZORDER);
    wnd_->SetTitle(
        L"《长河落日长河落日长河落日》--第一千二百三十四章 长河之十二长河之十二长河之十二");
    testsupport::Idle(600);
    ZRControl* title = Control(100);
    ASSERT_NE(title, nullptr);
    const ZRRect r = title->GetPos();
    platform::Rect window_rect;
    platform::GetWindowRect(window_, &window_rect);
    ASSERT_GT(r.right - r.left, 40);
    // The label's last two columns, over the height of a line of text.
    const int middle = window_rect.top + (r.top + r.bottom) / 2;
    const std::string strip = testsupport::RunCommand(
        "import -window root -crop 2x16+" + std::to_string(window_rect.left + r.right - 2) + "+" +
        std::to_string(middle - 8) + " -depth 8 txt:- 2>/dev/null");
    int inked = 0;
    int pixels = 0;
    std::istringstream lines(strip);
    for (std::string line; std::getline(lines, line);) {
        // "x,y: (r,g,b)  #RRGGBB  srgb(...)"; the first line is a header.
        const size_t at = line.find(" #");
        if (line.rfind("#", 0) == 0 || at == std::string::npos || at + 4 > line.size()) continue;
        ++pixels;
        if (std::stoi(line.substr(at + 2, 2), nullptr, 16) < 160) ++inked;  // dark text
    }
    ASSERT_EQ(pixels, 32) << strip;
    EXPECT_EQ(inked, 0) << strip;
    Screenshot("reader-window-long-title");
}

TEST_F(ReaderWindow, ALocalTextFileIsShownAsTextAndKeepsItsPlace) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::U(GetDataFolder())) / "本地";
    fs::create_directories(folder);
    std::string body =
        "\xEF\xBB\xBF第一行\r\n<b>不是粗体</b> & <script>document.title='x'</script>\r\n";
    body += "单独换行\n续行\r\n";
    for (int i = 0; i < 300; ++i) body += "很长的一行文字，用来让页面可以滚动。\r\n";
    {
        std::ofstream(folder / "小说.txt", std::ios::binary) << body;
        std::ofstream(folder / "大写.TXT", std::ios::binary) << body;
    }
    ReaderModes().LocalReadMode = true;
    wnd_->SetListMode(false);
    wnd_->GetView()->SetLocalFileMode(true);
    wnd_->GetView()->ReadLocalFile(platform::Utf8ToWide((folder / "小说.txt").string()));
    ASSERT_TRUE(WaitForPage(L"Content_Local.html", L"document.getElementById('text') != null"));
    EXPECT_EQ(Eval(L"document.querySelector('h1').textContent"), L"小说");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#text b, #text script').length"), L"0");
    EXPECT_NE(Eval(L"document.getElementById('text').textContent").find(L"<b>不是粗体</b>"),
              std::wstring::npos);
    // CR LF and a lone LF are each one line break.
    EXPECT_EQ(Eval(L"document.getElementById('text').innerHTML.split('<br>')[2]"), L"单独换行");
    EXPECT_EQ(Eval(L"document.getElementById('text').innerHTML.split('<br>')[3]"), L"续行");
    EXPECT_NE(Eval(L"document.title"), L"x");
    Screenshot("reader-local-file");

    // Its place is kept by file title when the reader closes, and found
    // again when the file opens once more.
    Eval(L"window.scrollTo(0, 400), 1");
    ASSERT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetVScroll() >= 300; }, 5000));
    wnd_->GetView()->SavePositionOnClose();
    const std::wstring scroll = MCSettings::GetDownloadDir() + L"LocalRead/Scroll.ini";
    EXPECT_EQ(platform::IniGetInt(scroll, L"小说", L"VScroll", 0), wnd_->GetView()->GetVScroll());
    // Back at the top, as the view has heard, so that only the kept place
    // can bring the page down again.
    Eval(L"window.scrollTo(0, 0), 1");
    ASSERT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetVScroll() == 0; }, 5000));
    wnd_->GetView()->ReadLocalFile(platform::Utf8ToWide((folder / "小说.txt").string()));
    EXPECT_TRUE(PumpUntil([&] { return Eval(L"String(window.scrollY >= 300)") == L"true"; }, 8000));

    // The extension counts in any letter case; another one is not shown.
    wnd_->GetView()->ReadLocalFile(platform::Utf8ToWide((folder / "大写.TXT").string()));
    ASSERT_TRUE(
        WaitForPage(L"Content_Local.html", L"document.querySelector('h1').textContent == '大写'"));
    { std::ofstream(folder / "网页.htm", std::ios::binary) << body; }
    wnd_->GetView()->ReadLocalFile(platform::Utf8ToWide((folder / "网页.htm").string()));
    testsupport::Idle(500);
    EXPECT_EQ(Eval(L"document.querySelector('h1').textContent"), L"大写");
}

// "Import a local book" while a book of a site is read: the window keeps
// nothing of the book (its site in the title row, its chapters, its
// commands). A book handed over afterwards is read as a book again.
TEST_F(ReaderWindow, ALocalFileOpenedAfterABookShowsNothingOfTheBook) {
    MCChapterList* list = OpenChapterList();
    ShowChapter(L"2");
    ASSERT_FALSE(wnd_->GetView()->GetBookSiteName().empty());
    ASSERT_GT(list->GetCount(), 0);
    ASSERT_TRUE(Control(132)->IsVisible());

    namespace fs = std::filesystem;
    const fs::path file = fs::path(testing::U(GetDataFolder())) / "风&雨.txt";
    std::ofstream(file, std::ios::binary) << "风起\r\n雨落\r\n";
    wnd_->GetHooks().ChooseFile = [&](std::wstring* chosen) {
        *chosen = platform::Utf8ToWide(file.string());
        return true;
    };
    // What a second reader started with "-localread" sends.
    platform::PostMessage(window_, kMsgLocalRead, 0, 0);
    ASSERT_TRUE(WaitForPage(L"Content_Local.html",
                            L"document.getElementById('text').textContent == '风起雨落'"));
    EXPECT_EQ(Control(100)->GetText(), L"  -  风&雨");
    EXPECT_EQ(Control(100)->GetToolTip(), L"风&雨");
    EXPECT_EQ(list->GetCount(), 0);
    for (int id : {105, 106, 107, 108, 110, 111, 132, 139}) {
        EXPECT_FALSE(Control(id)->IsVisible()) << id;
    }
    EXPECT_TRUE(Control(114)->IsVisible());
    Screenshot("reader-local-file-after-a-book");

    testing::WriteCachedChapter(kSite, kBook, L"3", L"<p>正文 3</p>");
    ZRDataShare share;
    ASSERT_TRUE(share.Open());
    ASSERT_TRUE(share.Set({kSite, kBook, L"3", L"星河彼岸", L"林深", L"", L""}, 0));
    platform::PostMessage(window_, kMsgOpenHandedBook, 0, 0);
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').textContent == '正文 3'"));
    share.Clear();
    EXPECT_FALSE(ReaderModes().LocalReadMode);
    EXPECT_FALSE(wnd_->GetView()->IsLocalFileMode());
    EXPECT_EQ(list->GetCount(), static_cast<int>(wnd_->GetView()->GetChapters().size()));
    EXPECT_NE(Control(100)->GetText().find(L"来源站点: "), std::wstring::npos);
    for (int id : {105, 106, 107, 108, 110, 132}) EXPECT_TRUE(Control(id)->IsVisible()) << id;
    EXPECT_FALSE(Control(114)->IsVisible());
}

TEST_F(ReaderWindow, LocalReadingAsksForAFileAndEndsWhenNoneIsChosen) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(testing::U(GetDataFolder())) / "短篇.txt";
    std::ofstream(file, std::ios::binary) << "一行\r\n两行\r\n";
    int asked = 0;
    wnd_->GetHooks().ChooseFile = [&](std::wstring* path) {
        ++asked;
        *path = platform::Utf8ToWide(file.string());
        return true;
    };
    // A second reader started with "-localread" sends 2037.
    platform::PostMessage(window_, kMsgLocalRead, 0, 0);
    ASSERT_TRUE(WaitForPage(L"Content_Local.html",
                            L"document.getElementById('text').textContent == '一行两行'"))
        << testing::U(wnd_->GetView()->GetLocationUrl()) << " "
        << testing::U(Eval(L"document.getElementById('text').innerHTML")) << " asked " << asked;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ReaderModes().LocalReadMode);
    EXPECT_TRUE(wnd_->GetView()->IsLocalFileMode());

    // Refresh in local reading asks again; no choice closes the reader.
    wnd_->GetHooks().ChooseFile = [&](std::wstring*) {
        ++asked;
        return false;
    };
    platform::PostMessage(window_, kMsgLocalOrRefresh, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_); }, 5000));
    EXPECT_EQ(asked, 2);
}

TEST_F(ReaderWindow, TheDesktopChooserOpensATextFile) {
    namespace fs = std::filesystem;
    // The path is typed with xdotool, which drops letters outside the
    // keyboard's own map now and then: an ASCII path keeps the typing sure.
    char folder[] = "/tmp/tomel-chooser-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path file = fs::path(folder) / "chosen.txt";
    std::ofstream(file, std::ios::binary) << "x";
    // The user types the file's path into the chooser.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        testsupport::RunCommand("import -window root " +
                                std::string(std::getenv("TOMEL_SCREENSHOT_DIR")
                                                ? std::getenv("TOMEL_SCREENSHOT_DIR")
                                                : "/tmp") +
                                "/reader-file-chooser.png 2>/dev/null");
        testsupport::RunCommand("xdotool key ctrl+l 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::RunCommand("xdotool type --delay 20 '" + file.string() + "' 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::RunCommand("xdotool key Return 2>/dev/null");
    });
    std::wstring chosen;
    const bool ok = ChooseLocalTextFile(window_, &chosen);
    user.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(chosen, platform::Utf8ToWide(file.string()));
    EXPECT_TRUE(platform::IsWindowEnabled(window_));

    // Escape is no choice.
    std::thread leave([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        testsupport::RunCommand("xdotool key Escape 2>/dev/null");
    });
    EXPECT_FALSE(ChooseLocalTextFile(window_, &chosen));
    leave.join();
    fs::remove_all(folder);
}

TEST_F(ReaderWindow, TheChapterListOpensTheChosenChapterAndTheWindowFollowsTheScheme) {
    ShowChapter(L"2");
    MCChapterList* list = OpenChapterList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetCount(), 3);
    wnd_->SelectChapter(L"2");
    ASSERT_NE(list->Selected(), nullptr);
    EXPECT_EQ(list->Selected()->Chapter().ChapterID, L"2");

    // A click on an item opens its chapter; the page marks it in the list.
    auto* third =
        static_cast<MCChapterListItem*>(list->GetItemAt(list->IndexOf(list->Selected()) + 1));
    const std::wstring next = third->Chapter().ChapterID;
    testing::WriteCachedChapter(kSite, kBook, next, L"<p>正文 " + next + L"</p>");
    ZREventMsg click;
    ASSERT_TRUE(third->Label()->Activate(click));
    EXPECT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetChapterID() == next; }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return list->Selected() == third; }, 5000));
    EXPECT_TRUE(third->Chapter().HaveRead);

    // The style controls come alive once the font list is there.
    ASSERT_TRUE(PumpUntil([&] { return wnd_->IsStyleReady(); }, 10000));
    EXPECT_TRUE(Control(117)->IsEnabled());
    EXPECT_FALSE(Control(117)->GetText().empty());
    EXPECT_EQ(Control(118)->GetText(), L"中号");
    const std::vector<ZRControl*>* schemes = wnd_->GetOptionGroup(100);
    ASSERT_NE(schemes, nullptr);
    ASSERT_EQ(schemes->size(), 7u);
    struct Case {
        int option;
        const wchar_t* name;
        bool dark;
    } cases[] = {{6, L"夜间", true}, {1, L"水蓝", false}, {0, L"灰白", false}};
    for (const Case& c : cases) {
        static_cast<ZROption*>((*schemes)[c.option])->Selected(true);
        EXPECT_EQ(Db().GetColorType(), c.name);
        const std::uint32_t bar = wnd_->FindControlByName(L"toolbar")->GetBkColor();
        EXPECT_EQ((bar & 0xFFu) < 0x80u, c.dark) << testing::U(c.name);
        EXPECT_EQ(Control(132)->GetBkColor(), bar);
        // The font box's list opens in the bar's colours, its items in the
        // bar's text colour (not a light list over a dark page).
        auto* fonts = dynamic_cast<ZRCombo*>(Control(117));
        ASSERT_NE(fonts, nullptr);
        wchar_t colour[12];
        std::swprintf(colour, 12, L"#%08X", bar);
        EXPECT_NE(fonts->GetDropBoxAttributes().find(colour), std::wstring::npos)
            << testing::U(fonts->GetDropBoxAttributes());
        ASSERT_NE(fonts->GetComboItem(0), nullptr);
        EXPECT_EQ(fonts->GetComboItem(0)->GetTextColor(), Control(117)->GetTextColor());
        Screenshot("reader-scheme-" + std::to_string(c.option));
    }
}

// A chapter's name shows as a tip over the chapter list. The tip goes when
// the pointer moves on into the reading text (a web view, which takes the
// pointer itself), and when the chapter is clicked; the hover that follows
// the click brings it back no more while the pointer rests there.
TEST_F(ReaderWindow, AChapterTipGoesWithAClickAndWithThePointerIntoTheText) {
    ChapterTipGoes("reader-chapter-tip");
}

// The same under a window manager, which hands the pointer and the focus
// between windows itself.
class ManagedReaderWindow : public ReaderWindow {
protected:
    bool Managed() const override { return true; }
};

TEST_F(ManagedReaderWindow, AChapterTipGoesWithAClickAndWithThePointerIntoTheText) {
    ChapterTipGoes("reader-managed-chapter-tip");
}

// A window manager keeps windows from going above the screen: full screen
// is still the reading view alone.
TEST_F(ManagedReaderWindow, FullScreenShowsOnlyTheReadingViewAndComesBack) {
    FullScreenAndBack("reader-managed-full-screen", false);
}

TEST_F(ManagedReaderWindow, EscRightAfterF11ComesBackToThePlaceBefore) {
    FullScreenForAMoment();
}

// A chapter's name shows as the contents page's tip; a click on the chapter
// opens it, and the tip goes with the contents while the pointer rests.
TEST_F(ReaderWindow, AChapterOpenedFromTheContentsTakesThePagesTipAway) {
    ContentsTipGoes("reader-contents-tip");
}

TEST_F(ManagedReaderWindow, AChapterOpenedFromTheContentsTakesThePagesTipAway) {
    ContentsTipGoes("reader-managed-contents-tip");
}

void ReaderWindow::ContentsTipGoes(const std::string& shot) {
    ShowChapter(L"2");
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 4"));
    const std::wstring at = Eval(
        L"(function () { var r = document.querySelectorAll('li a')[3].getBoundingClientRect();"
        L" return Math.round(r.left + 10) + ' ' + Math.round(r.top + r.height / 2); })()");
    const size_t blank = at.find(L' ');
    ASSERT_NE(blank, std::wstring::npos) << testing::U(at);
    const ZRRect view = wnd_->GetView()->GetPos();
    const platform::Rect window = RectOf(window_);
    const int x = window.left + view.left + std::stoi(at.substr(0, blank));
    const int y = window.top + view.top + std::stoi(at.substr(blank + 1));
    testsupport::Xdo(testsupport::At(x - 4, y));
    testsupport::Xdo(testsupport::At(x, y));
    ASSERT_TRUE(PumpUntil([] { return testsupport::ShownTooltips() > 0; }, 20000))
        << "no tip on the chapter link";
    Screenshot(shot);

    testsupport::Xdo("click 1");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('title').textContent.length > 0"));
    EXPECT_TRUE(PumpUntil([] { return testsupport::ShownTooltips() == 0; }, 5000))
        << "the contents page's tip stays over the chapter";
    testsupport::Idle(1500);
    EXPECT_EQ(testsupport::ShownTooltips(), 0);
    Screenshot(shot + "-after-click");
}

void ReaderWindow::ChapterTipGoes(const std::string& shot) {
    ShowChapter(L"2");
    MCChapterList* list = OpenChapterList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetCount(), 4);
    auto* first = static_cast<MCChapterListItem*>(list->GetItemAt(3));
    auto* second = static_cast<MCChapterListItem*>(list->GetItemAt(4));
    ASSERT_TRUE(PumpUntil([&] { return !second->Label()->GetPos().IsEmpty(); }, 5000));
    const auto tip = [&] { return platform::GetTooltipShownText(wnd_->GetToolTipWindow()); };
    platform::Rect tipRect{};
    std::string tipColour;
    // The pointer comes to rest on the item's name until its tip shows.
    const auto hover = [&](MCChapterListItem* item) {
        const ZRRect label = item->Label()->GetPos();
        const platform::Rect window = RectOf(window_);
        const int x = window.left + label.left + 60;
        const int y = window.top + (label.top + label.bottom) / 2;
        testsupport::Xdo(testsupport::At(x - 4, y));
        testsupport::Xdo(testsupport::At(x, y));
        if (!PumpUntil([&] { return tip() == item->Chapter().ChapterName; }, 5000)) {
            Screenshot(shot + "-no-tip");
            ADD_FAILURE() << "tip shown: " << testing::U(tip()) << " pointer at " << x << "," << y;
            return false;
        }
        testsupport::Idle(300);
        platform::GetWindowRect(wnd_->GetToolTipWindow(), &tipRect);
        tipColour = testsupport::ScreenPixel(tipRect.left + 2, tipRect.top + 2);
        return true;
    };
    // The screen itself, not only the window's state: where the tip was, it
    // is drawn no more.
    const auto tipOnScreen = [&] {
        testsupport::Idle(300);
        return testsupport::ScreenPixel(tipRect.left + 2, tipRect.top + 2) == tipColour;
    };
    const ZRRect text = wnd_->GetView()->GetPos();
    const platform::Rect window = RectOf(window_);

    ASSERT_TRUE(hover(first));
    ASSERT_TRUE(tipOnScreen()) << tipColour;
    Screenshot(shot);
    testsupport::Xdo(testsupport::At(window.left + (text.left + text.right) / 2,
                                     window.top + (text.top + text.bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return tip().empty(); }, 5000)) << testing::U(tip());
    EXPECT_FALSE(tipOnScreen()) << tipColour;

    const std::wstring chapter = second->Chapter().ChapterID;
    testing::WriteCachedChapter(kSite, kBook, chapter, L"<p>正文 " + chapter + L"</p>");
    ASSERT_TRUE(hover(second));
    testsupport::Xdo("click 1");
    EXPECT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetChapterID() == chapter; }, 5000));
    EXPECT_EQ(tip(), L"");
    testsupport::Idle(1000);  // several times the item's tip delay
    EXPECT_EQ(tip(), L"");
    EXPECT_FALSE(tipOnScreen()) << tipColour;
    Screenshot(shot + "-after-click");

    // With the new chapter on screen (the text holds the focus now), a tip
    // shown over the list still goes when the pointer moves on into the text.
    ASSERT_TRUE(hover(first));
    testsupport::Xdo(testsupport::At(window.left + (text.left + text.right) / 2,
                                     window.top + (text.top + text.bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return tip().empty(); }, 5000)) << testing::U(tip());
    EXPECT_FALSE(tipOnScreen()) << tipColour;
    Screenshot(shot + "-over-new-chapter");
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

class ReaderPlace : public ReaderWindow {
protected:
    // A chapter long enough to scroll.
    static std::wstring LongText(const std::wstring& chapter) {
        std::wstring html;
        for (int i = 0; i < 120; ++i)
            html += L"<p>段落 " + chapter + L" " + std::to_wstring(i) + L"</p>";
        return html;
    }
    int PageY() {
        return std::atoi(testing::U(Eval(L"String(Math.round(window.scrollY))")).c_str());
    }
    // The page is scrolled to y and the view has noticed it.
    void ScrollTo(int y) {
        Eval(L"window.scrollTo(0," + std::to_wstring(y) + L"); 'ok'");
        ASSERT_TRUE(PumpUntil([&] { return wnd_->GetView()->GetVScroll() == y; }, 5000))
            << wnd_->GetView()->GetVScroll();
    }
    MCReadRecord Stored() {
        MCReadRecord record;
        Db().GetHistoryBook(kSite, kBook, record);
        return record;
    }
    bool ShowsText(const std::wstring& text) {
        return WaitForPage(
            L"content.html",
            L"document.getElementById('text').textContent.indexOf('" + text + L"') >= 0");
    }
};

// "Continue reading" handed again, another book and back, and a chapter that
// must first be downloaded: each opens at the stored place, and the place
// follows the page afterwards.
TEST_F(ReaderPlace, EveryHandOffOpensAtTheStoredPlaceAndThePlaceFollowsThePage) {
    testing::WriteCachedChapter(kSite, kBook, L"2", LongText(L"2"));
    ShowChapter(L"2");  // replaced by the long text below
    testing::WriteCachedChapter(kSite, kBook, L"2", LongText(L"2"));
    wnd_->GetView()->OpenChapter(kSite, kBook, L"2");
    ASSERT_TRUE(ShowsText(L"段落 2 119"));
    ScrollTo(600);

    wnd_->GetView()->StartRead(kSite, kBook);
    ASSERT_TRUE(
        PumpUntil([&] { return !wnd_->GetView()->IsRestoringScroll() && PageY() == 600; }, 5000))
        << PageY();
    ScrollTo(900);  // followed again
    wnd_->GetView()->SavePositionOnClose();
    EXPECT_EQ(Stored().VScrollBarPos, 900);

    // Another book, then this one again.
    ASSERT_TRUE(testing::FetchBookList(kSite, L"2002"));
    std::vector<MCChapterRecord> other;
    Db().GetChapters(kSite, L"2002", other);
    ASSERT_FALSE(other.empty());
    testing::WriteCachedChapter(kSite, L"2002", other[0].ChapterID, LongText(L"B"));
    wnd_->GetView()->StartRead(kSite, L"2002");
    ASSERT_TRUE(ShowsText(L"段落 B 119"));
    ScrollTo(300);
    wnd_->GetView()->StartRead(kSite, kBook);
    ASSERT_TRUE(ShowsText(L"段落 2 119"));
    ASSERT_TRUE(
        PumpUntil([&] { return !wnd_->GetView()->IsRestoringScroll() && PageY() == 900; }, 5000))
        << PageY();
    wnd_->GetView()->StartRead(kSite, L"2002");
    ASSERT_TRUE(ShowsText(L"段落 B 119"));
    ASSERT_TRUE(
        PumpUntil([&] { return !wnd_->GetView()->IsRestoringScroll() && PageY() == 300; }, 5000))
        << PageY();

    // The stored chapter is not in the cache: it is downloaded, then shown
    // at its place (the site's chapter is short; a small window scrolls it).
    platform::SetWindowPos(window_, nullptr, 0, 0, 700, 260, platform::SWP_NOZORDER);
    ASSERT_TRUE(
        Db().SaveReadPosition(Db().GetSiteName(kSite), kBook, L"k", kSite, 1, L"4", L"第四章", 40));
    std::filesystem::remove(testing::U(ChapterTextPath(kSite, kBook, L"4")));
    wnd_->GetView()->StartRead(kSite, kBook);
    ASSERT_TRUE(PumpUntil([&] { return IsCachedPageComplete(ChapterTextPath(kSite, kBook, L"4")); },
                          15000));
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').textContent.length > 20"));
    ASSERT_TRUE(
        PumpUntil([&] { return !wnd_->GetView()->IsRestoringScroll() && PageY() == 40; }, 5000))
        << PageY();
}

// The site is down: a missing chapter shows the error page, a refresh of a
// cached chapter keeps it on screen.
TEST_F(ReaderPlace, ASiteThatIsDownNeverLeavesABlankOrLoadingPage) {
    ShowChapter(L"2");
    World().sites.FailPath("/utf/c/2001/");
    wnd_->GetView()->Refresh();
    ASSERT_TRUE(
        PumpUntil([&] { return World().sites.CountRequests("/utf/c/2001/2.html") > 0; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !wnd_->GetView()->IsLoadingShown(); }, 10000));
    EXPECT_TRUE(ShowsText(L"正文 2"));
    EXPECT_EQ(wnd_->GetView()->GetStoryReader().GetStatus().find(L"已获得章节内容"),
              std::wstring::npos);

    std::filesystem::remove(testing::U(ChapterTextPath(kSite, kBook, L"5")));
    wnd_->GetView()->OpenChapter(kSite, kBook, L"5");
    ASSERT_TRUE(PumpUntil(
        [&] { return wnd_->GetView()->GetLocationUrl().find(L"Error.html") != std::wstring::npos; },
        15000))
        << testing::U(wnd_->GetView()->GetLocationUrl());
    // Its way back: the link that searches the book again, shown.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Eval(L"String(!!document.querySelector('a[href^=\"tomelreader:research\"]'))") ==
                   L"true";
        },
        5000));
    EXPECT_EQ(Eval(L"String(document.querySelector('a.btn').offsetParent !== null)"), L"true");
    EXPECT_EQ(Eval(L"document.querySelector('h1.site-fault').offsetParent !== null && "
                   L"document.querySelector('h1.page-fault').offsetParent === null ? 'site' : ''"),
              L"site");
}

// The site is down while the contents are refreshed: the contents come back
// instead of the loading page.
TEST_F(ReaderPlace, ARefreshOfTheContentsWhileTheSiteIsDownShowsTheContentsAgain) {
    ShowChapter(L"2");
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    World().sites.FailPath("/utf/");
    World().sites.ResetStats();
    wnd_->GetView()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return World().sites.CountRequests("/utf/") > 0; }, 10000));
    EXPECT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"))
        << testing::U(wnd_->GetView()->GetLocationUrl());
    // And they stay: no loading page comes after them.
    testsupport::Idle(1500);
    EXPECT_NE(wnd_->GetView()->GetLocationUrl().find(L"list2.html"), std::wstring::npos)
        << testing::U(wnd_->GetView()->GetLocationUrl());
    EXPECT_FALSE(wnd_->GetView()->IsLoadingShown());
}

// From the contents, a chapter being downloaded shows the loading message,
// never the text of the chapter read before.
TEST_F(ReaderPlace, AChapterOpenedFromTheContentsShowsLoadingUntilItsTextArrives) {
    ShowChapter(L"2");
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    std::filesystem::remove(testing::U(ChapterTextPath(kSite, kBook, L"5")));
    // The site answers once the page has been seen loading.
    auto hold = World().sites.HoldReplies();
    Eval(L"window.external.Browser('5'); 'ok'");
    ASSERT_TRUE(WaitForPage(L"content.html", L"document.readyState == 'complete'"));
    // Every look at the page, until it loads and then until the chapter's
    // own text has come: the text read before never shows.
    bool before = false;
    const auto shows = [&](const wchar_t* text) {
        const std::wstring body = Eval(L"document.body.textContent");
        before = before || body.find(L"正文 2") != std::wstring::npos;
        return body.find(text) != std::wstring::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return shows(L"数据加载中"); }, testsupport::kLoadedWaitMs, 20));
    hold.Release();
    EXPECT_TRUE(PumpUntil([&] { return shows(L"正文开始"); }, testsupport::kLoadedWaitMs, 20))
        << testing::U(Eval(L"document.body.textContent"));
    EXPECT_FALSE(before);
}

// Full screen is left from the contents page too, and two requests in a row
// keep the normal rectangle.
TEST_F(ReaderPlace, FullScreenFromTheContentsAndTwiceInARow) {
    platform::SetWindowPos(window_, nullptr, 100, 80, 900, 600, platform::SWP_NOZORDER);
    testsupport::Idle(200);
    const platform::Rect normal = RectOf(window_);
    wnd_->SetFullScreen(true);
    wnd_->SetFullScreen(true);
    wnd_->SetFullScreen(false);
    testsupport::Idle(200);
    EXPECT_EQ(RectOf(window_), normal);

    ShowChapter(L"2");
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    ToBrowser(platform::WM_KEYDOWN, platform::VK_F1 + 10);
    EXPECT_TRUE(PumpUntil([&] { return wnd_->IsFullScreen(); }, 5000));
    ToBrowser(platform::WM_KEYDOWN, platform::VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !wnd_->IsFullScreen(); }, 5000));
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

// A book read to its fourth chapter, then another book and three local text
// files in the same reader, then the first book handed over again: its
// contents mark the chapter last read, and "continue reading" shows that
// chapter from the cache.
TEST_F(ReaderPlace, LocalFilesBetweenBooksLoseNoPlace) {
    namespace fs = std::filesystem;
    const std::wstring gbk = L"fxgbk", first = L"1001";
    ASSERT_TRUE(testing::FetchBookList(gbk, first));
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(gbk, first, chapters);
    ASSERT_EQ(chapters.size(), 5u);
    for (const MCChapterRecord& c : chapters) {
        testing::WriteCachedChapter(gbk, first, c.ChapterID, L"<p>正文 " + c.ChapterID + L"</p>");
    }
    ZRDataShare share;
    ASSERT_TRUE(share.Open());
    const auto handOver = [&](const std::wstring& site, const std::wstring& book,
                              const std::wstring& chapter) {
        share.Set({site, book, chapter, L"书", L"作者", L"", L""}, 0);
        platform::PostMessage(window_, kMsgOpenHandedBook, 0, 0);
    };
    const std::wstring fourth = chapters[3].ChapterID;
    for (size_t i = 0; i < 4; ++i) {
        handOver(gbk, first, chapters[i].ChapterID);
        ASSERT_TRUE(ShowsText(L"正文 " + chapters[i].ChapterID));
    }
    MCReadRecord stored;
    ASSERT_TRUE(PumpUntil(
        [&] {
            Db().GetHistoryBook(gbk, first, stored);
            return stored.ReadChapterID == fourth;
        },
        5000));

    // Another book.
    testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>正文 B2</p>");
    handOver(kSite, kBook, L"2");
    ASSERT_TRUE(ShowsText(L"正文 B2"));
    ASSERT_TRUE(PumpUntil([&] { return Stored().ReadChapterID == L"2"; }, 5000));
    handOver(kSite, kBook, L"");
    ASSERT_TRUE(WaitForPage(L"list2.html", L"!!document.querySelector('li a.current')"));

    // Three local files.
    const fs::path folder = fs::path(testing::U(GetDataFolder())) / "本地";
    fs::create_directories(folder);
    for (const char* name : {"甲.txt", "乙.txt", "丙.txt"}) {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary) << "本地" << name << "\r\n";
        wnd_->GetHooks().ChooseFile = [file](std::wstring* path) {
            *path = platform::Utf8ToWide(file.string());
            return true;
        };
        platform::PostMessage(window_, kMsgLocalRead, 0, 0);
        ASSERT_TRUE(WaitForPage(L"Content_Local.html",
                                L"document.getElementById('text').textContent == '本地" +
                                    platform::Utf8ToWide(name) + L"'"));
    }

    // The first book's contents: the fourth chapter is the one last read.
    handOver(gbk, first, L"");
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length == 5"));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Eval(
                       L"document.querySelector('li a.current') ? "
                       L"document.querySelector('li a.current').dataset.id : ''") == fourth;
        },
        5000))
        << testing::U(Eval(L"document.getElementById('read').textContent"));
    // Continue reading: the chapter from the cache, not an error page.
    World().sites.ResetStats();
    Eval(L"document.getElementById('read').click(), 'ok'");
    EXPECT_TRUE(ShowsText(L"正文 " + fourth)) << testing::U(wnd_->GetView()->GetLocationUrl());
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), fourth);
    EXPECT_EQ(World().sites.CountRequests("/gbk/chapter/"), 0);
    Db().GetHistoryBook(gbk, first, stored);
    EXPECT_EQ(stored.ReadChapterID, fourth);
    // The toolbar is the one of a book again.
    EXPECT_TRUE(Control(106)->IsVisible());
    EXPECT_FALSE(Control(114)->IsVisible());
}

// The page engine of the reading view ends, as a fault of its graphics driver
// ends it (here its page process is killed).
class ReaderEngineEnd : public ReaderPlace {
protected:
    // Ends the view's page processes; those that ended.
    std::vector<pid_t> EndEngine() {
        std::vector<pid_t> ended;
        PumpUntil([&] { return !(ended = testsupport::SettledWebProcessesOf(getpid())).empty(); },
                  30000);
        EXPECT_GT(testsupport::KillProcesses(ended), 0) << "no page process";
        return ended;
    }
    // A page process other than those given runs.
    static bool NewEngineRuns(const std::vector<pid_t>& ended) {
        for (pid_t pid : testsupport::WebProcessesOf(getpid())) {
            if (std::find(ended.begin(), ended.end(), pid) == ended.end()) return true;
        }
        return false;
    }
    // The page's script says true now (no wait for a page to come).
    bool PageSays(const std::wstring& script) { return Eval(script) == L"true"; }
};

// The chapter comes back at its place, and the next chapter opens in it.
TEST_F(ReaderEngineEnd, TheChapterComesBackAtItsPlaceAndReadsOn) {
    ShowChapter(L"2");
    testing::WriteCachedChapter(kSite, kBook, L"2", LongText(L"2"));
    testing::WriteCachedChapter(kSite, kBook, L"3", L"<p>正文 3</p>");
    wnd_->GetView()->OpenChapter(kSite, kBook, L"2");
    ASSERT_TRUE(ShowsText(L"段落 2 119"));
    ScrollTo(600);

    EndEngine();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return PageSays(
                       L"document.getElementById('text').textContent.indexOf('段落 2 119') "
                       L">= 0") &&
                   PageY() == 600;
        },
        30000))
        << testing::U(wnd_->GetView()->GetLocationUrl()) << " at " << PageY();
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), L"2");
    // The place is followed again.
    ScrollTo(900);
    ClickControl(ReaderWindowIds::kNext);
    EXPECT_TRUE(ShowsText(L"正文 3"));
}

// Ended again while the chapter comes back: the error page says the page
// could not be shown, and 刷新 opens the chapter again.
TEST_F(ReaderEngineEnd, EndedAgainSoonTheErrorPageShowsAndRefreshOpensTheChapter) {
    wnd_->GetView()->SetStoryTexts(L"星河彼岸", L"林深");
    ShowChapter(L"2");
    const std::vector<pid_t> first = EndEngine();
    ASSERT_TRUE(PumpUntil([&] { return NewEngineRuns(first) && ShowsText(L"正文 2"); }, 30000));
    EndEngine();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return wnd_->GetView()->GetLocationUrl().find(L"Error.html") != std::wstring::npos &&
                   PageSays(
                       L"getComputedStyle(document.querySelector('h1.page-fault')).display "
                       L"!= 'none'");
        },
        30000))
        << testing::U(wnd_->GetView()->GetLocationUrl());
    // It names the book and says nothing of its site.
    EXPECT_EQ(Eval(L"document.querySelector('h1.page-fault').textContent"), L"页面无法显示！");
    EXPECT_EQ(Eval(L"getComputedStyle(document.querySelector('h1.site-fault')).display"), L"none");
    EXPECT_EQ(Eval(L"String(document.querySelector('a.btn').offsetParent === null)"), L"true");
    EXPECT_EQ(Eval(L"document.querySelector('.book').textContent"), L"星河彼岸");
    ASSERT_TRUE(PumpUntil([&] { return Control(ReaderWindowIds::kRefresh)->IsEnabled(); }, 5000));

    World().sites.ResetStats();
    ClickControl(ReaderWindowIds::kRefresh);
    ASSERT_TRUE(WaitForPage(L"content.html",
                            L"document.getElementById('text').textContent.length > 0 && "
                            L"document.body.textContent.indexOf('数据加载中') < 0"))
        << testing::U(wnd_->GetView()->GetLocationUrl());
    EXPECT_GT(World().sites.CountRequests("/utf/c/2001/2.html"), 0);
    EXPECT_EQ(wnd_->GetView()->GetChapterID(), L"2");
}

// A local text file comes back at its place too.
TEST_F(ReaderEngineEnd, ALocalFileComesBackAtItsPlace) {
    const std::filesystem::path file =
        std::filesystem::path(testing::U(GetDataFolder())) / "长文.txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 150; ++i) out << "本地 第" << i << "行\r\n";
    }
    wnd_->GetHooks().ChooseFile = [file](std::wstring* path) {
        *path = platform::Utf8ToWide(file.string());
        return true;
    };
    platform::PostMessage(window_, kMsgLocalRead, 0, 0);
    ASSERT_TRUE(
        WaitForPage(L"Content_Local.html",
                    L"document.getElementById('text').textContent.indexOf('第149行') >= 0"));
    // The page may still be laying the text out when it first scrolls.
    ASSERT_TRUE(PumpUntil(
        [&] {
            Eval(L"window.scrollTo(0, 600), 1");
            return wnd_->GetView()->GetVScroll() >= 500;
        },
        15000, 200));
    const int kept = wnd_->GetView()->GetVScroll();

    EndEngine();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return PageSays(
                       L"document.getElementById('text').textContent.indexOf('第149行') >= "
                       L"0") &&
                   PageY() == kept;
        },
        30000))
        << testing::U(wnd_->GetView()->GetLocationUrl()) << " at " << PageY() << " not " << kept;
}

// The contents come back as a new page: in their first order, with the
// window's order button to match, and 倒序 turns them round again.
TEST_F(ReaderEngineEnd, TheContentsComeBackAndTurnRound) {
    ShowChapter(L"2");
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length > 0"));
    const std::wstring firstItem = L"document.querySelector('li a').dataset.id";
    const std::wstring top = Eval(firstItem);
    ClickControl(ReaderWindowIds::kReverseOrder);
    ASSERT_TRUE(PumpUntil([&] { return Eval(firstItem) != top; }, 5000));
    EXPECT_TRUE(Control(ReaderWindowIds::kForwardOrder)->IsVisible());

    EndEngine();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return PageSays(L"document.querySelectorAll('li a').length > 0") &&
                   Eval(firstItem) == top;
        },
        30000))
        << testing::U(wnd_->GetView()->GetLocationUrl());
    EXPECT_TRUE(wnd_->GetView()->IsListMode());
    EXPECT_TRUE(Control(ReaderWindowIds::kReverseOrder)->IsVisible());
    EXPECT_FALSE(Control(ReaderWindowIds::kForwardOrder)->IsVisible());
    ClickControl(ReaderWindowIds::kReverseOrder);
    EXPECT_TRUE(
        PumpUntil([&] { return Eval(firstItem) != top && !Eval(firstItem).empty(); }, 5000));
}

}  // namespace
}  // namespace Korvane
