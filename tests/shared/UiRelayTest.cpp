// The relays between the site engine and windows, on the offscreen window
// system with the fixture sites.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SiteTestWorld.h"
#include "base/ZREvent.h"
#include "base/ZRThread.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCUiRelays.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
namespace {

using testing::U;
using testing::W;
using testing::World;

// What the windows heard, kept outside them so that it outlives them.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> calls;
    bool offUiThread = false;

    void Add(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!platform::IsUiThread()) offUiThread = true;
        calls.push_back(call);
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

std::string Ptr(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// A window that listens to the engine's and the exporters' interfaces
// through its relays.
// It deletes itself when its window is destroyed.
class ListenerWnd : public ZRWindowImplBase,
                    public IBook,
                    public IBookDLMgr,
                    public ISearchStoryManager,
                    public IStoryConcern,
                    public IStoryDownLoad,
                    public IStoryReader,
                    public IExportText,
                    public IExportEPUB {
public:
    explicit ListenerWnd(Heard& heard) : heard_(heard) {}

    static ListenerWnd* Open(Heard& heard) {
        auto* wnd = new ListenerWnd(heard);
        wnd->Create(nullptr, L"relay", platform::WS_POPUP, 0, 0, 0, 100, 100);
        return wnd;
    }

    std::wstring GetWindowClassName() const override { return L"RelayTestWnd"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        PaintManager().Init(window_);
        return 0;
    }
    void OnFinalMessage(HWindow) override { delete this; }

    void OnScore(MCBook* b, bool v) override { Add("Score " + Ptr(b) + " " + B(v)); }
    void OnInfo(MCBook* b, bool f) override { Add("Info " + Ptr(b) + " " + B(f)); }
    void OnCover(MCBook* b, bool ok) override { Add("Cover " + Ptr(b) + " " + B(ok)); }
    void OnChapterList(MCBook* b, MCChapterListOutcome o) override {
        Add("List " + Ptr(b) + " " + std::to_string(static_cast<int>(o)));
    }
    void OnChaptersDone(MCBook* b, bool f) override { Add("Done " + Ptr(b) + " " + B(f)); }
    void OnChapterProgress(MCBook* b, int32_t i, int32_t n) override {
        Add("Progress " + Ptr(b) + " " + std::to_string(i) + "/" + std::to_string(n));
    }

    void OnDownloadStarted(const std::wstring& s, const std::wstring& b) override {
        Add("Started " + U(s) + "/" + U(b));
    }
    void OnDownloadQueued(const std::wstring& s, const std::wstring& b) override {
        Add("Queued " + U(s) + "/" + U(b));
    }
    void OnDownloadFinished(MCBook* book, const std::wstring& s, const std::wstring& b) override {
        Add("Finished " + Ptr(book) + " " + U(s) + "/" + U(b));
    }
    void OnDownloadFailed(const std::wstring& s, const std::wstring& b) override {
        Add("Failed " + U(s) + "/" + U(b));
    }
    void OnDownloadProgress(const std::wstring& s, const std::wstring& b, float p) override {
        Add("Percent " + U(s) + "/" + U(b) + " " + std::to_string(static_cast<int>(p * 10)));
    }

    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& last) override {
        Add("Result " + U(siteId) + "/" + U(bookId) + " " + U(siteName) + " " + U(bookName) + " " +
            U(author) + " " + U(last));
        if (onResult) onResult();
    }
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override {
        Add("SiteDone " + U(siteName) + " " + std::to_string(static_cast<int>(outcome)));
    }
    void OnSearchFinished() override { Add("SearchFinished"); }

    void OnBookUpdated(ZRStoryConcern* c, const std::wstring& s, const std::wstring& b) override {
        Add("Updated " + Ptr(c) + " " + U(s) + "/" + U(b));
    }
    void OnCheckFinished(ZRStoryConcern* c) override { Add("CheckFinished " + Ptr(c)); }

    void OnDownloadProgress(ZRStoryDownLoad* d, const std::wstring& s, const std::wstring& b,
                            int32_t done, int32_t total, const std::wstring& text) override {
        Add("Chapters " + Ptr(d) + " " + U(s) + "/" + U(b) + " " + std::to_string(done) + "/" +
            std::to_string(total) + " " + U(text));
    }
    void OnDownloadFinished(ZRStoryDownLoad* d, const std::wstring& text) override {
        Add("AllDone " + Ptr(d) + " " + U(text));
    }
    void OnSaveProgress(int32_t done, int32_t total) override {
        Add("Saved " + std::to_string(done) + "/" + std::to_string(total));
    }

    void OnStoryFailed(const std::wstring& s, const std::wstring& b, bool) override {
        Add("StoryFailed " + U(s) + "/" + U(b));
    }
    std::wstring GetNextChapterUrl(ZRStoryReader* r, const std::wstring& page) override {
        Add("Next " + Ptr(r) + " " + U(page));
        return L"http://127.0.0.1:1/not-to-be-fetched";
    }
    void OnChainEnded() override { Add("ChainEnded"); }

    void OnExportProgress(ZRExportText* e, int done, int total, const std::wstring& name) override {
        Add("Text " + Ptr(e) + " " + std::to_string(done) + "/" + std::to_string(total) + " " +
            U(name));
    }
    void OnExportProgress(ZRExportEPUB* e, int done, int total, const std::wstring& name) override {
        Add("Epub " + Ptr(e) + " " + std::to_string(done) + "/" + std::to_string(total) + " " +
            U(name));
    }

    std::function<void()> onResult;

    MCBookRelay bookRelay{this};
    MCBookDLMgrRelay downloadsRelay{this};
    MCSearchStoryManagerRelay searchRelay{this};
    MCStoryConcernRelay concernRelay{this};
    MCStoryDownLoadRelay bookDownloadRelay{this};
    MCStoryReaderRelay fetchRelay{this};
    MCExportTextRelay textRelay{this};
    MCExportEPUBRelay epubRelay{this};

private:
    static std::string B(bool v) { return v ? "1" : "0"; }
    void Add(const std::string& call) { heard_.Add(call); }
    Heard& heard_;
};

void Pump() {
    platform::Msg msg;
    while (platform::PeekMessage(&msg, true)) platform::DispatchMessage(msg);
}

// Pumps until `done` or 15 s.
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
        Pump();
        if (!done()) ZRSleep(10);
    }
    return done();
}

