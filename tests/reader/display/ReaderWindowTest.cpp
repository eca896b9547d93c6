// The reader window in this process under the test's X server: full screen
// and back, the messages of the main program, and what the window does for
// its reading view.
#include <gtest/gtest.h>

#include "app/link/MCLinkNames.h"
#include "base/Paths.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ZRTomelReaderWnd.h"
#include "support/RealDisplay.h"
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
    void Screenshot(const std::string& name) {
        testsupport::Idle(500);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        testsupport::RunCommand("import -window root " + std::string(out ? out : "/tmp") + "/" +
                                name + ".png 2>/dev/null");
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
        if (c.onShelf)
            ASSERT_TRUE(Db().AddToShelf(MakeBookKey(kSite, kBook), kSite, kBook));
        else
            Db().RemoveFromShelf(kSite, kBook);
        wnd->SiteID = kSite;
        wnd->StoryID = kBook;
        wnd->SetListMode(c.list);
        EXPECT_EQ(wnd->View->ListMode, c.list);
        for (int id : c.shown) EXPECT_TRUE(Control(id)->IsVisible()) << id;
        for (int id : c.hidden) EXPECT_FALSE(Control(id)->IsVisible()) << id;
        if (c.list && !c.local && !c.onShelf) Screenshot("reader-window-contents-mode");
    }
}

TEST_F(ReaderWindow, AtTheEndsOfTheBookItOffersTheContents) {
    std::vector<std::wstring> asked;
    bool answer = false;
    wnd->Ask = [&](const std::wstring& caption, const std::wstring& text) {
        asked.push_back(caption + L"|" + text);
        return answer;
    };
    wnd->View->PreferCache = true;
    testing::WriteCachedChapter(kSite, kBook, L"6", L"<p>终章</p>");
    wnd->SiteID = kSite;
    wnd->StoryID = kBook;
    wnd->SetListMode(false);
    wnd->View->OpenChapter(kSite, kBook, L"6");
    wnd->View->NextChapter();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"已到最后一章|当前章节已是最后一章，您想跳转到目录页吗？");
    EXPECT_FALSE(wnd->View->ListMode);  // "no" keeps the chapter

    answer = true;
    wnd->View->NextChapter();
    EXPECT_TRUE(wnd->View->ListMode);
    EXPECT_TRUE(wnd->View->ChapterID.empty());

    // In local reading a "yes" changes nothing.
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>首章</p>");
    wnd->SetListMode(false);
    wnd->View->OpenChapter(kSite, kBook, L"1");
    ReaderModes().LocalReadMode = true;
    wnd->View->PreviousChapter();
    EXPECT_FALSE(wnd->View->ListMode);
    EXPECT_EQ(wnd->View->ChapterID, L"1");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], L"已到第一章|当前章节已是第一章，您想跳转到目录页吗？");

    // A disabled window asks nothing.
    platform::EnableWindow(window, false);
    wnd->OnLastChapter();
    EXPECT_EQ(asked.size(), 3u);
    platform::EnableWindow(window, true);
}

TEST_F(ReaderWindow, ZoomNoticeShowsWhileThePageIsZoomed) {
    wnd->OnZoomChanged(10);
    EXPECT_TRUE(Control(127)->IsVisible());
    wnd->OnZoomChanged(0);
    EXPECT_FALSE(Control(127)->IsVisible());
    wnd->OnZoomChanged(-80);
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
    wnd->SiteID = kSite;
    wnd->StoryID = kBook;
    wnd->View->Chapters = many;
    wnd->ChapterListShown = false;
    wnd->ShowMulu();
    wnd->SetListMode(false);
    wnd->FillChapterList();
    testsupport::Idle(200);
    auto* list = static_cast<ZRContainer*>(Control(131));
    ASSERT_EQ(list->GetCount(), 80);

    // Visible already: nothing moves.
    wnd->View->ChapterID = L"c2";
    wnd->ScrollChapterList();
    EXPECT_EQ(list->GetScrollPos().cy, 0);

    // Far below: it comes to the top.
    wnd->View->ChapterID = L"c60";
    wnd->ScrollChapterList();
    testsupport::Idle(100);
    EXPECT_GT(list->GetScrollPos().cy, 0) << "range " << list->GetScrollRange().cy;
    const ZRRect row = list->GetItemAt(60)->GetPos();
    const ZRRect area = list->GetPos();
    EXPECT_GE(row.top, area.top);
    EXPECT_LE(row.bottom, area.bottom);

    // An id that is not in the book moves nothing.
    wnd->OnZoomChanged(10);
    Screenshot("reader-window-chapter-pane");
    const int before = list->GetScrollPos().cy;
    wnd->View->ChapterID = L"none";
    wnd->ScrollChapterList();
    EXPECT_EQ(list->GetScrollPos().cy, before);
}

}  // namespace
}  // namespace Korvane
