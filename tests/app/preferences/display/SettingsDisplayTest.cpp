// The settings dialog on a real X server, edited with the pointer and the
// keyboard as a user would and read back from set.ini; and photographs of
// the settings pages, the update dialog, the cache reminder and the
// clean-up and move windows, kept as artefacts of the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "FolderWorld.h"
#include "app/maintenance/MCCacheTipWnd.h"
#include "app/maintenance/MCClearCacheWnd.h"
#include "app/maintenance/MCMoveBookDataWnd.h"
#include "app/preferences/MCSettingsDlg.h"
#include "app/updates/MCSoftUpdateDlg.h"
#include "base/Paths.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Window.h"
#include "support/DesktopHandler.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "ui/controls/ZRCombo.h"

namespace Korvane {
namespace {

using testsupport::At;
using testsupport::PumpUntil;
using testsupport::Xdo;
using tomel_test::WidePath;
namespace fs = std::filesystem;

// The desktop of this test program: its browser handles http and https, its
// file manager folders.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

class SettingsDisplayTest : public tomel_test::FolderWorld {
protected:
    void SetUp() override {
        FolderWorld::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Gtk));
    }
    void TearDown() override {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
        FolderWorld::TearDown();
    }
    static void Show(MCLayoutDialog& window) {
        window.ShowWindow(true, true);
        testsupport::Idle(500);
    }
    static std::string Shoot(HWindow window, const std::string& name) {
        const fs::path folder = TOMEL_ARTEFACTS_DIR;
        fs::create_directories(folder);
        const std::string file = (folder / name).string();
        platform::Rect r;
        platform::GetWindowRect(window, &r);
        const std::string command = "import -window root -crop " + std::to_string(r.Width() + 32) +
                                    "x" + std::to_string(r.Height() + 32) + "+" +
                                    std::to_string(r.left - 16) + "+" + std::to_string(r.top - 16) +
                                    " '" + file + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }
    // The screen point in the middle of a control.
    static std::string Over(MCLayoutDialog& window, int id) {
        ZRControl* control = window.FindById(id);
        EXPECT_NE(control, nullptr) << id;
        if (!control) return At(0, 0);
        platform::Rect w;
        platform::GetWindowRect(window.GetHWND(), &w);
        const ZRRect r = control->GetPos();
        return At(w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
    }
    static void Click(MCLayoutDialog& window, int id) {
        Xdo(Over(window, id) + " click 1");
        testsupport::Idle(150);
    }
    // Clicks into the edit, replaces its text by typing, and leaves it.
    static void TypeInto(MCLayoutDialog& window, int id, const std::string& text) {
        Click(window, id);
        Xdo("key ctrl+a");
        Xdo("type --delay 20 '" + text + "'");
        Xdo("key Tab");
        testsupport::Idle(150);
    }
    static std::wstring Stored(const wchar_t* key) {
        return platform::IniGetString(GetSettingsIniPath(), L"General", key, L"<none>");
    }
};

TEST_F(SettingsDisplayTest, EditedWithThePointerAndKeyboardAndSaved) {
    MCSettingsDlg dialog;
    ASSERT_NE(dialog.CreateModal(), nullptr);
    Show(dialog);
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded(); }));
    Shoot(dialog.GetHWND(), "settings-general.png");
    Click(dialog, 114);
    Click(dialog, 115);
    Click(dialog, 117);
    // The start page: the combo's list, then its second item.
    Click(dialog, 118);
    testsupport::Idle(300);
    {
        platform::Rect w;
        platform::GetWindowRect(dialog.GetHWND(), &w);
        const ZRRect r = dialog.FindById(118)->GetPos();
        // The list opens under the combo: one row of 28 pixels, then the second.
        Xdo(At(w.left + (r.left + r.right) / 2, w.top + r.bottom + 1 + 28 + 14) + " click 1");
        testsupport::Idle(200);
    }
    EXPECT_EQ(dialog.FindAs<ZRCombo>(118)->GetCurSel(), 1);

    Click(dialog, 103);
    ASSERT_TRUE(dialog.FindById(107)->IsVisible());
    const std::string folder = (root_ / "disk2" / "books").string();
    TypeInto(dialog, 131, folder);
    TypeInto(dialog, 136, "800");
    Shoot(dialog.GetHWND(), "settings-download.png");
    Click(dialog, 104);
    Click(dialog, 122);
    Click(dialog, 123);
    Click(dialog, 124);
    Shoot(dialog.GetHWND(), "settings-tips.png");
    Click(dialog, 105);
    Click(dialog, 126);
    TypeInto(dialog, 127, "3");
    Shoot(dialog.GetHWND(), "settings-update.png");
    EXPECT_TRUE(dialog.IsApplyEnabled());
    Click(dialog, 113);

    EXPECT_TRUE(MCSettings::IsAutoStart());
    EXPECT_EQ(Stored(L"AutoUpdateShelf"), L"0");
    EXPECT_EQ(Stored(L"MinimizeToTray"), L"0");
    EXPECT_EQ(Stored(L"RunShowShelf"), L"1");
    EXPECT_EQ(Stored(L"ClearCacheTip"), L"1");
    EXPECT_EQ(Stored(L"ClearCacheSize"), L"800");
    EXPECT_EQ(Stored(L"UpdateStoryTip"), L"0");
    EXPECT_EQ(Stored(L"FinishTip"), L"0");
    EXPECT_EQ(Stored(L"ExitDownloadTip"), L"0");
    EXPECT_EQ(Stored(L"RunUpdate"), L"0");
    EXPECT_EQ(Stored(L"AutoUpdateTime"), L"3");
    EXPECT_EQ(dialog.GetDownloadDir(), WidePath(folder));
    platform::DestroyWindow(dialog.GetHWND());
    testsupport::Idle(100);
}

