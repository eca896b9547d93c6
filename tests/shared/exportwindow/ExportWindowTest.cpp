// The export window as a user meets it: opened for a book of the database,
// the folder, start chapter and format chosen with clicks, the export run to
// its end with the progress shown, cancelled half-way, refused by a folder it
// cannot write, and one window per book.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ExportTestWorld.h"
#include "ExportWindowFixture.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "support/ToolkitWindows.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRProgress.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;
using namespace exporttest;
using exportwindowtest::Pump;
using exportwindowtest::PumpUntil;

// A book of `count` chapters, every one in the cache, so the downloader has
// nothing to fetch.
void AddCachedBook(const std::string& storyId, int count, const std::string& title) {
    BookSpec book;
    book.siteId = "hand";
    book.storyId = storyId;
    book.title = title;
    book.author = "某人";
    book.intro = "<p>简介</p>";
    std::string text;
    for (int line = 0; line < 40; ++line) {
        text += "\u3000\u3000这一行是正文，用来让章节有些长度。<br />";
    }
    for (int i = 0; i < count; ++i) {
        book.chapters.push_back(
            {"k" + std::to_string(i), "第" + std::to_string(i + 1) + "章", text});
    }
    AddBook(book);
}

std::vector<std::string> FilesIn(const std::wstring& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(U(folder))) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class ExportWindowTest : public exportwindowtest::ExportWindowFixture {
protected:
    static MCExportWnd* Open(const std::string& storyId) {
        return ExportWindowFixture::Open(W(storyId));
    }
};

TEST_F(ExportWindowTest, ExportsTheBookFromTheChosenChapterWithItsProgressShown) {
    AddCachedBook("wnd1", 2000, "窗口导出");
    const std::wstring folder = NewFolder("wnd1");
    MCExportWnd* window = Open("wnd1");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(p::GetClassName(window->GetHWND()), L"ExportWnd");
    EXPECT_EQ(Id(window, 101)->GetText(),
              L"小说导出：窗口导出  来源站点：" + MCBookDataBase::Instance().GetSiteName(L"hand"));
    auto* combo = static_cast<ZRCombo*>(Id(window, kIdExportStartCombo));
    ASSERT_EQ(combo->GetItemCount(), 2000);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_TRUE(Id(window, kIdExportNext)->IsEnabled());
    EXPECT_TRUE(static_cast<ZROption*>(Id(window, kIdExportTextOption))->IsSelected());

    Id(window, kIdExportFolderEdit)->SetText(folder);
    combo->SelectItem(4);
    Pump();
    EXPECT_EQ(combo->GetText(), L"第5章");
    Click(window, kIdExportEpubOption);
    EXPECT_TRUE(static_cast<ZROption*>(Id(window, kIdExportEpubOption))->IsSelected());
    EXPECT_FALSE(static_cast<ZROption*>(Id(window, kIdExportTextOption))->IsSelected());
    Screenshot("export-choice.png");

    Click(window, kIdExportNext);
    EXPECT_FALSE(Id(window, kIdExportChoicePage)->IsVisible());
    EXPECT_TRUE(Id(window, kIdExportProgressPage)->IsVisible());
    EXPECT_FALSE(Id(window, kIdExportNext)->IsEnabled());
    auto* bar = static_cast<ZRProgress*>(Id(window, kIdExportProgressBar));
    // The progress as the timer shows it while the exporter works.
    ASSERT_TRUE(
        PumpUntil([&] { return (bar->GetValue() > 10 && !Finished(window)) || Finished(window); }));
    if (!Finished(window)) {
        EXPECT_NE(Id(window, kIdExportProgressText)->GetText(), L"");
        Screenshot("export-progress.png");
    }
    ASSERT_TRUE(PumpUntil([&] { return Finished(window); }, 240));
    Screenshot("export-result.png");

    const std::wstring path = Id(window, kIdExportResultPath)->GetText();
    EXPECT_EQ(path, folder + L"窗口导出.epub");
    EXPECT_TRUE(Id(window, kIdExportResultPage)->IsVisible());
    EXPECT_FALSE(Id(window, kIdExportFailedPage)->IsVisible());
    EXPECT_FALSE(Id(window, kIdExportNext)->IsVisible());
    EXPECT_FALSE(Id(window, kIdExportCancel)->IsVisible());
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"窗口导出.epub"});
    // Chapters 5.. are in the book: the first page is chapter 5's.
    EXPECT_NE(ZipEntry(path, "OEBPS/toc.ncx").find("第5章"), std::string::npos);
    EXPECT_EQ(ZipEntry(path, "OEBPS/toc.ncx").find(">第4章<"), std::string::npos);
    // The folder is kept for the next export.
    EXPECT_EQ(MCBookDataBase::Instance().GetExportFolder(), folder);

    Click(window, kIdExportDone);
    EXPECT_TRUE(GetExportWindows().empty());
}