class UiRelay : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
    }
    void TearDown() override { platform::ShutdownWindowSystem(); }
};

MCBook* const kBook = reinterpret_cast<MCBook*>(0x1000);
ZRStoryConcern* const kChecker = reinterpret_cast<ZRStoryConcern*>(0x2000);
ZRStoryDownLoad* const kDownloader = reinterpret_cast<ZRStoryDownLoad*>(0x3000);
ZRStoryReader* const kFetcher = reinterpret_cast<ZRStoryReader*>(0x4000);
ZRExportText* const kTextExport = reinterpret_cast<ZRExportText*>(0x5000);
ZRExportEPUB* const kEpubExport = reinterpret_cast<ZRExportEPUB*>(0x6000);

// One call of every relay method, with the window's record of it. The texts
// are temporaries that die when the relay returns.
struct RelayCall {
    std::function<void(ListenerWnd&)> send;
    std::string heard;
};

std::vector<RelayCall> EveryRelayCall() {
    auto w = [](const char* s) { return std::wstring(W(s)); };
    const std::string book = Ptr(kBook), checker = Ptr(kChecker), dl = Ptr(kDownloader);
    return {
        {[](ListenerWnd& x) { x.bookRelay.OnScore(kBook, true); }, "Score " + book + " 1"},
        {[](ListenerWnd& x) { x.bookRelay.OnInfo(kBook, false); }, "Info " + book + " 0"},
        {[](ListenerWnd& x) { x.bookRelay.OnCover(kBook, true); }, "Cover " + book + " 1"},
        {[](ListenerWnd& x) { x.bookRelay.OnChapterList(kBook, MCChapterListOutcome::kCut); },
         "List " + book + " 2"},
        {[](ListenerWnd& x) { x.bookRelay.OnChaptersDone(kBook, false); }, "Done " + book + " 0"},
        {[](ListenerWnd& x) { x.bookRelay.OnChapterProgress(kBook, 3, 9); },
         "Progress " + book + " 3/9"},
        {[=](ListenerWnd& x) { x.downloadsRelay.OnDownloadStarted(w("fxgbk"), w("1001")); },
         "Started fxgbk/1001"},
        {[=](ListenerWnd& x) { x.downloadsRelay.OnDownloadQueued(w("fxgbk"), w("1002")); },
         "Queued fxgbk/1002"},
        {[=](ListenerWnd& x) { x.downloadsRelay.OnDownloadFinished(kBook, w("fxgbk"), w("1001")); },
         "Finished " + book + " fxgbk/1001"},
        {[=](ListenerWnd& x) { x.downloadsRelay.OnDownloadFailed(w("fxutf"), w("2002")); },
         "Failed fxutf/2002"},
        {[=](ListenerWnd& x) { x.downloadsRelay.OnDownloadProgress(w("fxutf"), w("2001"), 12.5f); },
         "Percent fxutf/2001 125"},
        {[=](ListenerWnd& x) {
             x.searchRelay.OnSearchResult(w("fxgbk"), w("1001"), w("书海阁"), w("天涯明月"),
                                          w("古风"), w("第五章 归途"));
         },
         "Result fxgbk/1001 书海阁 天涯明月 古风 第五章 归途"},
        {[=](ListenerWnd& x) {
             x.searchRelay.OnSiteSearchDone(w("阅文小站"), MCSiteSearchOutcome::kCut);
         },
         "SiteDone 阅文小站 2"},
        {[](ListenerWnd& x) { x.searchRelay.OnSearchFinished(); }, "SearchFinished"},
        {[=](ListenerWnd& x) { x.concernRelay.OnBookUpdated(kChecker, w("fxgbk"), w("1003")); },
         "Updated " + checker + " fxgbk/1003"},
        {[](ListenerWnd& x) { x.concernRelay.OnCheckFinished(kChecker); },
         "CheckFinished " + checker},
        {[=](ListenerWnd& x) {
             x.bookDownloadRelay.OnDownloadProgress(kDownloader, w("fxutf"), w("2001"), 4, 6,
                                                    w("第四章"));
         },
         "Chapters " + dl + " fxutf/2001 4/6 第四章"},
        {[=](ListenerWnd& x) { x.bookDownloadRelay.OnDownloadFinished(kDownloader, w("完")); },
         "AllDone " + dl + " 完"},
        {[](ListenerWnd& x) { x.bookDownloadRelay.OnSaveProgress(7, 8); }, "Saved 7/8"},
        {[=](ListenerWnd& x) { x.fetchRelay.OnStoryFailed(w("fxgbk"), w("1009"), false); },
         "StoryFailed fxgbk/1009"},
        {[=](ListenerWnd& x) {
             // The relay ends the fetcher's chain: the owner decides later.
             EXPECT_EQ(x.fetchRelay.GetNextChapterUrl(kFetcher, w("/data/1.txt")), L"");
         },
         "Next " + Ptr(kFetcher) + " /data/1.txt"},
        {[](ListenerWnd& x) { x.fetchRelay.OnChainEnded(); }, "ChainEnded"},
        {[=](ListenerWnd& x) { x.textRelay.OnExportProgress(kTextExport, 2, 5, w("第二章")); },
         "Text " + Ptr(kTextExport) + " 2/5 第二章"},
        {[=](ListenerWnd& x) { x.epubRelay.OnExportProgress(kEpubExport, 5, 5, w("尾声")); },
         "Epub " + Ptr(kEpubExport) + " 5/5 尾声"},
    };
}

