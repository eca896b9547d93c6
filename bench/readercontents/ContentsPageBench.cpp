// The contents page of a book of 10,000 chapters (run under an X server, for
// example xvfb-run -a -s "-screen 0 1280x900x24"): the chapter list fetched
// from a fixture site and written, then
//  - the page opened in a reading view in this process until its last
//    chapter is in the page, and the chapter list beside the page filled
//    with the same chapters;
//  - the reader program, running, handed the book without a chapter (as the
//    shelf opens a book), from the hand-off to the contents painted: the
//    pixels the X server holds change from a chapter's text to the list.
// With READER_BENCH_TREE (see bench/reader/ReaderProgramProbe.h) only the
// program part runs, with that build's reader and reading pages; the parts
// in this process measure this build's code. Not run by CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/chapters/MCChapterList.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "ui/core/ZRPaintManager.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "reader/ReaderProgramProbe.h"

namespace Korvane {
namespace {

using readerbench::Clock;
using readerbench::Ms;
constexpr int kChapters = 10000;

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

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-40s n=%zu  median %.1f ms  mean %.1f ms  min %.1f  max %.1f\n", what, ms.size(),
                ms[ms.size() / 2], sum / ms.size(), ms.front(), ms.back());
}

int RunInProcess(const std::wstring& site, const std::wstring& book,
                 const std::vector<MCChapterRecord>& chapters);
int RunProgram(const std::wstring& site, const std::wstring& book,
               const std::vector<MCChapterRecord>& chapters);

int Run() {
    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    testing::World().Reset();
    testing::InstallReadingPages();
    const std::wstring site = L"fxgbk", book = L"1002";
    const std::string siteU = "fxgbk", bookU = "1002";
    const int have = static_cast<int>(testing::World().sites.Book(siteU, bookU).chapters.size());
    for (int i = have; i < kChapters; ++i) {
        testing::World().sites.AddChapter(siteU, bookU, "第" + std::to_string(i + 1) + "章 新篇");
    }
    const auto fetchStart = Clock::now();
    if (!testing::FetchBookList(site, book)) return 1;
    const double fetched = Ms(fetchStart);
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(site, book, chapters);
    std::printf("%zu chapters; list fetched, parsed and written in %.1f ms\n", chapters.size(),
                fetched);
    const char* tree = std::getenv("READER_BENCH_TREE");
    if (!(tree && *tree) && RunInProcess(site, book, chapters) != 0) return 1;
    return RunProgram(site, book, chapters);
}

int RunInProcess(const std::wstring& site, const std::wstring& book,
                 const std::vector<MCChapterRecord>& chapters) {
    const std::wstring last = L"第" + std::to_wstring(kChapters) + L"章";

    auto* view = new ZRTomelReaderWeb;
    PageOwner owner;
    owner.view = view;
    view->SetOwner(&owner);
    view->SetStoryTexts(L"长河落日", L"");
    testsupport::RootWindow<ZRTomelReaderWeb> window(view, L"ContentsBench");
    window.Create(nullptr, L"bench", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 1200, 800);
    testsupport::PumpUntil([&] { return view->GetWebView() != nullptr; }, 5000);

    std::vector<double> opened;
    for (int round = 0; round < 6; ++round) {
        view->NavigateNow(L"about:blank");
        testsupport::PumpUntil(
            [&] { return view->GetLocationUrl().find(L"about:blank") != std::wstring::npos; }, 5000,
            5);
        testsupport::Idle(200);
        const auto start = Clock::now();
        view->SetListMode(true);
        view->OpenBook(site, book);
        const bool shown = testsupport::PumpUntil(
            [&] {
                return testsupport::EvalScriptText(*view,
                                                   L"String(document.body != null && "
                                                   L"document.body.textContent.indexOf('" +
                                                       last + L"') >= 0)",
                                                   2000) == L"true";
            },
            60000, 5);
        if (!shown) {
            std::fprintf(stderr, "the contents page never showed the last chapter\n");
            return 1;
        }
        // The first round loads the page's own files as well.
        if (round > 0) opened.push_back(Ms(start));
    }
    Report("contents page, 10,000 chapters", opened);

    std::vector<double> filled;
    for (int round = 0; round < 5; ++round) {
        ZRPaintManager manager;
        MCChapterList list;
        list.SetManager(&manager);
        const auto start = Clock::now();
        list.Fill(chapters);
        filled.push_back(Ms(start));
    }
    Report("chapter list beside the page, filled", filled);
    view->Shutdown();
    platform::DestroyWindow(window.Handle());
    testsupport::Idle(50);
    return 0;
}

