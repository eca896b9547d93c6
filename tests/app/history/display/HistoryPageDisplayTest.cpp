// The main window's history page on a real X server: rows with reading
// times, chapters reached and sync states told by the main program and by
// the reader's ring, removal by ticks, whose folders go on workers, a row
// opening its book in the reader, and the page's buttons and look-up box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/MCFeatureHost.h"
#include "app/MCMessages.h"
#include "app/ZRTomelWnd.h"
#include "app/account/MCAccountFeature.h"
#include "app/history/MCHistoryFeature.h"
#include "app/history/MCHistoryList.h"
#include "app/history/MCHistoryShelfJoin.h"
#include "app/shelf/MCShelfFeature.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/popups/MCSyncTipWnd.h"
#include "app/sync/MCSyncFeature.h"
#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/PopupWindow.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "service/MCUser.h"
#include "shared/MCStrings.h"
#include "shared/link/MCLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/ControlNotify.h"
#include "support/RealDisplay.h"
#include "support/TestPaths.h"
#include "ui/controls/ZRMenu.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

MCBookRecord Book(const std::wstring& site, const std::wstring& siteName, const std::wstring& id,
                  const std::wstring& title, const std::wstring& author,
                  const std::wstring& chapter, std::int64_t readTime, bool inShelf, int state) {
    MCBookRecord b;
    b.ID = L"rec-" + id;
    b.SiteID = site;
    b.SiteName = siteName;
    b.StoryID = id;
    b.StoryName = title;
    b.StoryAuthor = author;
    b.ReadChapterName = chapter;
    b.ReadTime = readTime;
    b.InHistory = true;
    b.InShelf = inShelf;
    b.StoryState = state;
    return b;
}

class HistoryPageDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!p::InitWindowSystem(p::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        ::setenv("TOMEL_DATA_DIR", dir_.Path().c_str(), 1);
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(tomel_test::WidePath(dir_.Path() / "idata.dll"));
        db.EnsureTables();
        const MCBookRecord books[] = {
            Book(L"fxgbk", L"书海阁", L"1001", L"天涯明月", L"古风", L"第二章 月下独酌", 1765600800,
                 true, 1),
            Book(L"fxutf", L"阅文小站", L"2001", L"星河彼岸", L"林深", L"第一章 启航", 1765590000,
                 true, 1),
            Book(L"fxgbk", L"书海阁", L"1003", L"雪中行", L"古风", L"第三章 夜行", 1765500000,
                 false, 0),
            Book(L"fxutf", L"阅文小站", L"2002", L"星河", L"苏白", L"第二章 星", 1765400000, false,
                 1),
        };
        for (const MCBookRecord& b : books) {
            db.SaveBook(b);
            const fs::path folder = tomel_test::NativePath(BookFolderPath(b.SiteID, b.StoryID));
            fs::create_directories(folder);
            std::ofstream(folder / "chapter.txt") << "text";
        }
        window_ = new ZRTomelWnd();
        auto& shelf = window_->Features().Add<MCShelfMainFeature>();
        shelf_ = &shelf;
        auto& sync = window_->Features().Add<MCSyncFeature>();
        sync_ = &sync;
        history_ = &window_->Features().Add<MCHistoryFeature>(sync);
        window_->Features().Add<MCHistoryShelfJoin>(shelf);
        // The caption row's account area, whose user menu signs out.
        window_->Features().Add<MCAccountFeature>(sync, shelf);
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  1100, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        PumpUntil([&] { return window_->IsLayoutBuilt(); });
    }
    void TearDown() override {
        if (sync_) sync_->User().SetUser(L"", L"", L"", 0, 0, 0);
        if (handle_ && p::IsWindow(handle_)) p::DestroyWindow(handle_);
        Pump();
        p::ShutdownWindowSystem();
    }
    void Screenshot(const std::string& name) {
        for (int i = 0; i < 30; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fs::create_directories(TOMEL_ARTEFACTS_DIR);
        const std::string command =
            "import -window root '" + std::string(TOMEL_ARTEFACTS_DIR) + "/" + name + "' 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) pclose(pipe);
    }
    static p::LParam Middle(ZRControl* control) {
        const ZRRect r = control->GetPos();
        return ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
    }
    void ClickAt(ZRControl* control) {
        const p::LParam at = Middle(control);
        p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, at);
        p::SendMessage(handle_, p::WM_LBUTTONDOWN, p::MK_LBUTTON, at);
        p::SendMessage(handle_, p::WM_LBUTTONUP, 0, at);
        Pump();
    }
    void DoubleClickAt(ZRControl* control) {
        ClickAt(control);
        const p::LParam at = Middle(control);
        p::SendMessage(handle_, p::WM_LBUTTONDBLCLK, p::MK_LBUTTON, at);
        p::SendMessage(handle_, p::WM_LBUTTONUP, 0, at);
        Pump();
    }
    // The user's choice of the history tab, then the end of an account
    // download (which reloads and shows the list).
    void OpenHistoryTab() {
        if (auto* tab = window_->FindControl<ZRTabItem>(L"historytab")) {
            tab->Selected(true);
        }
        Pump();
        p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    }
    // Shows the page and waits until its rows are laid out where a click
    // finds them.
    MCHistoryList* ShowPage() {
        OpenHistoryTab();
        MCHistoryList* list = history_->List();
        if (!list || list->GetCount() == 0) return list;
        const ZRControl* page = window_->FindControlByName(L"historypage");
        PumpUntil([&] {
            const ZRRect box = list->Row(list->GetCount() - 1)->CheckBox()->GetPos();
            const ZRRect area = list->GetPos();
            return page && page->IsVisible() && box.right - box.left == 13 && box.top >= area.top;
        });
        return list;
    }
    // Text put into an edit as typing does: the edit tells its change.
    void Type(ZRControl* edit, const std::wstring& text) {
        edit->SetText(text);
        testsupport::RaiseNotify(edit, UINOTIFY_TEXTCHANGED, 0, 0);
        Pump();
    }
    // A real click of the X pointer in the middle of `control` of `window`
    // (a control of the main window by default).
    void ClickOnScreen(ZRControl* control, HWindow window = nullptr) {
        const ZRRect r = control->GetPos();
        p::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        p::ClientToScreen(window ? window : handle_, &at);
        testsupport::Xdo(testsupport::At(at.x, at.y) + " click 1");
    }
    ZRControl* Control(const wchar_t* name) { return window_->FindControlByName(name); }
    // Text typed into the look-up box, then 查找 clicked.
    void LookUp(const std::wstring& text) {
        Type(Control(L"historyfilter"), text);
        ClickAt(Control(L"historyapplyfilter"));
    }
    bool FolderExists(const wchar_t* site, const wchar_t* id) {
        return fs::exists(tomel_test::NativePath(BookFolderPath(site, id)));
    }
    // The books of the rows shown, top down, and of those among them that
    // are ticked.
    static std::vector<std::wstring> Shown(const MCHistoryList* list, bool tickedOnly = false) {
        std::vector<std::wstring> ids;
        for (int i = 0; i < list->GetCount(); ++i) {
            const MCHistoryListItem* row = list->Row(i);
            if (row->IsVisible() && (!tickedOnly || row->IsChecked())) {
                ids.push_back(row->GetRecord().StoryID);
            }
        }
        return ids;
    }
    static bool InHistory(const wchar_t* site, const wchar_t* id) {
        MCBookRecord book;
        return MCBookDataBase::Instance().GetBook(site, id, book) && book.InHistory;
    }

    testing::TestTempDir dir_;
    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCHistoryFeature* history_ = nullptr;
    MCSyncFeature* sync_ = nullptr;
    MCShelfMainFeature* shelf_ = nullptr;
};

// A reader window of this process, as the running reader publishes it: it
// counts the hand-over messages it hears.
class FakeReader {
public:
    FakeReader() {
        p::WindowClassInfo info;
        info.name = kReaderWindowClass;
        info.proc = [](HWindow w, std::uint32_t m, p::WParam wp, p::LParam lp) {
            if (m == kMsgOpenHandedBook) ++heard_;
            return p::DefWindowProc(w, m, wp, lp);
        };
        p::RegisterWindowClass(info);
        window_ = p::CreateWindowEx(0, kReaderWindowClass, L"", 0, 0, 0, 10, 10, nullptr, nullptr);
        published_ = server_.Publish(window_, kReaderWindowClass);
    }
    ~FakeReader() {
        server_.Close();
        p::DestroyWindow(window_);
        p::UnregisterWindowClass(kReaderWindowClass);
    }
    bool Published() const { return published_; }
    int Heard() const { return heard_; }
    // The book the main program handed over.
    std::pair<std::wstring, std::wstring> HandedBook() const {
        ZRDataShare block;
        ZRDataShare::Texts texts;
        std::uint8_t flag = 0;
        if (!block.Open() || !block.Get(texts, flag)) return {};
        return {texts[ZRDataShare::kSiteId], texts[ZRDataShare::kStoryId]};
    }

private:
    static inline int heard_ = 0;
    HWindow window_ = nullptr;
    p::WindowLinkServer server_;
    bool published_ = false;
};

