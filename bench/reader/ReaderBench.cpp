// Time to the first chapter on screen (run under an X server, for example
// xvfb-run). In the reader window as the main program's hand-off reaches it:
// from the filled hand-off block and message 2028 to the chapter's title in
// the page of a new window, for a chapter from the cache and one downloaded
// from a fixture site, and the next chapter after the window's own
// preloader fetched it. Then in a bare reading view: from the view being
// asked for a chapter to its title in the page. Not run by CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ZRTomelReaderWeb.h"
#include "reader/ZRTomelReaderWnd.h"
#include "shared/link/MCLinkNames.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"

namespace Korvane {
namespace {

using Clock = std::chrono::steady_clock;

class PageOwner : public ITomelReaderWeb {
public:
    ZRTomelReaderWeb* view = nullptr;
    void OpenPage(const std::wstring& path) override {
        platform::RunOnUiThread([v = view, path] { v->NavigateNow(path); });
    }
    void PostOpenPath(const std::wstring& path) override {
        platform::RunOnUiThread([v = view, path] { v->OpenPath(path); });
    }
};

std::wstring Eval(ZRTomelReaderWeb* view, const std::wstring& script) {
    bool done = false;
    std::wstring value;
    // Without a document yet there is nothing to ask.
    if (view->CallScriptFunction(L"eval", {script}, [&](std::int32_t, const ZRScriptValue& v) {
            value = v.AsText();
            done = true;
        }) != UI_S_OK) {
        return value;
    }
    testsupport::PumpUntil([&] { return done; }, 5000, 1);
    return value;
}

// Milliseconds until the page shows the chapter's title.
double TimeToTitle(ZRTomelReaderWeb* view, const std::wstring& title,
                   const std::function<void()>& ask) {
    const auto start = Clock::now();
    ask();
    testsupport::PumpUntil(
        [&] {
            return Eval(view, L"document.getElementById('title').textContent") == title &&
                   Eval(view, L"document.getElementById('text').children.length > 1") == L"true";
        },
        30000, 1);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-34s n=%zu  median %.1f ms  mean %.1f ms  min %.1f  max %.1f\n", what, ms.size(),
                ms[ms.size() / 2], sum / ms.size(), ms.front(), ms.back());
}

// The reader window as the program makes it; null when it cannot be made.
ZRTomelReaderWnd* NewReaderWindow() {
    auto* wnd = new ZRTomelReaderWnd;
    if (!wnd->Create(nullptr, L"Vellora阅读器", 0x06CF0000, 0, platform::CW_USEDEFAULT,
                     platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT)) {
        return nullptr;
    }
    wnd->RestoreWindowPos();
    testsupport::PumpUntil([&] { return wnd->Initialised; }, 5000, 1);
    return wnd;
}

void HandOffRounds(const std::wstring& site, const std::wstring& book,
                   const std::vector<MCChapterRecord>& chapters) {
    ReaderModes() = MCReaderModes{};
    ReaderModes().ReadMode = true;
    ZRDataShare share;
    share.Open();
    std::vector<double> fromCache, fromSite, next;
    for (int round = 0; round < 8; ++round) {
        const bool cached = round % 2 == 0;
        const MCChapterRecord& c = chapters[300 + round * 10];
        const std::wstring path = ChapterTextPath(site, book, c.ChapterID);
        if (!cached) platform::RemoveFile(path);
        ZRTomelReaderWnd* wnd = NewReaderWindow();
        if (!wnd) return;
        // The view waits its first page.
        testsupport::Idle(300);
        auto time = [&](const std::wstring& title, const std::function<void()>& ask) {
            return TimeToTitle(wnd->View, title, ask);
        };
        const double ms = time(c.ChapterName, [&] {
            share.Set({site, book, c.ChapterID, L"长河落日", L"", L"", L""}, 0);
            platform::PostMessage(wnd->GetHWND(), 2028, 0, 0);
        });
        (cached ? fromCache : fromSite).push_back(ms);
        if (std::getenv("READER_BENCH_VERBOSE")) {
            std::printf("round %d %s %.1f ms\n", round, cached ? "cache" : "site", ms);
        }
        // The window's preloader fetches what follows this chapter.
        testsupport::PumpUntil([&] { return wnd->View->PreLoader.IsBusy(); }, 2000, 5);
        testsupport::PumpUntil([&] { return !wnd->View->PreLoader.IsBusy(); }, 30000, 5);
        const MCChapterRecord& following = chapters[300 + round * 10 + 1];
        next.push_back(time(following.ChapterName, [&] { wnd->View->NextChapter(); }));
        platform::DestroyWindow(wnd->GetHWND());
        testsupport::Idle(100);
    }
    Report("hand-off to a cached chapter", fromCache);
    Report("hand-off to a downloaded chapter", fromSite);
    Report("hand-off window: next, preloaded", next);
}

int Run() {
    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    testing::World().Reset();
    testing::InstallReadingPages();
    const std::wstring site = L"fxgbk", book = L"1002";
    if (!testing::FetchBookList(site, book)) return 1;
    {
        std::vector<MCChapterRecord> chapters;
        MCBookDataBase::Instance().GetChapters(site, book, chapters);
        // The chapter of every other round is in the cache before it starts.
        for (int round = 0; round < 8; round += 2) {
            const size_t at = 300 + round * 10;
            ZRBookPreLoadReader preloader;
            std::vector<MCChapterRecord> pair(chapters.begin() + at - 1, chapters.begin() + at + 1);
            preloader.Start(site, book, chapters[at - 1].ChapterID, pair);
            testsupport::PumpUntil([&] { return preloader.IsBusy(); }, 2000, 5);
            testsupport::PumpUntil([&] { return !preloader.IsBusy(); }, 30000, 5);
        }
        HandOffRounds(site, book, chapters);
    }
    auto* view = new ZRTomelReaderWeb;
    PageOwner owner;
    owner.view = view;
    view->Owner = &owner;
    view->StoryName = L"长河落日";
    testsupport::RootWindow<ZRTomelReaderWeb> window(view, L"ReaderBench");
    window.Create(nullptr, L"bench", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 1200, 800);
    testsupport::PumpUntil([&] { return view->GetWebView() != nullptr; }, 5000);
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(site, book, chapters);

    // Warm-up: the chapter page itself loaded once.
    view->PreferCache = true;
    TimeToTitle(view, chapters[0].ChapterName,
                [&] { view->OpenChapter(site, book, chapters[0].ChapterID); });

    std::vector<double> fromSite, fromCache, preloaded;
    for (int i = 1; i <= 10; ++i) {
        const auto& c = chapters[i];
        fromSite.push_back(
            TimeToTitle(view, c.ChapterName, [&] { view->OpenChapter(site, book, c.ChapterID); }));
    }
    for (int i = 1; i <= 10; ++i) {
        const auto& c = chapters[i];
        fromCache.push_back(
            TimeToTitle(view, c.ChapterName, [&] { view->OpenChapter(site, book, c.ChapterID); }));
    }
    for (int round = 0; round < 10; ++round) {
        const size_t at = 100 + round * 20;
        TimeToTitle(view, chapters[at].ChapterName,
                    [&] { view->OpenChapter(site, book, chapters[at].ChapterID); });
        // A preloader of this round fetches what follows, as the window's
        // preloader does after each page.
        ZRBookPreLoadReader preloader;
        std::vector<MCChapterRecord> ahead(chapters.begin() + at, chapters.begin() + at + 3);
        preloader.Start(site, book, chapters[at].ChapterID, ahead);
        testsupport::PumpUntil([&] { return !preloader.IsBusy(); }, 30000, 5);
        preloaded.push_back(
            TimeToTitle(view, chapters[at + 1].ChapterName, [&] { view->NextChapter(); }));
    }
    Report("chapter downloaded from the site", fromSite);
    Report("chapter from the cache", fromCache);
    Report("next chapter, preloaded", preloaded);
    platform::DestroyWindow(window.Handle());
    testsupport::Idle(50);
    return 0;
}

}  // namespace
}  // namespace Korvane

int main() {
    return Korvane::Run();
}
