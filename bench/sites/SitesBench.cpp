// The fixture book of 2,000 chapters downloaded by the whole-book downloader
// (ten readers) against `curl --parallel --parallel-max 10` fetching the same
// chapter addresses, in the same run; then the extraction throughput: chapter
// pages through content extraction, finishing and cache-page writing.
//
//   tomel_sites_bench [rounds]     (default 3; medians count)
//
// Goal: the downloader takes at most 1.5 times curl's wall time. The fixture
// server runs in a child process, so the peak resident memory printed for the
// downloader is this process's own, beside curl's; it is measured in a round
// before the timed ones.
//
//   tomel_sites_bench [rounds] downloader   only the downloader's rounds (for a profiler)

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "DownloadSignals.h"
#include "FixtureSites.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "sites/BookFiles.h"
#include "sites/CachePage.h"
#include "sites/ChapterFinishing.h"
#include "sites/MCSiteManager.h"
#include "sites/ZRStoryDownLoad.h"
#include "support/BenchProcess.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// The same addresses through the request manager alone, ten at a time: the
// share of the request layer in the downloader's time.
class Throttle : public IWinHttp {
public:
    std::wstring OnHttpComplete(MCWinHttp*, bool, ZRHandle*) override {
        {
            std::lock_guard<std::mutex> g(mutex_);
            --running_;
        }
        cv_.notify_all();
        return {};
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
    void Acquire() {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [&] { return running_ < 10; });
        ++running_;
    }
    void WaitAll() {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [&] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int running_ = 0;
};

double RunRequestsOnly(const std::vector<std::wstring>& urls) {
    Throttle throttle;
    auto& manager = ZRSingleton<MCWinHttpManager>::Instance();
    const auto start = Clock::now();
    for (const auto& url : urls) {
        throttle.Acquire();
        manager.Start(new MCWinHttp(&throttle), url);
    }
    throttle.WaitAll();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long MedianOf(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double RunDownloader(const fs::path& bookDir, double* cpuSeconds = nullptr) {
    std::error_code ec;
    fs::remove_all(bookDir, ec);
    fixtures::DownloadSignals listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    const double cpuStart = tomel_bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    downloader.StartThread(L"fxgbk", L"1002", kReaderNormal, 0);
    if (listener.finished.Wait(600000) != kZRWaitObject0) {
        std::fprintf(stderr, "download did not finish\n");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpuSeconds) *cpuSeconds = tomel_bench::ProcessCpuSeconds() - cpuStart;
    return seconds;
}

// curl as the reference: with its connection reuse, and with a new
// connection per address; the faster one counts.
tomel_bench::CommandRun RunCurl(tomel_bench::CommandRunner& runner, const std::string& configPath,
                                bool reuse) {
    std::vector<std::string> args = {"curl", "--parallel",          "--parallel-max",
                                     "10",   "--no-progress-meter", "-s"};
    if (!reuse) args.insert(args.end(), {"-H", "Connection: close"});
    args.insert(args.end(), {"-K", configPath});
    const auto run = runner.Run(args);
    if (run.status != 0) std::fprintf(stderr, "curl failed\n");
    return run;
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool downloaderOnly = argc > 2 && std::string(argv[2]) == "downloader";
    // Before any thread of this process exists.
    tomel_bench::ChildServer server([] {
        static fixtures::FixtureSites served;
        return served.Start() ? served.Port() : 0;
    });
    tomel_bench::CommandRunner runner;
    if (server.Port() == 0) {
        std::fprintf(stderr, "cannot start the fixture server\n");
        return 1;
    }
    // The catalogue and addresses of the served sites (this copy serves nothing).
    fixtures::FixtureSites sites;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    auto served = [&](std::string text) {
        const std::string unbound = sites.BaseUrl();
        if (text.rfind(unbound, 0) == 0) text.replace(0, unbound.size(), base);
        return text;
    };
    auto rules = fixtures::FixtureSites::LoadRulesFile(fixtures::FixtureSites::RulesFilePath());
    for (auto& rule : rules) {
        for (auto& [name, value] : rule) {
            for (std::size_t at;
                 (at = value.find(fixtures::FixtureSites::kRulesBase)) != std::string::npos;) {
                value.replace(at, std::string(fixtures::FixtureSites::kRulesBase).size(), base);
            }
        }
    }

    char tmpl[] = "/tmp/tomel-sites-bench-XXXXXX";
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

    // The chapter list, stored once.
    {
        fixtures::DownloadSignals listener;
        ZRStoryDownLoad downloader;
        downloader.SetListener(&listener);
        downloader.Start(L"1002", L"fxgbk");
        listener.saved.Wait(60000);
    }
    const auto book = sites.Book("fxgbk", "1002");
    const std::string config = (root / "curl.cfg").string();
    {
        std::ofstream out(config);
        for (const auto& ch : book.chapters) {
            out << "url = \"" << served(sites.ChapterUrl("fxgbk", "1002", ch.id))
                << "\"\noutput = \"/dev/null\"\n";
        }
    }
    const fs::path bookDir = root / "data" / "Book" / WideToUtf8(GetBookKey(L"fxgbk", L"1002"));

    std::vector<std::wstring> urls;
    for (const auto& ch : book.chapters) {
        urls.push_back(Utf8StringToWide(served(sites.ChapterUrl("fxgbk", "1002", ch.id))));
    }
    std::vector<double> ours, curls, plain, ourCpu, curlCpu;
    std::vector<long> curlPeaks;
    if (downloaderOnly) {
        for (int r = 0; r < rounds; ++r) {
            double cpu = 0;
            const double t = RunDownloader(bookDir, &cpu);
            std::printf("downloader %.3f s, processor %.3f s\n", t, cpu);
        }
        ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
        std::error_code ec;
        fs::remove_all(root, ec);
        return 0;
    }
    // Peak memory in a round of its own before the timed ones, started from a
    // heap handed back to the system: the trim would cost the timed rounds
    // page faults that a running program, whose heap keeps what it freed, does
    // not pay.
    tomel_bench::ResetPeakRss();
    RunDownloader(bookDir);
    const long ourPeak = tomel_bench::PeakRssKb();
    for (int r = 0; r < rounds; ++r) {
        double cpu = 0;
        ours.push_back(RunDownloader(bookDir, &cpu));
        ourCpu.push_back(cpu);
        const auto kept = RunCurl(runner, config, true), fresh = RunCurl(runner, config, false);
        const auto& best = kept.seconds <= fresh.seconds ? kept : fresh;
        curls.push_back(best.seconds);
        curlCpu.push_back(best.cpuSeconds);
        curlPeaks.push_back(best.peakRssKb);
        plain.push_back(RunRequestsOnly(urls));
        std::printf(
            "round %d: downloader %.3f s, curl %.3f s (kept connections %.3f s, new ones %.3f s), "
            "requests alone %.3f s\n",
            r + 1, ours.back(), curls.back(), kept.seconds, fresh.seconds, plain.back());
    }
    const double ratio = Median(ours) / Median(curls);
    std::printf(
        "2000 chapters, 10 at a time (medians of %d): downloader %.3f s, curl %.3f s, requests "
        "alone %.3f s, ratio %.2f (goal <= 1.50: %s)\n",
        rounds, Median(ours), Median(curls), Median(plain), ratio,
        ratio <= 1.5 ? "met" : "NOT met");
    std::printf("peak resident memory: downloader process %.1f MB, curl %.1f MB\n", Mb(ourPeak),
                Mb(MedianOf(curlPeaks)));
    std::printf("processor time per chapter: downloader %.0f us, curl %.0f us\n",
                Median(ourCpu) / book.chapters.size() * 1e6,
                Median(curlCpu) / book.chapters.size() * 1e6);

    // Extraction throughput over the chapter pages as the site sends them.
    std::vector<std::string> pages;
    size_t bytes = 0;
    for (size_t i = 0; i < 200; ++i) {
        std::ifstream in;  // pages come from the server, not the cache
        std::string url = served(sites.ChapterUrl("fxgbk", "1002", book.chapters[i].id));
        std::string cmd = "curl -s '" + url + "'";
        FILE* pipe = popen(cmd.c_str(), "r");
        std::string page;
        char buf[8192];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) page.append(buf, n);
        pclose(pipe);
        bytes += page.size();
        pages.push_back(std::move(page));
    }
    ZRStory story;
    story.LoadSite(L"fxgbk");
    const std::wstring templ = LoadChapterPageTemplate();
    const std::wstring out = (root / "extract").wstring() + L"/";
    fs::create_directories(root / "extract");
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::wstring page = DecodeByCharset(L"gbk", pages[i]);
            std::wstring text = CollapseBreakRuns(story.ParseChapterContent(page));
            text = TrimAndIndent(text);
            const std::wstring html =
                BuildChapterPage(templ, L"章节", L"作者", L"书海阁", text, GetNowText());
            WritePageFile(out + std::to_wstring(i) + L".txt", html);
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double t = Median(times);
    std::printf("extraction and cache writing: %zu pages, %.2f MB in %.3f s: %.2f MB/s\n",
                pages.size(), bytes / 1e6, t, bytes / 1e6 / t);

    ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    server.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
    return ratio <= 1.5 ? 0 : 3;
}