TEST_F(HistoryPageDisplay, RowsStatesAndRemovalByTicks) {
    OpenHistoryTab();
    MCHistoryList* list = history_->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->Row(0)->GetRecord().StoryName, L"天涯明月");  // newest first

    // States told by the main program (through the window's features) and
    // by the reader (2026 with a ring slot).
    window_->Features().PostHistorySyncState(kHistorySyncDone, L"rec-1001");
    window_->Features().PostHistorySyncState(kHistorySyncStarted, L"rec-2001");
    std::thread reader([] {
        MCSharedRing ring;
        EXPECT_TRUE(PostHistorySyncState(ring, kHistorySyncQueued, L"rec-1003"));
    });
    reader.join();
    ASSERT_TRUE(PumpUntil([&] {
        return list->Find(L"fxgbk", L"1001")->GetSyncState() == kHistorySyncOk &&
               list->Find(L"fxutf", L"2001")->GetSyncState() == kHistorySyncRunning &&
               list->Find(L"fxgbk", L"1003")->GetSyncState() == kHistorySyncFailed;
    }));
    Screenshot("history-page.png");

    // Tick two rows and delete them: the unshelved book's folder goes.
    ClickAt(list->Find(L"fxgbk", L"1003")->CheckBox());
    ClickAt(list->Find(L"fxutf", L"2001")->CheckBox());
    EXPECT_EQ(list->CountChecked(), 2);
    ClickAt(window_->FindControlByName(L"historydelete"));
    EXPECT_EQ(list->GetCount(), 2);
    history_->Actions().WaitForFolderDeletes();
    EXPECT_FALSE(FolderExists(L"fxgbk", L"1003"));
    EXPECT_TRUE(FolderExists(L"fxutf", L"2001"));  // still on the shelf
    EXPECT_TRUE(FolderExists(L"fxgbk", L"1001"));
    Screenshot("history-after-delete.png");
}

// A row opens its book in the running reader by a double click and by its
// continue-reading button; the book's reading time moves it to the top.
TEST_F(HistoryPageDisplay, ARowOpensItsBookInTheReader) {
    FakeReader reader;
    ASSERT_TRUE(reader.Published());
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);

    DoubleClickAt(list->Find(L"fxgbk", L"1003")->TimeLabel());
    ASSERT_TRUE(PumpUntil([&] { return reader.Heard() == 1; }));
    EXPECT_EQ(reader.HandedBook(), std::make_pair(std::wstring(L"fxgbk"), std::wstring(L"1003")));
    EXPECT_TRUE(PumpUntil([&] { return list->Row(0)->GetRecord().StoryID == L"1003"; }));

    MCHistoryListItem* row = list->Find(L"fxutf", L"2002");
    p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, Middle(row));
    ClickAt(row->ContinueButton());
    ASSERT_TRUE(PumpUntil([&] { return reader.Heard() == 2; }));
    EXPECT_EQ(reader.HandedBook(), std::make_pair(std::wstring(L"fxutf"), std::wstring(L"2002")));
    // Read now: its reading time is no longer the stored one.
    EXPECT_TRUE(PumpUntil(
        [&] { return list->Find(L"fxutf", L"2002")->GetRecord().ReadTime != L"1765400000"; }));
}