// The dialog's links hand their addresses to the desktop: the product's site
// to its browser, the download folder (a name that needs escaping in an
// address) to its file manager, and an update the user takes in the update
// dialog opens its download page in the browser. Each reaches its handler
// once.
TEST_F(SettingsDisplayTest, ItsLinksReachTheDesktopsHandlers) {
    tomel_test::ScopedEnv site("TOMEL_PRODUCT_SITE", "https://www.example.org/");
    const fs::path folder = root_ / "下载 书籍";
    fs::create_directories(folder);
    g_desktop.Clear();
    MCSettingsDlg dialog;
    // The update dialog as the program shows it, whose download button the
    // pointer clicks as soon as it shows.
    dialog.SetShowUpdate([](const MCUpdateInfo& offered, HWindow owner) {
        MCSoftUpdateDlg update(offered);
        if (!update.CreateOver(owner)) return false;
        Show(update);
        EXPECT_TRUE(PumpUntil([&] {
            ZRControl* download = update.FindById(1);
            return download && download->IsVisible() &&
                   download->GetPos().right > download->GetPos().left;
        }));
        Xdo(Over(update, 1) + " click 1");
        update.ShowModal();
        return update.WasAccepted();
    });
    ASSERT_NE(dialog.CreateModal(), nullptr);
    Show(dialog);
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded(); }));
    const auto arrived = [](std::size_t count) {
        return PumpUntil([&] { return g_desktop.Received().size() >= count; },
                         testsupport::kLoadedWaitMs);
    };

    Click(dialog, 105);  // the update page and its link to the site
    Click(dialog, 128);
    ASSERT_TRUE(arrived(1));

    Click(dialog, 103);  // the download page and its folder
    dialog.FindById(131)->SetText(WidePath(folder));
    Click(dialog, 134);
    ASSERT_TRUE(arrived(2));

    MCUpdateInfo info;
    info.Version = L"2.100.0.1";
    info.downsite = L"https://downloads.example.org/tomel-2.100.tar.gz";
    std::thread checker([&] { dialog.OnUpdate(kUpdateOffered, info.downsite, info); });
    checker.join();
    ASSERT_TRUE(arrived(3));

    EXPECT_EQ(
        g_desktop.Received(),
        (std::vector<std::string>{"browser https://www.example.org/", "folder " + folder.string(),
                                  "browser https://downloads.example.org/tomel-2.100.tar.gz"}));
    platform::DestroyWindow(dialog.GetHWND());
    testsupport::Idle(100);
}