// The user cancels on the UI thread while the export thread reads the flag
// (built with ThreadSanitizer, CI runs this test for races), in both formats.
TEST_F(ExportWindowTest, CancelHalfWayLeavesNoFile) {
    const struct {
        const char* book;
        int format;
    } cases[] = {{"wnd2", kIdExportEpubOption}, {"wnd2t", kIdExportTextOption}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        AddCachedBook(c.book, 2000, "取消导出");
        const std::wstring folder = NewFolder(c.book);
        MCExportWnd* window = Open(c.book);
        ASSERT_NE(window, nullptr);
        Id(window, kIdExportFolderEdit)->SetText(folder);
        Click(window, c.format);
        Click(window, kIdExportNext);
        // Cancelled once the exporter is at work through the chapters: it
        // shows the name of the chapter it has reached ("第N章").
        auto exporting = [&] {
            const std::wstring shown = Id(window, kIdExportProgressText)->GetText();
            return shown.size() > 2 && shown.front() == L'第' && shown.back() == L'章';
        };
        ASSERT_TRUE(PumpUntil([&] { return exporting() || Finished(window); }));
        ASSERT_FALSE(Finished(window)) << "the export ended before it could be cancelled";
        ASSERT_TRUE(window->IsExportRunning());
        Click(window, kIdExportCancel);  // the window waits for the thread to stop
        EXPECT_TRUE(GetExportWindows().empty());
        EXPECT_TRUE(FilesIn(folder).empty());
        EXPECT_TRUE(FilesIn(W(World().root + "/tmp")).empty());
    }
}

TEST_F(ExportWindowTest, AFolderItCannotWriteIsReportedAsFailure) {
    AddCachedBook("wnd3", 3, "不可写");
    // A folder without write permission (which binds all but root), and a
    // folder nobody can create files in.
    std::vector<std::wstring> folders = {L"/proc"};
    const std::wstring readOnly = NewFolder("wnd3");
    if (geteuid() != 0) folders.push_back(readOnly);
    ASSERT_EQ(chmod(U(readOnly).c_str(), 0500), 0);
    int shot = 0;
    for (const std::wstring& folder : folders) {
        for (bool text : {true, false}) {
            MCExportWnd* window = Open("wnd3");
            ASSERT_NE(window, nullptr);
            Id(window, kIdExportFolderEdit)->SetText(folder);
            if (!text) Click(window, kIdExportEpubOption);
            Click(window, kIdExportNext);
            ASSERT_TRUE(PumpUntil([&] { return Finished(window); }));
            if (shot++ == 0) Screenshot("export-failed.png");
            const std::string what = U(folder) + (text ? " text" : " epub");
            EXPECT_TRUE(Id(window, kIdExportFailedPage)->IsVisible()) << what;
            EXPECT_FALSE(Id(window, kIdExportResultPage)->IsVisible()) << what;
            EXPECT_EQ(Id(window, kIdExportResultPath)->GetText(), L"") << what;
            EXPECT_EQ(window->GetResultPath(), L"") << what;
            EXPECT_FALSE(fs::exists(U(folder) + "/不可写.txt")) << what;
            EXPECT_FALSE(fs::exists(U(folder) + "/不可写.epub")) << what;
            Click(window, kIdExportDone);
        }
    }
    chmod(U(readOnly).c_str(), 0700);
    EXPECT_TRUE(FilesIn(readOnly).empty());
}