// A row's continue-reading button hands the book to the reader, which is
// raised with it, and leaves the keyboard where it was: the look-up box has
// it again when the window gets it back, not the button.
TEST_F(HistoryPageDisplay, ContinueReadingLeavesTheKeyboardInTheLookUpBox) {
    FakeReader reader;
    ASSERT_TRUE(reader.Published());
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    ZRControl* filter = Control(L"historyfilter");
    ASSERT_NE(filter, nullptr);
    const auto boxHasKeyboard = [&] {
        const HWindow focus = p::GetFocus();
        return focus && p::IsChild(handle_, focus) && window_->GetFocusControl() == filter;
    };
    ClickAt(filter);
    ASSERT_TRUE(PumpUntil(boxHasKeyboard)) << "the look-up box did not open";

    MCHistoryListItem* row = list->Find(L"fxutf", L"2002");
    const int heard = reader.Heard();  // counted since the first reader
    p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, Middle(row));
    ClickAt(row->ContinueButton());
    ASSERT_TRUE(PumpUntil([&] { return reader.Heard() == heard + 1; }));
    // The reader was raised with the book; the user comes back to the
    // window.
    p::SetActiveWindow(handle_);
    PumpUntil(boxHasKeyboard, 3);
    const HWindow focus = p::GetFocus();
    ZRControl* focused = window_->GetFocusControl();
    EXPECT_TRUE(boxHasKeyboard()) << "the keyboard is "
                                  << (focus == handle_                      ? "on the window itself"
                                      : focus && p::IsChild(handle_, focus) ? "in a child window"
                                                                            : "nowhere")
                                  << "; the focused control is "
                                  << (focused == filter                  ? "the box"
                                      : focused == row->ContinueButton() ? "the button"
                                                                         : "another");
}

// The buttons under the list follow the ticks (synchronising needs a
// signed-in user); the look-up box and the clear button of the top row act
// only for a signed-in user.
TEST_F(HistoryPageDisplay, PageButtonsFollowTicksAndTheUser) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ZRControl* remove = Control(L"historydelete");
    ZRControl* sync = Control(L"historysync");
    ZRControl* filter = Control(L"historyfilter");
    ZRControl* clear = Control(L"historyclear");
    ZRControl* clearFilter = Control(L"historyclearfilter");
    ASSERT_TRUE(remove && sync && filter && clear && clearFilter);
    EXPECT_FALSE(remove->IsEnabled());
    EXPECT_FALSE(sync->IsEnabled());

    ClickAt(list->Find(L"fxgbk", L"1001")->CheckBox());
    EXPECT_TRUE(remove->IsEnabled());
    EXPECT_FALSE(sync->IsEnabled());  // signed out
    LookUp(L"天涯");
    EXPECT_TRUE(clear->IsVisible());  // signed out: nothing changes
    EXPECT_FALSE(clearFilter->IsVisible());

    sync_->User().SetUser(L"读者", L"key", L"u1", 0, 0, 0);
    ClickAt(list->Find(L"fxutf", L"2001")->CheckBox());
    EXPECT_TRUE(sync->IsEnabled());
    LookUp(L"  ");
    EXPECT_TRUE(clear->IsVisible());  // nothing to look up
    LookUp(L"天涯");
    EXPECT_FALSE(clear->IsVisible());
    EXPECT_TRUE(clearFilter->IsVisible());
    Screenshot("history-look-up.png");
    EXPECT_FALSE(Control(L"historyfilterhint")->IsVisible());
    ClickAt(clearFilter);
    EXPECT_EQ(filter->GetText(), L"");
    EXPECT_TRUE(Control(L"historyfilterhint")->IsVisible());
    EXPECT_TRUE(clear->IsVisible());
    EXPECT_FALSE(clearFilter->IsVisible());
    EXPECT_EQ(list->GetCount(), 4);  // the look-up changes no data

    // Unticking every row disables both buttons again.
    ClickAt(list->Find(L"fxgbk", L"1001")->CheckBox());
    ClickAt(list->Find(L"fxutf", L"2001")->CheckBox());
    EXPECT_FALSE(remove->IsEnabled());
    EXPECT_FALSE(sync->IsEnabled());
}

