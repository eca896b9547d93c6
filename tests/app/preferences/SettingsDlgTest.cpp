// The settings dialog on the offscreen window system: it shows what set.ini
// holds, writes nothing until the user changes something and applies it,
// then writes every setting the user changed; the free space of the
// download folder's disk; and what it does with an offered update.
#include <gtest/gtest.h>

#include <thread>

#include "WindowWorld.h"
#include "app/preferences/FreeSpaceText.h"
#include "app/preferences/MCSettingsDlg.h"
#include "base/Paths.h"
#include "database/MCSettings.h"
#include "platform/core/IniFile.h"
#include "support/ControlNotify.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

using tomel_test::WidePath;
namespace fs = std::filesystem;
namespace off = platform::offscreen;

class SettingsDlgTest : public tomel_test::WindowWorld {
protected:
    // Creates and paints the dialog (which loads the controls).
    void Open(MCSettingsDlg& dialog) {
        ASSERT_NE(dialog.CreateModal(), nullptr);
        ASSERT_TRUE(dialog.IsBuilt());
        Paint(dialog);
        ASSERT_TRUE(dialog.IsLoaded());
    }
    // A click with the pointer on the middle of the control.
    static void Click(MCSettingsDlg& dialog, int id) {
        ZRControl* control = dialog.FindById(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsVisible()) << id;
        platform::UpdateWindow(dialog.GetHWND());
        ZRRect window{};
        platform::GetWindowRect(dialog.GetHWND(), &window);
        const ZRRect r = control->GetPos();
        off::MovePointer(
            {window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2});
        off::PressButton(off::Button::Left);
        off::ReleaseButton(off::Button::Left);
        testsupport::PumpPending();
    }
    // What typing into an edit does: its text changes and it says so.
    static void Type(MCSettingsDlg& dialog, int id, const std::wstring& text) {
        ZRControl* edit = dialog.FindById(id);
        ASSERT_NE(edit, nullptr);
        edit->SetText(text);
        testsupport::RaiseNotify(edit, UINOTIFY_TEXTCHANGED);
    }
    static bool Selected(MCSettingsDlg& dialog, int id) {
        auto* option = dialog.FindAs<ZROption>(id);
        return option && option->IsSelected();
    }
    bool IniExists() const { return fs::exists(root_ / "data" / "set.ini"); }
    static std::wstring Stored(const wchar_t* key) {
        return platform::IniGetString(GetSettingsIniPath(), L"General", key, L"<none>");
    }
};

TEST_F(SettingsDlgTest, ShowsTheStoredSettingsAndWritesNothingUntouched) {
    {
        MCSettingsDlg dialog;
        Open(dialog);
        EXPECT_TRUE(dialog.FindById(106)->IsVisible());
        EXPECT_FALSE(dialog.FindById(107)->IsVisible());
        EXPECT_FALSE(Selected(dialog, 114));
        EXPECT_TRUE(Selected(dialog, 115));
        EXPECT_TRUE(Selected(dialog, 116));
        EXPECT_FALSE(Selected(dialog, 117));
        EXPECT_EQ(dialog.FindAs<ZRCombo>(118)->GetCurSel(), 0);
        EXPECT_EQ(dialog.FindById(131)->GetText(), GetBookFolder());
        EXPECT_EQ(dialog.FindById(136)->GetText(), L"500");
        EXPECT_TRUE(dialog.FindById(136)->IsEnabled());
        EXPECT_EQ(dialog.FindById(127)->GetText(), L"7");
        EXPECT_FALSE(dialog.FindById(127)->IsEnabled());
        EXPECT_NE(dialog.FindById(132)->GetText().find(L"当前目录所在磁盘分区可用空间："),
                  std::wstring::npos);
        EXPECT_FALSE(dialog.IsApplyEnabled());
        Click(dialog, 111);  // 确定
        EXPECT_FALSE(platform::IsWindow(dialog.GetHWND()));
        EXPECT_TRUE(dialog.GetDownloadDir().empty());
    }
    EXPECT_FALSE(IniExists());
    {
        // "还原默认设置" then "取消": still nothing.
        MCSettingsDlg dialog;
        Open(dialog);
        Click(dialog, 110);
        Click(dialog, 112);
    }
    EXPECT_FALSE(IniExists());
}

TEST_F(SettingsDlgTest, EveryEditedSettingIsWrittenOnApply) {
    MCSettingsDlg dialog;
    Open(dialog);
    Click(dialog, 114);  // 开机自动运行
    Click(dialog, 115);  // 自动更新书架: off
    Click(dialog, 117);  // 退出程序
    EXPECT_TRUE(dialog.IsApplyEnabled());
    auto* combo = dialog.FindAs<ZRCombo>(118);
    combo->SelectItem(1);  // 我的书架
    Click(dialog, 103);    // 下载设置
    EXPECT_TRUE(dialog.FindById(107)->IsVisible());
    EXPECT_FALSE(dialog.FindById(106)->IsVisible());
    const std::wstring folder = WidePath(root_ / "disk2" / "书库");
    Type(dialog, 131, folder);
    Type(dialog, 136, L"800");
    Click(dialog, 104);  // 消息提示
    Click(dialog, 122);
    Click(dialog, 123);
    Click(dialog, 124);
    Click(dialog, 105);  // 更新设置
    Click(dialog, 126);
    EXPECT_TRUE(dialog.FindById(127)->IsEnabled());
    Type(dialog, 127, L"3");
    Click(dialog, 113);  // 应用
    EXPECT_FALSE(dialog.IsApplyEnabled());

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
    // The folder is handed back, not written: the move decides.
    EXPECT_EQ(Stored(L"DownloadDir"), L"<none>");
    EXPECT_EQ(dialog.GetDownloadDir(), folder);

    // The dialog opened again shows what was written.
    Click(dialog, 112);
    MCSettingsDlg again;
    Open(again);
    EXPECT_TRUE(Selected(again, 114));
    EXPECT_FALSE(Selected(again, 115));
    EXPECT_TRUE(Selected(again, 117));
    EXPECT_EQ(again.FindAs<ZRCombo>(118)->GetCurSel(), 1);
    EXPECT_EQ(again.FindById(136)->GetText(), L"800");
    EXPECT_TRUE(Selected(again, 126));
    EXPECT_EQ(again.FindById(127)->GetText(), L"3");
    platform::DestroyWindow(again.GetHWND());
}

