// The main window's history page on a real X server: rows with reading
// times, chapters reached and sync states told by the main program and by
// the reader's ring, and removal by ticks, whose folders go on workers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/MCFeatureHost.h"
#include "app/MCMessages.h"
#include "app/ZRTomelWnd.h"
#include "app/history/MCHistoryFeature.h"
#include "app/history/MCHistoryList.h"
#include "app/sync/MCSyncFeature.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "shared/link/MCLink.h"
#include "support/TestPaths.h"
#include "ui/controls/ZROption.h"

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
        auto& sync = window_->Features().Add<MCSyncFeature>();
        history_ = &window_->Features().Add<MCHistoryFeature>(sync);
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  1100, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        PumpUntil([&] { return window_->IsLayoutBuilt(); });
    }
    void TearDown() override {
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
    void ClickAt(ZRControl* control) {
        const ZRRect r = control->GetPos();
        const p::LParam at = ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
        p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, at);
        p::SendMessage(handle_, p::WM_LBUTTONDOWN, p::MK_LBUTTON, at);
        p::SendMessage(handle_, p::WM_LBUTTONUP, 0, at);
        Pump();
    }
    bool FolderExists(const wchar_t* site, const wchar_t* id) {
        return fs::exists(tomel_test::NativePath(BookFolderPath(site, id)));
    }

    testing::TestTempDir dir_;
    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCHistoryFeature* history_ = nullptr;
};

TEST_F(HistoryPageDisplay, RowsStatesAndRemovalByTicks) {
    p::SendMessage(handle_, kMsgShowHistoryPage, 0, 0);
    MCHistoryList* list = history_->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->Row(0)->GetRecord().StoryName, L"天涯明月");  // newest first

    // States told by the main program (2026 to itself) and by the reader
    // (2026 with a ring slot).
    ASSERT_TRUE(PostHistorySyncStateToSelf(handle_, kHistorySyncDone, L"rec-1001"));
    ASSERT_TRUE(PostHistorySyncStateToSelf(handle_, kHistorySyncStarted, L"rec-2001"));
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
    ClickAt(window_->paintManager.FindControlByName(L"historydelete"));
    EXPECT_EQ(list->GetCount(), 2);
    history_->Actions().WaitForFolderDeletes();
    EXPECT_FALSE(FolderExists(L"fxgbk", L"1003"));
    EXPECT_TRUE(FolderExists(L"fxutf", L"2001"));  // still on the shelf
    EXPECT_TRUE(FolderExists(L"fxgbk", L"1001"));
    Screenshot("history-after-delete.png");
}

}  // namespace
}  // namespace Korvane