// The look-up of a signed-in user shows only the rows whose title or author
// holds the trimmed text, as the shelf's look-up does, until it is cleared;
// it changes no data, and the rows a reload or a sync brings follow it.
TEST_F(HistoryPageDisplay, LookUpShowsOnlyTheRowsThatHoldTheText) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    ZRControl* filter = Control(L"historyfilter");
    ZRControl* clear = Control(L"historyclear");
    ZRControl* clearFilter = Control(L"historyclearfilter");
    ASSERT_TRUE(filter && clear && clearFilter);
    sync_->User().SetUser(L"读者", L"key", L"u1", 0, 0, 0);
    // The books of the rows shown, top down.
    const auto shown = [&] {
        std::vector<std::wstring> ids;
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->Row(i)->IsVisible()) ids.push_back(list->Row(i)->GetRecord().StoryID);
        }
        return ids;
    };
    const std::vector<std::wstring> all{L"1001", L"2001", L"1003", L"2002"};
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        {"part of titles", L"星河", {L"2001", L"2002"}},
        {"part of an author", L"古", {L"1001", L"1003"}},
        {"blanks around it", L"  林深\t ", {L"2001"}},
        {"a whole title", L"雪中行", {L"1003"}},
        {"nothing holds it", L"无此书", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookUp(c.text);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_TRUE(clearFilter->IsVisible());
        EXPECT_FALSE(clear->IsVisible());
        ClickAt(clearFilter);
        EXPECT_EQ(shown(), all);
        EXPECT_TRUE(clear->IsVisible());
    }

    // A blank text looks nothing up, as on the shelf: a look-up shown stays.
    LookUp(L"古风");
    LookUp(L"   ");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"1001", L"1003"}));
    Type(filter, L"古风");

    // Books read meanwhile come with a reload and with the sync's refill of
    // the page: only the one that holds the text shows.
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.SaveBook(
        Book(L"fxgbk", L"书海阁", L"1005", L"古风新作", L"佚名", L"第一章", 1765700000, false, 1));
    db.SaveBook(
        Book(L"fxutf", L"阅文小站", L"2005", L"海上", L"林深", L"第一章", 1765710000, false, 1));
    p::PostMessage(handle_, kMsgReloadHistory, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 6; }));
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"1005", L"1001", L"1003"}));
    db.SaveBook(
        Book(L"fxgbk", L"书海阁", L"1006", L"山居", L"古风", L"第一章", 1765720000, false, 1));
    p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 7; }));
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"1006", L"1005", L"1001", L"1003"}));
    EXPECT_TRUE(clearFilter->IsVisible());
    // The rows shown alternate their backgrounds as a whole list does.
    EXPECT_EQ(list->Find(L"fxgbk", L"1006")->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list->Find(L"fxgbk", L"1005")->GetBkColor(), 0xFFF6F6F6u);
    EXPECT_EQ(list->Find(L"fxgbk", L"1001")->GetBkColor(), 0xFFFFFFFFu);
    Screenshot("history-looked-up.png");

    // Cleared: every row again, and the history in the database as it was.
    ClickAt(clearFilter);
    EXPECT_EQ(shown().size(), 7u);
    std::vector<MCHistoryBookRecord> history;
    db.GetHistoryBooks(history);
    EXPECT_EQ(history.size(), 7u);
}