// Without a tray closing quits: the dialog says so, the tray choice cannot be
// taken, and the stored choice stays for a desktop that has a tray.
TEST_F(SettingsDlgTest, WithoutATrayClosingQuitsAndTheDialogSaysSo) {
    MCSettings::SetMinimizeToTray(true);
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        MCSettingsDlg dialog;
        dialog.SetTrayShown([tray] { return tray; });
        Open(dialog);
        ZRControl* note = dialog.FindControlByName(L"traynote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->IsVisible(), !tray);
        EXPECT_EQ(dialog.FindById(116)->IsEnabled(), tray);
        EXPECT_EQ(Selected(dialog, 116), tray);
        EXPECT_EQ(Selected(dialog, 117), !tray);
        if (!tray) {
            Click(dialog, 116);  // refused
            EXPECT_TRUE(Selected(dialog, 117));
            Click(dialog, 110);  // 还原默认设置
            EXPECT_TRUE(Selected(dialog, 117));
            Click(dialog, 114);
            Click(dialog, 113);  // 应用
            EXPECT_EQ(Stored(L"MinimizeToTray"), L"1");
        }
        platform::DestroyWindow(dialog.GetHWND());
    }
}

TEST_F(SettingsDlgTest, NumbersAreReadFromTheirLeadingDigits) {
    MCSettingsDlg dialog;
    Open(dialog);
    Type(dialog, 136, L"");  // no digits: 0, which the store reads as 500
    Type(dialog, 127, L"12");
    Click(dialog, 111);
    EXPECT_EQ(Stored(L"ClearCacheSize"), L"0");
    EXPECT_EQ(MCSettings::GetClearCacheSize(), 500);
    EXPECT_EQ(MCSettings::GetAutoUpdateTime(), 12);
}

TEST(FreeSpaceText, TheLargestWholeUnit) {
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {1073741824ull, L"1GB"},
        {1073741823ull, L"1023MB"},
        {5ull * 1073741824ull + 7, L"5GB"},
        {1048576ull, L"1MB"},
        {1048575ull, L"1023KB"},
        {1024ull, L"1KB"},
        {1023ull, L"1023B"},
        {0ull, L"0B"},
    };
    for (const auto& [bytes, unit] : cases) {
        EXPECT_EQ(FreeSpaceText(bytes), std::wstring(L"当前目录所在磁盘分区可用空间：") + unit)
            << bytes;
    }
}

TEST_F(SettingsDlgTest, FreeSpaceOfAFolderStillToBeMadeAndOfNoPath) {
    EXPECT_NE(FreeSpaceTextOf(WidePath(root_ / "not" / "yet" / "made")), L"");
    EXPECT_EQ(FreeSpaceTextOf(L"relative/folder"), L"");
    EXPECT_EQ(FreeSpaceTextOf(L""), L"");
}

// An offered update reaches the dialog from the checker's thread; the dialog
// shows it on its own thread and opens the download address when taken. An
// update that must be downloaded also closes the program's windows.
TEST_F(SettingsDlgTest, AnOfferedUpdateIsShownOnTheDialogsThread) {
    struct Case {
        int kind;
        bool take;
        bool opened;
        bool closes;
    };
    const Case cases[] = {
        {kUpdateOffered, true, true, false},
        {kUpdateOffered, false, false, false},
        {kUpdateDownload, true, true, true},
    };
    for (const Case& c : cases) {
        MCSettingsDlg dialog;
        Open(dialog);
        const std::thread::id ui = std::this_thread::get_id();
        bool shown = false;
        std::thread::id shownOn;
        MCUpdateInfo seen;
        dialog.SetShowUpdate([&](const MCUpdateInfo& info, HWindow) {
            shown = true;
            shownOn = std::this_thread::get_id();
            seen = info;
            return c.take;
        });
        bool opened = false;
        dialog.SetOpenDownload([&](const MCUpdateInfo&) { return opened = true; });
        MCUpdateInfo info;
        info.Version = L"2.100.0.1";
        info.fromSite = c.kind == kUpdateDownload ? 1 : 0;
        info.downsite = L"https://example.com/tomel.tar.gz";
        std::thread checker([&] { dialog.OnUpdate(c.kind, info.downsite, info); });
        checker.join();
        // The offer reaches the dialog on its own thread.
        for (int i = 0; i < 10 && !shown; ++i) {
            off::AdvanceTime(20);
            testsupport::PumpPending();
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(shownOn, ui);
        EXPECT_EQ(seen.Version, L"2.100.0.1");
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(platform::IsWindow(dialog.GetHWND()), !c.closes);
        if (platform::IsWindow(dialog.GetHWND())) platform::DestroyWindow(dialog.GetHWND());
    }
}

}  // namespace
}  // namespace Korvane
