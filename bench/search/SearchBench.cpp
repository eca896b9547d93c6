// A search from the main window over the fixture sites, beside the site
// engine's own search (not run by CI). The fixture server runs in a child
// process, the window on the offscreen window system; ten sites (five
// copies of each fixture site) answer a title search, each after a delay.
//
// Per round, from the keyword given to the end:
// - engine: the first result and the end reported by the search manager to
//   a listener of its own (what the window cannot be faster than);
// - window: the first result row painted (the row added on the UI thread and
//   the window painted) and the search's end shown.
// Goals: the first row painted within 50 ms of the engine's first result;
// the whole search within 1.2 times the engine's.
//
// Usage: tomel_search_bench [rounds] [delay ms]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FixtureSites.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCMainSearch.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchResultList.h"
#include "app/sync/MCSyncFeature.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "sites/MCSearchStoryManager.h"
#include "sites/MCSiteManager.h"
#include "support/BenchProcess.h"
#include "ui/core/ZRPaintManager.h"

using namespace Korvane;
namespace fs = std::filesystem;
namespace p = platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const wchar_t* kKeyword = L"天涯明月";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The engine's own report, on its request threads.
class EngineListener : public ISearchStoryManager {
public:
    void Reset() {
        first = end = Clock::time_point{};
        ended = false;
    }
    void OnSearchResult(const std::wstring&, const std::wstring&, const std::wstring&,
                        const std::wstring&, const std::wstring&, const std::wstring&) override {
        if (first == Clock::time_point{}) first = Clock::now();
    }
    void OnSiteSearchDone(const std::wstring&, MCSiteSearchOutcome) override {}
    void OnSearchFinished() override {
        end = Clock::now();
        ended = true;
    }
    Clock::time_point first, end;
    std::atomic<bool> ended{false};
};

void PumpOnce() {
    p::Msg msg;
    while (p::PeekMessage(&msg, true)) {
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int delayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 40;
    // Before any thread of this process exists.
    tomel_bench::ChildServer server([delayMs] {
        static fixtures::FixtureSites served;
        if (!served.Start()) return 0;
        served.SetDelayMs(delayMs);
        return served.Port();
    });
    if (server.Port() == 0) {
        std::fprintf(stderr, "cannot start the fixture server\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    std::vector<fixtures::FixtureRule> rules;
    for (auto rule :
         fixtures::FixtureSites::LoadRulesFile(fixtures::FixtureSites::RulesFilePath())) {
        for (auto& [name, value] : rule) {
            for (std::size_t at;
                 (at = value.find(fixtures::FixtureSites::kRulesBase)) != std::string::npos;) {
                value.replace(at, std::string(fixtures::FixtureSites::kRulesBase).size(), base);
            }
        }
        for (int copy = 0; copy < 5; ++copy) {
            fixtures::FixtureRule site = rule;
            site["SiteID"] = rule["SiteID"] + std::to_string(copy);
            site["SiteName"] = rule["SiteName"] + std::to_string(copy);
            rules.push_back(site);
        }
    }

    char tmpl[] = "/tmp/tomel-search-bench-XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "data");
    fs::create_directories(root / "run");
    setenv("TOMEL_DATA_DIR", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    const std::string db = (root / "data" / "idata.dll").string();
    fixtures::FixtureSites::WriteSiteTable(db, rules);
    MCBookDataBase::Instance().Open(Utf8StringToWide(db));
    MCBookDataBase::Instance().EnsureTables();
    MCSiteManager::Instance().LoadRules();

    p::InitWindowSystem(p::WindowBackend::Offscreen);
    auto* window = new ZRTomelWnd();
    // The search as the program attaches it (the sync feature feeds its
    // suggestions).
    MCMainSearch* search =
        window->Features().Add<MCSearchFeature>(window->Features().Add<MCSyncFeature>()).Search();
    window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0, 1024, 680);
    const HWindow handle = window->GetHWND();
    window->ShowWindow(true, false);
    PumpOnce();
    auto* list = window->FindControl<MCSearchResultList>(kIdSearchResults);

    EngineListener listener;
    MCSearchStoryManager engine(&listener);
    engine.LoadSites();

    std::vector<double> engineFirst, engineEnd, windowFirst, windowEnd;
    int rows = 0;
    for (int round = 0; round < rounds + 1; ++round) {  // round 0 warms up
        // The engine alone.
        listener.Reset();
        const Clock::time_point engineStart = Clock::now();
        engine.Search(kKeyword, kSearchByTitle, false);
        while (!listener.ended) std::this_thread::sleep_for(std::chrono::microseconds(200));

        // The window: the keyword given, then its loop runs as the
        // program's would, painting what became invalid.
        const Clock::time_point start = Clock::now();
        search->StartSearch(kKeyword, false);
        Clock::time_point first{}, end{};
        while (end == Clock::time_point{}) {
            PumpOnce();
            if (first == Clock::time_point{} && list && list->GetCount() > 0) {
                p::UpdateWindow(handle);
                first = Clock::now();
            }
            if (!search->IsSearchRunning()) {
                p::UpdateWindow(handle);
                end = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        rows = search->GetSearchHitCount();
        if (round == 0) continue;
        engineFirst.push_back(Ms(listener.first - engineStart));
        engineEnd.push_back(Ms(listener.end - engineStart));
        windowFirst.push_back(first == Clock::time_point{} ? -1.0 : Ms(first - start));
        windowEnd.push_back(Ms(end - start));
    }

    const double ef = Median(engineFirst), ee = Median(engineEnd);
    const double wf = Median(windowFirst), we = Median(windowEnd);
    std::printf("search \"天涯明月\" over %zu sites (%d ms each), %d rounds, %d rows\n",
                rules.size(), delayMs, rounds, rows);
    std::printf("%-34s %10s %10s\n", "median (ms)", "first", "end");
    std::printf("%-34s %10.1f %10.1f\n", "engine (search manager alone)", ef, ee);
    std::printf("%-34s %10.1f %10.1f\n", "window (row painted / end shown)", wf, we);
    std::printf("first row after the engine's first result: %+.1f ms (goal: within 50 ms)\n",
                wf - ef);
    std::printf("whole search: %.2f times the engine's (goal: within 1.2)\n", ee > 0 ? we / ee : 0);

    p::DestroyWindow(handle);
    PumpOnce();
    p::ShutdownWindowSystem();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