TEST_F(ExportWindowTest, OneWindowPerBook) {
    AddCachedBook("wnd4", 2, "甲书");
    AddCachedBook("wnd5", 2, "乙书");
    AddCachedBook("WND4", 2, "丙书");
    MCExportWnd* first = Open("wnd4");
    ASSERT_NE(first, nullptr);
    OpenExportWindow(L"wnd4", L"hand", nullptr);
    Pump();
    EXPECT_EQ(GetExportWindows().size(), 1u);
    // The pair is compared exactly.
    EXPECT_NE(Open("WND4"), nullptr);
    EXPECT_EQ(GetExportWindows().size(), 2u);
    MCExportWnd* second = Open("wnd5");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetExportWindows().size(), 3u);
    Click(first, 100);  // the caption's close button
    EXPECT_EQ(GetExportWindows().size(), 2u);
    EXPECT_EQ(GetExportWindows().back(), second);
    // Closed, the book's window opens again.
    EXPECT_NE(Open("wnd4"), nullptr);
    EXPECT_EQ(GetExportWindows().size(), 3u);
}

TEST_F(ExportWindowTest, AStoredFolderThatIsGoneGivesWayToTheDesktop) {
    AddCachedBook("wnd6", 2, "桌面");
    const std::wstring home = NewFolder("home");
    fs::create_directories(U(home) + "Desk");
    const std::string config = U(home) + ".config";
    fs::create_directories(config);
    WriteBytes(W(config + "/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
    setenv("HOME", U(home).c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    MCBookDataBase::Instance().SetExportFolder(L"/nonexistent/folder");
    MCExportWnd* window = Open("wnd6");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Id(window, kIdExportFolderEdit)->GetText(), home + L"Desk");
    EXPECT_EQ(MCBookDataBase::Instance().GetExportFolder(), home + L"Desk");
}

// The program's messages are served while the folder chooser shows: a close
// that reaches the window meanwhile takes the window, and the chooser with it.
// The owner it had disabled is enabled again and nothing of the window is
// touched once the chooser returns.
p::LResult PlainOwnerProc(p::HWindow h, std::uint32_t m, p::WParam wp, p::LParam lp) {
    return p::DefWindowProc(h, m, wp, lp);
}

gboolean CloseWhenTheChooserShows(gpointer data) {
    auto* window = static_cast<p::HWindow*>(data);
    GtkWindow* chooser = testsupport::ToolkitWindowTitled("请选择文件夹");
    if (!chooser || !gtk_widget_get_mapped(GTK_WIDGET(chooser))) return G_SOURCE_CONTINUE;
    p::PostMessage(*window, p::WM_CLOSE, 0, 0);
    *window = nullptr;
    return G_SOURCE_REMOVE;
}

TEST_F(ExportWindowTest, AWindowClosedWhileItsFolderChooserShowsLeavesItsOwnerEnabled) {
    AddCachedBook("wnd7", 2, "关窗");
    p::WindowClassInfo info;
    info.name = L"TomelExportChooserOwner";
    info.proc = PlainOwnerProc;
    p::RegisterWindowClass(info);
    const p::HWindow owner =
        p::CreateWindowEx(0, L"TomelExportChooserOwner", L"TomelExportChooserOwner",
                          p::WS_POPUP | p::WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    OpenExportWindow(L"wnd7", L"hand", owner, kMainExportLayout);
    ASSERT_EQ(GetExportWindows().size(), 1u);
    MCExportWnd* window = GetExportWindows().back();
    ASSERT_TRUE(PumpUntil([&] {
        ZRControl* edit = Id(window, kIdExportFolderEdit);
        return edit && !edit->GetText().empty();
    }));
    p::HWindow toClose = window->GetHWND();
    const guint watch = g_timeout_add(20, CloseWhenTheChooserShows, &toClose);
    Click(window, kIdExportBrowse);  // returns once the chooser has gone
    if (g_main_context_find_source_by_id(nullptr, watch)) g_source_remove(watch);
    EXPECT_EQ(toClose, nullptr) << "the chooser did not show";
    EXPECT_TRUE(GetExportWindows().empty());
    EXPECT_TRUE(p::IsWindowEnabled(owner));
    EXPECT_EQ(testsupport::ToolkitWindowTitled("请选择文件夹"), nullptr);
    p::DestroyWindow(owner);
    Pump();
}

}  // namespace
}  // namespace Korvane