// The buttons under the list act only on the rows the user sees ticked: a
// ticked row a look-up hides is neither deleted (in the database, on the
// service, its folder) nor synchronised, and enables neither button.
TEST_F(HistoryPageDisplay, ALookUpKeepsTheRowsItHidesOutOfTheTickedActions) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    ZRControl* remove = Control(L"historydelete");
    ZRControl* sync = Control(L"historysync");
    ZRControl* filter = Control(L"historyfilter");
    ZRControl* clearFilter = Control(L"historyclearfilter");
    ZRControl* all = Control(L"historyall");
    ASSERT_TRUE(remove && sync && filter && clearFilter && all);
    sync_->User().SetUser(L"读者", L"key", L"u1", 0, 0, 0);

    // 天涯明月 (on the shelf) and 雪中行 (read only) ticked, then hidden.
    ClickAt(list->Find(L"fxgbk", L"1001")->CheckBox());
    ClickAt(list->Find(L"fxgbk", L"1003")->CheckBox());
    ASSERT_TRUE(remove->IsEnabled());
    LookUp(L"苏白");
    ASSERT_EQ(Shown(list), std::vector<std::wstring>{L"2002"});
    EXPECT_FALSE(remove->IsEnabled());
    EXPECT_FALSE(sync->IsEnabled());

    ClickAt(all);
    EXPECT_EQ(Shown(list, true), std::vector<std::wstring>{L"2002"});
    EXPECT_TRUE(remove->IsEnabled());
    EXPECT_TRUE(sync->IsEnabled());
    ClickAt(remove);
    history_->Actions().WaitForFolderDeletes();
    EXPECT_FALSE(InHistory(L"fxutf", L"2002"));
    EXPECT_FALSE(FolderExists(L"fxutf", L"2002"));
    for (const wchar_t* id : {L"1001", L"1003"}) {
        SCOPED_TRACE(platform::WideToUtf8(id));
        EXPECT_TRUE(InHistory(L"fxgbk", id));
        EXPECT_TRUE(FolderExists(L"fxgbk", id));
        EXPECT_NE(list->Find(L"fxgbk", id), nullptr);
    }
    // Nothing about them goes to the service.
    std::vector<MCSyncBookRecord> queued;
    MCBookDataBase::Instance().GetSyncBooks(queued);
    for (const MCSyncBookRecord& q : queued) {
        EXPECT_EQ(q.Book.StoryID, L"2002") << platform::WideToUtf8(q.SyncType);
    }
    // Shown again, they are ticked as the user left them.
    ClickAt(clearFilter);
    ASSERT_EQ(Shown(list), (std::vector<std::wstring>{L"1001", L"2001", L"1003"}));
    EXPECT_EQ(Shown(list, true), (std::vector<std::wstring>{L"1001", L"1003"}));
    EXPECT_TRUE(remove->IsEnabled());

    // 同步所选 likewise: only 雪中行 is sent again (queued, no merge yet).
    LookUp(L"雪中");
    ASSERT_EQ(Shown(list, true), std::vector<std::wstring>{L"1003"});
    ClickAt(sync);
    queued.clear();
    MCBookDataBase::Instance().GetSyncBooks(queued);
    std::vector<std::wstring> sent;
    for (const MCSyncBookRecord& q : queued) sent.push_back(q.Book.StoryID);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), L"1003"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), L"1001"), 0);
}

