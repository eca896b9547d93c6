// The contents page of a book of 10,000 chapters (run under an X server, for
// example xvfb-run): the chapter list fetched from a fixture site and
// written, then the page opened in a reading view until its last chapter is
// in the page, and the chapter list beside the page filled with the same
// chapters. Not run by CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/ZRTomelReaderWeb.h"
#include "reader/chapters/MCChapterList.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChapters = 10000;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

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

}  // namespace
}  // namespace Korvane

int main() {
    return Korvane::Run();
}
