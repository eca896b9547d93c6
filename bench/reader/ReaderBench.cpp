// Time to the first chapter on screen in a real reading view (run under an X
// server, for example xvfb-run): from the view being asked for a chapter to
// the chapter's title in the page, for a chapter from the cache, one
// downloaded from a fixture site, and the next chapter after the preloader
// has fetched it. Not run by CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ZRTomelReaderWeb.h"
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
    view->CallScriptFunction(L"eval", {script}, [&](std::int32_t, const ZRScriptValue& v) {
        value = v.AsText();
        done = true;
    });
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

int Run() {
    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    testing::World().Reset();
    testing::InstallReadingPages();
    const std::wstring site = L"fxgbk", book = L"1002";
    if (!testing::FetchBookList(site, book)) return 1;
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