int RunProgram(const std::wstring& site, const std::wstring& book,
               const std::vector<MCChapterRecord>& chapters) {
    using namespace readerbench;
    Screen screen;
    const ReaderProgram reader = ChosenReader();
    if (!screen.IsOpen() || ::access(reader.path.c_str(), X_OK) != 0 || !InstallPagesOf(reader)) {
        std::fprintf(stderr, "no display, reader program or reading pages (%s)\n",
                     reader.path.c_str());
        return 1;
    }
    std::printf("reader program: %s\n", reader.path.c_str());
    PlaceReaderWindow();
    screen.PointAt(kWindowWidth / 2, kWindowHeight / 2);
    // Chapters to go back to between rounds, each of its own text.
    constexpr int kRounds = 8;
    for (int i = 0; i <= kRounds; ++i) {
        std::wstring text;
        for (int p = 0; p < 40; ++p) {
            text += L"<p>";
            for (int c = 0; c < 60; ++c)
                text += static_cast<wchar_t>(0x4e00 + (i * 977 + p * 61 + c * 13) % 2000);
            text += L"。</p>\n";
        }
        testing::WriteCachedChapter(site, book, chapters[static_cast<size_t>(i)].ChapterID, text);
    }
    // The rest of the book is in the cache as well: the reader's preloader
    // (which fetches every chapter missing after the one read) stays idle
    // instead of downloading beside the page being measured.
    for (size_t i = kRounds + 1; i < chapters.size(); ++i) {
        testing::WriteCachedChapter(site, book, chapters[i].ChapterID, L"<p>正文。</p>");
    }
    ZRDataShare share;
    share.Open();
    auto handOver = [&](const std::wstring& chapterId) {
        share.Clear();
        share.Set({site, book, chapterId, L"长河落日", L"古风", L"", L""}, 0);
    };
    auto otherThan = [&](const Shot& before) {
        return [&before](const Shot& s) { return s.OtherTextThan(before); };
    };
    handOver(chapters[0].ChapterID);
    Child ours = Spawn({reader.path, "-read"}, false);
    if (screen.WaitFor(Clock::now(), [](const Shot& s) { return s.HasText(); }) < 0) {
        std::fprintf(stderr, "the reader never showed a chapter\n");
        CloseReader(ours);
        return 1;
    }
    Settle(2000);
    std::vector<double> shown;
    int listsAsked = testing::World().sites.CountRequests("/gbk/list/");
    for (int round = 0; round < kRounds; ++round) {
        Shot before = screen.Grab();
        auto start = Clock::now();
        handOver(L"");
        PostHandOff();
        const double ms = screen.WaitFor(start, otherThan(before), 60000);
        if (ms < 0) {
            std::fprintf(stderr, "the contents page never painted\n");
            break;
        }
        shown.push_back(ms);
        // The reader asks the site for the list again and shows what comes
        // back: the next round starts once that page has had time to settle.
        testing::WaitUntil(
            [&] { return testing::World().sites.CountRequests("/gbk/list/") > listsAsked; }, 30000);
        listsAsked = testing::World().sites.CountRequests("/gbk/list/");
        Settle(4000);
        before = screen.Grab();
        handOver(chapters[static_cast<size_t>(round) + 1].ChapterID);
        PostHandOff();
        screen.WaitFor(Clock::now(), otherThan(before));
        Settle(1000);
    }
    // What the rounds cost the reader's processes, whatever else the
    // machine runs: the same page in both builds leaves the reader's own
    // part to compare.
    const double cpu = ProcessCpuMs(ours.pid), webCpu = ProcessCpuMs(ours.pid, true);
    CloseReader(ours);
    if (shown.empty()) return 1;
    std::printf("reader process CPU %.0f ms, its web processes %.0f ms (start and %d rounds)\n",
                cpu, webCpu, kRounds);
    std::printf("contents page in the reader, hand-off to painted: median %.0f ms (n=%zu; in order",
                Median(shown), shown.size());
    for (double v : shown) std::printf(" %.0f", v);
    std::printf(")\n");
    return 0;
}

}  // namespace
}  // namespace Korvane

int main() {
    return Korvane::Run();
}