// Every call, made on another thread, reaches the window later on the UI
// thread, in order, with its values.
TEST_F(UiRelay, EveryCallReachesTheWindowOnTheUiThreadInOrder) {
    Heard heard;
    ListenerWnd* wnd = ListenerWnd::Open(heard);
    const auto calls = EveryRelayCall();
    std::thread requestThread([&] {
        for (const auto& call : calls) call.send(*wnd);
    });
    requestThread.join();
    EXPECT_TRUE(heard.Calls().empty());  // nothing runs inside the engine's call
    Pump();
    std::vector<std::string> expected;
    for (const auto& call : calls) expected.push_back(call.heard);
    EXPECT_EQ(heard.Calls(), expected);
    EXPECT_FALSE(heard.offUiThread);
    platform::DestroyWindow(wnd->GetHWND());
}

// Calls of the UI thread itself are queued too, behind earlier ones.
TEST_F(UiRelay, CallsOnTheUiThreadKeepTheirPlace) {
    Heard heard;
    ListenerWnd* wnd = ListenerWnd::Open(heard);
    std::thread([&] { wnd->downloadsRelay.OnDownloadQueued(L"a", L"1"); }).join();
    wnd->downloadsRelay.OnDownloadStarted(L"a", L"1");
    EXPECT_TRUE(heard.Calls().empty());
    Pump();
    EXPECT_EQ(heard.Calls(), (std::vector<std::string>{"Queued a/1", "Started a/1"}));
    platform::DestroyWindow(wnd->GetHWND());
}

// A tee between the engine and the relay: tells the test when the engine
// has made its last call.
class ConcernTee : public IStoryConcern {
public:
    explicit ConcernTee(IStoryConcern* relay) : relay_(relay) {}
    void OnBookUpdated(ZRStoryConcern* c, const std::wstring& s, const std::wstring& b) override {
        relay_->OnBookUpdated(c, s, b);
    }
    void OnCheckFinished(ZRStoryConcern* c) override {
        relay_->OnCheckFinished(c);
        finished.Set();
    }
    ZREvent finished{true, false};

private:
    IStoryConcern* relay_;
};