TEST_F(SettingsDisplayTest, WithoutATrayTheGeneralPageSaysClosingQuits) {
    MCSettingsDlg dialog;
    dialog.SetTrayShown([] { return false; });
    ASSERT_NE(dialog.CreateModal(), nullptr);
    Show(dialog);
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded(); }));
    Shoot(dialog.GetHWND(), "settings-general-notray.png");
    EXPECT_TRUE(dialog.FindControlByName(L"traynote")->IsVisible());
    platform::DestroyWindow(dialog.GetHWND());
    testsupport::Idle(100);
}

TEST_F(SettingsDisplayTest, PhotographsOfTheOtherWindows) {
    {
        MCUpdateInfo info;
        info.Version = L"2.100.0.1";
        info.date = L"2026-12-01";
        info.readme =
            L"      书架按最近阅读排序更快\r\n      新增护眼阅读主题\r\n      修复导出 EPUB "
            L"时封面丢失\r\n";
        info.beta = true;
        MCSoftUpdateDlg dialog(info);
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        Show(dialog);
        Shoot(dialog.GetHWND(), "update.png");
        platform::DestroyWindow(dialog.GetHWND());
    }
    {
        MCSettings::SetClearCacheSize(800);
        MCCacheTipWnd tip;
        ASSERT_NE(tip.CreateOver(nullptr), nullptr);
        Show(tip);
        Shoot(tip.GetHWND(), "cachetip.png");
        platform::DestroyWindow(tip.GetHWND());
    }
    // The clean-up over a shelf of one book and two books off it.
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(WidePath(root_ / "data" / "idata.dll"));
    db.EnsureTables();
    MCBookRecord book;
    book.ID = L"a";
    book.SiteID = L"5";
    book.StoryID = L"1";
    book.InShelf = true;
    ASSERT_TRUE(db.SaveBook(book));
    const fs::path downloads = root_ / "home" / "Book";
    for (const wchar_t* story : {L"1", L"2", L"3"}) {
        MakeBook(downloads / tomel_test::NativePath(MakeBookKey(L"5", story)));
    }
    MCSettings::SetDownloadDir(WidePath(downloads));
    {
        MCClearCacheWnd window;
        ASSERT_NE(window.CreateOver(nullptr), nullptr);
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return window.IsFinished(); }, 10000));
        testsupport::Idle(200);
        Shoot(window.GetHWND(), "clearcache.png");
        platform::DestroyWindow(window.GetHWND());
    }
    {
        MCMoveBookDataWnd window(WidePath(downloads), WidePath(root_ / "disk2" / "小说"));
        ASSERT_NE(window.CreateOver(nullptr), nullptr);
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return window.IsFinished(); }, 10000));
        testsupport::Idle(200);
        EXPECT_TRUE(window.Succeeded());
        Shoot(window.GetHWND(), "move.png");
        platform::DestroyWindow(window.GetHWND());
    }
    {
        // A move that cannot finish says so.
        MakeBook(root_ / "disk2" / "小说" / "A");
        Write(root_ / "disk3" / "A", "in the way");
        MCMoveBookDataWnd window(WidePath(root_ / "disk2" / "小说"), WidePath(root_ / "disk3"));
        ASSERT_NE(window.CreateOver(nullptr), nullptr);
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return window.IsFinished(); }, 10000));
        testsupport::Idle(200);
        EXPECT_FALSE(window.Succeeded());
        Shoot(window.GetHWND(), "move-failed.png");
        platform::DestroyWindow(window.GetHWND());
    }
    testsupport::Idle(100);
}

}  // namespace
}  // namespace Korvane