// 全选 is ticked exactly when every row shown is (and one is), through
// ticks, look-ups and reloads, and ticks or unticks the rows shown only; a
// ticked row a look-up hides counts for nothing until it shows again.
TEST_F(HistoryPageDisplay, SelectAllFollowsTheRowsShown) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    ZRControl* remove = Control(L"historydelete");
    ZRControl* sync = Control(L"historysync");
    ZRControl* filter = Control(L"historyfilter");
    ZRControl* clearFilter = Control(L"historyclearfilter");
    auto* all = static_cast<ZROption*>(Control(L"historyall"));
    ASSERT_TRUE(remove && sync && filter && clearFilter && all);
    sync_->User().SetUser(L"读者", L"key", L"u1", 0, 0, 0);
    const auto tick = [&](const wchar_t* id) { ClickAt(list->Find(L"fxgbk", id)->CheckBox()); };
    const auto readMeanwhile = [&] {
        MCBookDataBase::Instance().SaveBook(
            Book(L"fxgbk", L"书海阁", L"1005", L"山居", L"佚名", L"第一章", 1765700000, false, 1));
        p::PostMessage(handle_, kMsgReloadHistory, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 5; }));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool allTicked;
        std::vector<std::wstring> ticked;  // of the rows shown
    };
    const Step steps[] = {
        {"查找 苏白", [&] { LookUp(L"苏白"); }, false, {}},
        {"全选", [&] { ClickAt(all); }, true, {L"2002"}},
        {"取消查找", [&] { ClickAt(clearFilter); }, false, {L"2002"}},
        {"全选 of every row", [&] { ClickAt(all); }, true, {L"1001", L"2001", L"1003", L"2002"}},
        {"查找 古风 hides two", [&] { LookUp(L"古风"); }, true, {L"1001", L"1003"}},
        {"全选 off", [&] { ClickAt(all); }, false, {}},
        {"the first row shown ticked", [&] { tick(L"1001"); }, false, {L"1001"}},
        {"the last row shown ticked", [&] { tick(L"1003"); }, true, {L"1001", L"1003"}},
        {"one unticked", [&] { tick(L"1003"); }, false, {L"1001"}},
        {"查找 that shows no row", [&] { LookUp(L"无此书"); }, false, {}},
        {"全选 over no row", [&] { ClickAt(all); }, false, {}},
        {"取消查找 again", [&] { ClickAt(clearFilter); }, false, {L"1001", L"2001", L"2002"}},
        {"全选 once more", [&] { ClickAt(all); }, true, {L"1001", L"2001", L"1003", L"2002"}},
        {"a book read meanwhile", readMeanwhile, false, {L"1001", L"2001", L"1003", L"2002"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(all->IsSelected(), step.allTicked);
        EXPECT_EQ(Shown(list, true), step.ticked);
        EXPECT_EQ(list->CountChecked(), static_cast<int>(step.ticked.size()));
        EXPECT_EQ(remove->IsEnabled(), !step.ticked.empty());
        EXPECT_EQ(sync->IsEnabled(), !step.ticked.empty());
    }
}

// Signing out ends a look-up (the look-up box is a signed-in user's): its
// text and 取消查找 go, and the rows of the signed-out reader show, or the
// note when there are none.
TEST_F(HistoryPageDisplay, SigningOutEndsTheLookUp) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ZRControl* filter = Control(L"historyfilter");
    ZRControl* clear = Control(L"historyclear");
    ZRControl* clearFilter = Control(L"historyclearfilter");
    ZRControl* note = Control(L"historyempty");
    ASSERT_TRUE(filter && clear && clearFilter && note);
    sync_->User().SetUser(L"读者", L"key", L"u1", 0, 0, 0);
    LookUp(L"天涯");
    ASSERT_EQ(Shown(list), std::vector<std::wstring>{L"1001"});
    ASSERT_TRUE(clearFilter->IsVisible());

    // 退出登录 as a user reaches it: the user's name in the caption row
    // opens the user menu, whose last item signs out; the account's
    // history leaves.
    ZRControl* name = Control(L"username");
    ZRControl* area = Control(L"userarea");
    ASSERT_TRUE(name && area);
    ASSERT_TRUE(PumpUntil([&] {
        const ZRRect r = area->GetPos();
        return name->IsVisible() && name->GetText() == L"读者" && r.right - r.left == 128 &&
               name->GetPos().right > name->GetPos().left && p::GetWindowSurface(handle_);
    }));
    ClickOnScreen(name);
    ZRMenuWnd* menu = nullptr;
    ZRControl* logout = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        if (ZRMenuWnd::GetOpenMenus().empty()) return false;
        menu = ZRMenuWnd::GetOpenMenus().front();
        logout = menu->FindControlByName(L"logout");
        const HWindow shown = menu->GetHWND();
        return logout && logout->GetPos().bottom - logout->GetPos().top == 30 &&
               p::GetPopupGrab() == shown && p::GetWindowSurface(shown);
    })) << "the user menu did not open";
    EXPECT_EQ(logout->GetText(), L"退出登录");
    ClickOnScreen(logout, menu->GetHWND());
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 0; }));
    EXPECT_FALSE(sync_->User().IsLogin());
    EXPECT_TRUE(ZRMenuWnd::GetOpenMenus().empty());
    EXPECT_EQ(filter->GetText(), L"");
    EXPECT_TRUE(Control(L"historyfilterhint")->IsVisible());
    EXPECT_FALSE(clearFilter->IsVisible());
    EXPECT_TRUE(clear->IsVisible());
    EXPECT_TRUE(note->IsVisible());

    // A book read signed out: the reader's reload brings its row, shown.
    MCBookDataBase::Instance().ExecSQL(
        L"UPDATE Book SET InHistory=1 WHERE SiteID='fxgbk' AND StoryID='1003';");
    p::PostMessage(handle_, kMsgReloadHistory, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1; }));
    EXPECT_EQ(Shown(list), std::vector<std::wstring>{L"1003"});
    EXPECT_FALSE(note->IsVisible());
    Screenshot("history-signed-out.png");
}