void ShelfBook(const std::string& site, const std::string& book, const std::string& lastInfo) {
    MCBookRecord record;
    record.ID = W(site + book);
    record.SiteID = W(site);
    record.StoryID = W(book);
    record.SiteName = L"x";
    record.StoryName = L"x";
    record.StoryLastInfo = W(lastInfo);
    record.InShelf = true;
    ASSERT_TRUE(MCBookDataBase::Instance().SaveBook(record));
}

TEST_F(UiRelay, WindowDestroyedBeforeThePostRunsReceivesNothing) {
    ShelfBook("fxgbk", "1003", "第三章 夜行");
    World().sites.AddChapter("fxgbk", "1003", "第四章 新雪");
    Heard heard;

    // A real check whose calls are all queued, then the window goes.
    ListenerWnd* wnd = ListenerWnd::Open(heard);
    ConcernTee tee(&wnd->concernRelay);
    auto checker = std::make_unique<ZRStoryConcern>();
    checker->SetListener(&tee);
    checker->Check();
    ASSERT_EQ(tee.finished.Wait(15000), kZRWaitObject0);
    // Every relay once more, from a request thread.
    std::thread([&] {
        for (const auto& call : EveryRelayCall()) call.send(*wnd);
    }).join();
    platform::DestroyWindow(wnd->GetHWND());
    Pump();
    EXPECT_TRUE(heard.Calls().empty());
    EXPECT_TRUE(MCBookDataBase::Instance().GetHaveUpdate(L"fxgbk", L"1003"));  // it did run

    // The same check with the window alive is heard.
    ShelfBook("fxgbk", "1003", "第三章 夜行");
    wnd = ListenerWnd::Open(heard);
    ConcernTee tee2(&wnd->concernRelay);
    checker->SetListener(&tee2);
    checker->Check();
    ASSERT_TRUE(PumpUntil([&] { return heard.Calls().size() == 2; }));
    EXPECT_EQ(heard.Calls(),
              (std::vector<std::string>{"Updated " + Ptr(checker.get()) + " fxgbk/1003",
                                        "CheckFinished " + Ptr(checker.get())}));
    checker.reset();  // the engine goes before the relay it calls
    platform::DestroyWindow(wnd->GetHWND());
}

// The search manager calls its listener under its own lock. Here the first
// result is held there until the window's handler runs, and that handler
// calls back into the manager, which waits for the reply in progress. A
// relay that waited for the UI thread, or a handler that ran on the request
// thread, would hang.
class SearchTee : public ISearchStoryManager {
public:
    explicit SearchTee(ISearchStoryManager* relay) : relay_(relay) {}
    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& last) override {
        relay_->OnSearchResult(siteId, bookId, siteName, bookName, author, last);
        if (!held.exchange(true)) {
            handlerRunning.Wait(5000);
            ZRSleep(100);  // still under the manager's lock
            leftHeldCall = true;
        }
    }
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override {
        relay_->OnSiteSearchDone(siteName, outcome);
    }
    void OnSearchFinished() override { relay_->OnSearchFinished(); }

    std::atomic<bool> held{false};
    std::atomic<bool> leftHeldCall{false};
    ZREvent handlerRunning{true, false};

private:
    ISearchStoryManager* relay_;
};

TEST_F(UiRelay, HandlerCallingTheEngineWhileItHoldsItsLockDoesNotDeadlock) {
    Heard heard;
    ListenerWnd* wnd = ListenerWnd::Open(heard);
    SearchTee tee(&wnd->searchRelay);
    auto manager = std::make_unique<MCSearchStoryManager>(&tee);
    std::atomic<bool> handled{false};
    wnd->onResult = [&] {
        if (handled) return;
        tee.handlerRunning.Set();
        manager->Cancel();  // waits for the reply that holds the lock
        handled = true;
    };
    // A hang fails the test with a message instead of running into the
    // suite's time limit.
    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 3000 && !over; ++i) ZRSleep(10);
        if (!over) {
            std::fprintf(stderr, "deadlock: the window's handler never returned\n");
            std::_Exit(1);
        }
    });
    manager->Search(L"古风", kSearchByAuthor, false);
    const bool done = PumpUntil([&] { return handled.load(); });
    over = true;
    watchdog.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(tee.leftHeldCall);
    EXPECT_FALSE(heard.offUiThread);
    const auto calls = heard.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].rfind("Result ", 0), 0u);
    manager.reset();
    Pump();  // calls queued before the cancel still arrive, harmlessly
    platform::DestroyWindow(wnd->GetHWND());
}

}  // namespace
}  // namespace Korvane