// A history without rows says so in the list's place: when no book has been
// read, when the last rows are deleted, and no longer once a book is read.
TEST_F(HistoryPageDisplay, AnEmptyHistorySaysSo) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    ZRControl* note = Control(L"historyempty");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->IsVisible());

    // Every row ticked and deleted.
    ClickAt(Control(L"historyall"));
    ASSERT_EQ(list->CountChecked(), 4);
    ClickAt(Control(L"historydelete"));
    ASSERT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(note->IsVisible());
    EXPECT_EQ(Control(L"historyemptytitle")->GetText(), L"还没有阅读记录");
    EXPECT_FALSE(static_cast<ZROption*>(Control(L"historyall"))->IsSelected());
    Screenshot("history-empty.png");

    // A book read again: its row comes with the reload, the note goes.
    MCBookDataBase::Instance().ExecSQL(
        L"UPDATE Book SET InHistory=1 WHERE SiteID='fxgbk' AND StoryID='1001';");
    p::PostMessage(handle_, kMsgReloadHistory, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1; }));
    EXPECT_FALSE(note->IsVisible());

    // Never a book read: the page opens with the note.
    MCBookDataBase::Instance().ExecSQL(L"UPDATE Book SET InHistory=0;");
    p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    Pump();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(note->IsVisible());
}

// The mouse over a failed row's sync state shows the tip beside the row,
// telling to try again, or after three failures to check the network;
// leaving hides it.
TEST_F(HistoryPageDisplay, AFailedRowShowsTheSyncTipUnderTheMouse) {
    MCHistoryList* list = ShowPage();
    ASSERT_NE(list, nullptr);
    MCSyncTipWnd* tip = shelf_->Shelf().SyncTip();
    ASSERT_NE(tip, nullptr);
    p::SetFocus(handle_);
    ASSERT_TRUE(PumpUntil([&] { return p::GetFocus() == handle_; }));
    MCHistoryListItem* row = list->Find(L"fxgbk", L"1003");
    const auto tipText = [&] { return tip->FindControlById(kIdSyncTipText)->GetText(); };
    // The X pointer itself moves: the tip, a window of its own, shows
    // beside it as it would for a user.
    const auto hover = [&](ZRControl* over) {
        // The upper part of the control: the tip shows over the lower part
        // of a row's sync text.
        const ZRRect r = over->GetPos();
        const p::Point client{(r.left + r.right) / 2, r.top + (r.bottom - r.top) / 4};
        p::Point at = client;
        p::ClientToScreen(handle_, &at);
        const std::string command =
            "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) pclose(pipe);
        PumpUntil(
            [&] {
                const ZRPoint last = window_->GetLastMousePos();
                return last.x == client.x && last.y == client.y;
            },
            5);
        Pump();
    };
    ZRControl* title = Control(L"historytitle");

    hover(row->SyncText());  // not failed: no tip
    EXPECT_FALSE(p::IsWindowVisible(tip->GetHWND()));
    hover(title);
    row->SetSyncState(kHistorySyncFailed);
    hover(row->SyncText());
    ASSERT_TRUE(PumpUntil([&] { return p::IsWindowVisible(tip->GetHWND()); }));
    EXPECT_EQ(tipText(), L"同步失败，点击重新同步");
    p::Rect tipRect{};
    p::GetWindowRect(tip->GetHWND(), &tipRect);
    p::Point corner{row->GetPos().right - 261, row->GetPos().bottom - 17};
    p::ClientToScreen(handle_, &corner);
    EXPECT_EQ(tipRect.left, corner.x);
    EXPECT_EQ(tipRect.top, corner.y);
    Screenshot("history-sync-tip.png");
    // The pointer passes through the tip: over it, the main window still
    // has the mouse (no leave that would hide the tip and flicker).
    {
        const p::Point over{(tipRect.left + tipRect.right) / 2, tipRect.top + 12};
        const std::string command =
            "xdotool mousemove " + std::to_string(over.x) + " " + std::to_string(over.y) + " 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) pclose(pipe);
        p::Point client = over;
        p::ScreenToClient(handle_, &client);
        EXPECT_TRUE(PumpUntil(
            [&] {
                const ZRPoint last = window_->GetLastMousePos();
                return last.x == client.x && last.y == client.y;
            },
            10));
    }
    hover(title);
    EXPECT_TRUE(PumpUntil([&] { return !p::IsWindowVisible(tip->GetHWND()); }));

    row->SetSyncState(kHistorySyncFailed);
    row->SetSyncState(kHistorySyncFailed);  // three failures in a row
    hover(row->SyncText());
    ASSERT_TRUE(PumpUntil([&] { return p::IsWindowVisible(tip->GetHWND()); }));
    EXPECT_EQ(tipText(), L"请检查你的网络是否正常");
    hover(title);
}

}  // namespace
}  // namespace Korvane
